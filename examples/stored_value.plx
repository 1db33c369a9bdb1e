# The stored value: what the host's parameter storage reads from a box and
# writes back.
.new pitchstaff @mode 1
chord 60 100 64 90 67 80
# in polyphonic mode the value is the chord's note/velocity pairs
.getvalue
# writing a value sends its notes, note-offs for the chord held first (it does
# not mark the patch as changed)
.setvalue 60 100 63 100 67 100
.paint stored-value.png
