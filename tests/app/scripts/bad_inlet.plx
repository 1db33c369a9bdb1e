.new pitchstaff
.in 2 60
