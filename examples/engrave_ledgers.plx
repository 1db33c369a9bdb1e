# Engraved ledger lines: with engrave 1 a note gets only the ledger lines
# between it and its staff.
.new pitchstaff
# G6 sits on the top staff: as written, the ledger lines of the gap below it
# (A5 and C6) are drawn all the same; engraved, none
91
.paint engrave-g6-written.png
engrave 1
.paint engrave-g6-engraved.png
