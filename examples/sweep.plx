# A sweep up through the octaves, spelled two ways: F#0 to F#7 with sharps
# (numbers), then Gb0 to Gb7 with flats (negative numbers). Held as a chord, so
# that the picture shows every note: two at each of the four staves.
.new pitchstaff @mode 1
chord 18 100 30 100 42 100 54 100 66 100 78 100 90 100 102 100
.paint sweep-sharp.png
# a second chord ends the first with note-offs, then sends its own
chord -18 100 -30 100 -42 100 -54 100 -66 100 -78 100 -90 100 -102 100
.paint sweep-flat.png
flush
