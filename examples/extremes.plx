# Notes far from the staves, with their ledger lines.
.new pitchstaff
# A0, the lowest key of a piano
21
.paint extreme-a0.png
# C8, the highest key of a piano
108
.paint extreme-c8.png
# middle C and the ledger line between the treble and bass staves
60
.paint extreme-c4.png
# the whole MIDI range's ends
0
127
.new pitchstaff @mode 1
chord 21 80 36 80 84 80 108 80
.paint extreme-chord.png
