# No memory for the box itself: no box is made and the run stops.
.new pitchstaff
.fail-alloc
.new pitchstaff
