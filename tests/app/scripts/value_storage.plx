# The parameter-storage value and writing it back, across the modes.
.new pitchstaff
.in 1 100
61
.getvalue
-61
.getvalue
.setvalue -61 100
Db4
.getvalue
.setvalue Db4 90
.getvalue
# two atoms never switch the mode
.setvalue 60 70
.get mode
# one atom or more than two switch a monophonic box to polyphonic first
.setvalue <empty>
.get mode
.getvalue
.new pitchstaff
.setvalue 60 100 64 90
.get mode
.getvalue
# into a polyphonic box that holds notes: note-offs first
.setvalue 67 50
.getvalue
.new pitchstaff
.setvalue foo
.get mode
.getvalue
# nothing to write: nothing changes
.setvalue
.getvalue
