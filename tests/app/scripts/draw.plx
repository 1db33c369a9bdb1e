# The drawing operations of a paint: background, twenty staff lines, two
# clefs, then the note with its accidental and ledger lines.
.new pitchstaff
.draw
# C#4: a sharp before the head on the middle-C place
61
.attr staffs 0
.attr clefs 0
.draw
# Db4: the head a step higher with a flat
-61
.draw
# a polyphonic box starts with an empty chord and draws no note
.new pitchstaff @mode 1 @staffs 0 @clefs 0
.draw
# a chord of seconds: every other head moved to the right
.new pitchstaff @mode 1 @staffs 0 @clefs 0 @fgcolor 0.5 0 0.25 1
chord 60 100 62 100 64 100 65 100 67 100
.draw
