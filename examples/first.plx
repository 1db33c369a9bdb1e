# A first script: make a box, send it notes, look at what comes out.
.new pitchstaff
# a MIDI number: the velocity goes out on the right (outlet 1), then the pitch
61
# a negative number asks for the same pitch spelled with a flat
-61
# a note name with a velocity
E4 100
# the velocity alone, at the right inlet: stored, nothing sent
.in 1 90
bang
.paint first.png
