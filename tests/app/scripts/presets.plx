# Preset records of each state, and their recall.
.new pitchstaff
.in 1 100
61
.preset store 1
-61
.preset store 2
Db4
.preset store 3
# a monophonic record keeps no velocity: recall sends the one held now
.in 1 30
.preset recall 1
.getvalue
.preset recall 2
.getvalue
.preset recall 3
.getvalue
# a second box, polyphonic: every box gives its record, in patch order
.new pitchstaff @mode 1
.preset store 4
60 100
64 90
.preset store 5
chord 72 10
# the chord comes back after note-offs for what the box holds
.preset recall 5
.getvalue
# the empty chord of slot 4 empties the chord on recall
.preset recall 4
.getvalue
# a slot is replaced by a new store
.preset store 4
.preset recall 4
