# Chords that read as engraved: five faults of the written layout, each drawn as written and then with engrave 1.
.new pitchstaff @mode 1
# 1. seconds by arrival, not by pitch: a cluster sent from the top down is
# one column of heads as written; engraved, every other head from the lowest
# up moves right. C5 over C4 pushes C4 off its line as written.
chord 67 100 65 100 64 100 62 100 60 100
.paint engrave-cluster-written.png
engrave 1
.paint engrave-cluster-engraved.png
engrave 0
chord 72 100 60 100
.paint engrave-octave-written.png
engrave 1
.paint engrave-octave-engraved.png
engrave 0
# 2. a displaced head on a ledger place: C#4 beside C4 gets the line too
chord 60 100 61 100
.paint engrave-unison-written.png
engrave 1
.paint engrave-unison-engraved.png
engrave 0
# 3. accidentals in a chord: sharps, flats, and the 40-note chord MIDI 40 to 79,
# stacked in columns from the outside in when engraved
chord 66 100 70 100 73 100
.paint engrave-sharps-written.png
engrave 1
.paint engrave-sharps-engraved.png
engrave 0
chord -63 100 -66 100 -70 100
.paint engrave-flats-written.png
engrave 1
.paint engrave-flats-engraved.png
engrave 0
chord 40 100 41 100 42 100 43 100 44 100 45 100 46 100 47 100 48 100 49 100 50 100 51 100 52 100 53 100 54 100 55 100 56 100 57 100 58 100 59 100 60 100 61 100 62 100 63 100 64 100 65 100 66 100 67 100 68 100 69 100 70 100 71 100 72 100 73 100 74 100 75 100 76 100 77 100 78 100 79 100
.paint engrave-forty-written.png
engrave 1
.paint engrave-forty-engraved.png
engrave 0
flush
# 4. a lone G6 on the outer staff: as written two ledger lines float in the gap
.new pitchstaff
91
.paint engrave-g6-written.png
engrave 1
.paint engrave-g6-engraved.png
# 5. an accidental a quarter of a staff space from its head, not two thirds
engrave 0
61
.paint engrave-sharp-written.png
engrave 1
.paint engrave-sharp-engraved.png
