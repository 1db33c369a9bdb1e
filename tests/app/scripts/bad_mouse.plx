.new pitchstaff
.mousedown 10 1e999
