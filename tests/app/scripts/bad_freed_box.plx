.new pitchstaff
.free
bang
