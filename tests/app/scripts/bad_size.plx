.new pitchstaff
.size 0 198
