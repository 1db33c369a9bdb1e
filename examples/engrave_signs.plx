# Engraved signs: with engrave 1 the sharps and flats of a chord stand clear of
# each other, spaced by their ink.
.new pitchstaff @mode 1
# F#4 A#4 C#5: as written, the three sharps overlap in one column; engraved,
# each has a column of its own, the highest nearest the heads, then the
# lowest, the middle one leftmost
chord 66 100 70 100 73 100
.paint engrave-sharps-written.png
engrave 1
.paint engrave-sharps-engraved.png
# Eb4 Gb4 Bb4 (negative numbers: flats): as written, the three flats overlap in
# one column; engraved, they nest into each other
engrave 0
chord -63 100 -66 100 -70 100
.paint engrave-flats-written.png
engrave 1
.paint engrave-flats-engraved.png
flush
