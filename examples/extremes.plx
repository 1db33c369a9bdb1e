# The ends: what the default box shows whole, and MIDI's range beyond it.
.new pitchstaff @mode 1
# F-1 (5) and G8 (115), the lowest and highest notes it shows whole, four
# ledger lines beyond the outer staves
chord 5 80 115 80
.paint extreme-edges.png
# A0 and C8, a piano's lowest and highest keys, with middle C on its own line
chord 21 80 60 80 108 80
.paint extreme-piano.png
# MIDI's own ends, 0 and 127, are sent and kept like any other note, but drawn
# outside the box, where they are not seen
chord 0 80 127 80
.getvalue
.paint extreme-midi.png
