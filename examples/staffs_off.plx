# Staff lines and clefs turned off. Ledger lines stay where a note needs them:
# middle C's, those beyond the outer staves, and in the gaps between the
# staves only those of the notes in the gap.
.new pitchstaff @mode 1 @staffs 0
chord 43 100 60 100 64 100 67 100 79 100
.paint staffs-off.png
clefs 0
.paint staffs-and-clefs-off.png
staves 1
.paint clefs-off.png
