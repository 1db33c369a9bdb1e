# The written layout (engrave 0) of chords with signs, seconds, unisons and
# ledger lines, each note in list order: head, sign, then its ledger lines.
# Its transcript was taken before the display laid out into a list, so that
# the list drawn now is proved to be the same drawing calls in the same order.
.new pitchstaff @mode 1 @staffs 0 @clefs 0
# sharps and flats in one chord, sent from the top down
chord 78 100 75 100 -70 100 -66 100 61 100
.draw
# a unison of C4 and C#4, and a second above: the heads that collide as written
chord 60 100 61 100 62 100
.draw
# flat, natural and sharp on one place, and a cluster of seconds below
chord -59 100 59 100 60 100 -62 100 62 100 -64 100 64 100
.draw
# ledger lines above and below the main staves, and in the outer staves' gaps
chord 81 100 84 100 88 100 -97 100 40 100 36 100 -33 100 21 100
.draw
# the notes farthest out, beyond the outer staves
chord 0 100 1 100 126 100 127 100
.draw
# the same chord with the staves and clefs shown
.attr staffs 1
.attr clefs 1
chord 78 100 75 100 -70 100 -66 100 61 100 60 100 40 100 -33 100
.draw
# one note, with a flat, in monophonic mode
.new pitchstaff @staffs 1 @clefs 1
-63
.draw
106
.draw
