# Making and freeing boxes: only a saved polyphonic mode notifies while a
# box is made, and a box freed with a chord held sends no note-offs.
.new pitchstaff
.new pitchstaff @mode 0 @clefs 0 @staffs 0
.new pitchstaff @mode 1
chord 60 100 64 90
.free
# a polyphonic box starts with no chord, though its note is C4
.new chord @mode 1
.getvalue
bang
.free
