.new pitchstaff
60
.bogus 1
61
