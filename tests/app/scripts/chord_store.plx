# Polyphonic mode: notes join the chord with a non-zero velocity and leave
# it, first match only, with velocity 0.
.new pitchstaff @mode 1
.getvalue
60
60
.getvalue
60 0
.getvalue
# 60 with velocity 0 while C4 is not held: sent all the same
.new pitchstaff @mode 1
60 0
.getvalue
# a note-off for 61 does not end the entry made from -61
.new pitchstaff @mode 1
-61 80
61 0
.getvalue
# the message Db4 0 goes to "anything", which never touches the chord;
# the list Db4 0 ends whichever comes first: 61 by number, -61 by name
61 80
Db4 0
.getvalue
list Db4 0
.getvalue
# "set" ends a note the same way, without sending
-61 80
set Db4 0
.getvalue
# a negative velocity is not 0: the note joins with it
.in 1 -3
64
.getvalue
# a name sent as its own message neither joins nor leaves the chord
E4 100
.getvalue
# switching to monophonic and back keeps the chord
mode 0
.getvalue
mode 1
.getvalue
# "set" with no atoms adds C-1 with the current velocity
set
.getvalue
# a pair stored with velocity 0 is ended by a later note-off
chord 62 0 64 100
62 0
.getvalue
# a click on a note that a message put into the chord ends it
.mousedown 10 93
.getvalue
