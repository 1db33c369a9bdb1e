# Engraved heads: with engrave 1 the heads of a chord are placed by pitch,
# whatever order the notes came in.
.new pitchstaff @mode 1
# seconds sent from the top down: as written, heads move aside by arrival, and
# here they overlap in one column; engraved, every other head from the lowest
# up stands to the right
chord 67 100 65 100 64 100 62 100 60 100
.paint engrave-cluster-written.png
engrave 1
.paint engrave-cluster-engraved.png
# C5 before C4: as written, C4 is pushed off its ledger line; engraved, both
# stand in one column
engrave 0
chord 72 100 60 100
.paint engrave-octave-written.png
engrave 1
.paint engrave-octave-engraved.png
# a unison, C4 with C#4: as written, the second head stands apart without its
# ledger line; engraved, the two heads touch on one ledger line, with a
# natural and a sharp before them in the order of the heads
engrave 0
chord 60 100 61 100
.paint engrave-unison-written.png
engrave 1
.paint engrave-unison-engraved.png
flush
