# The engrave attribute: off by default, set by message or at creation,
# saved with the patch. Then the drawing of the five chords it mends, each
# engraved (the written drawing of such chords is in draw.plx).
.new pitchstaff @mode 1 @staffs 0 @clefs 0
.get engrave
engrave 1
.get engrave
.save engraved.json
.load engraved.json
.get engrave
engrave 0
.get engrave
# a cluster sent from the top down: heads by staff position from the lowest
# up, every other one in the right column, C4 alone on its ledger line
.new pitchstaff @mode 1 @staffs 0 @clefs 0 @engrave 1
chord 67 100 65 100 64 100 62 100 60 100
.draw
# C5 over C4: C4 stays on its ledger line
chord 72 100 60 100
.draw
# C#4 with C4: the sharp's head in the other column, a natural for C4, one
# ledger line under both, overhanging alike on both sides
chord 61 100 60 100
.draw
# sharps and flats from the outside in, spaced by their ink: 0.15 staff space
# from each other and from the heads
chord 66 100 70 100 73 100
.draw
chord -63 100 -66 100 -70 100
.draw
# a lone G6 stands on the outer staff: no ledger line in the gap below it
.new pitchstaff @clefs 0 @engrave 1
91
.draw
