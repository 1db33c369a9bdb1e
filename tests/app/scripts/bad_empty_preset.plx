.new pitchstaff
.preset recall 3
