# A picture too large for memory is refused with a reason, not attempted.
.new pitchstaff
.size 30000 30000
.paint big.png
