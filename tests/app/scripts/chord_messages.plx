# "chord", "clear" and "flush".
.new pitchstaff
# monophonic: nothing happens
chord 60 100
clear
flush
.getvalue
mode 1
chord 60 100 64 100 67
.getvalue
# a second chord first ends each note of the first, in arrival order
chord -61 80
.getvalue
chord 60 0
.getvalue
# a symbol velocity keeps the velocity in force (0 after the note-offs)
chord 60 foo
.getvalue
# after an empty chord it keeps the former velocity
clear
.in 1 55
chord 60 foo
.getvalue
# no pair: note-offs only
chord 62
.getvalue
chord 62 70 64 71
# a bad name stops the chord: the pairs before it stay
# the bad pair's velocity was taken before its name was read
chord 60 90 H4 91 67 92
.getvalue
bang
flush
.getvalue
# flush again: nothing to end; bang sends the last flushed note, velocity 0
flush
bang
chord 72 50
clear
flush
