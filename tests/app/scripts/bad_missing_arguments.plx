.new pitchstaff
.in 1
