.new pitchstaff
.paint staff.jpg
