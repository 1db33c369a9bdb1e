# A sweep up through the octaves, held as a chord so the picture shows every
# note: F#0 to F#8 spelled with sharps (numbers), then as Gb with flats
# (negative numbers), two on each of the four staves.
.new pitchstaff @mode 1
chord 18 100 30 100 42 100 54 100 66 100 78 100 90 100 102 100
.paint sweep-sharp.png
# a second chord ends the first with note-offs, then sends its own
chord -18 100 -30 100 -42 100 -54 100 -66 100 -78 100 -90 100 -102 100
.paint sweep-flat.png
flush
