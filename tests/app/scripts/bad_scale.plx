# A picture scale below a tenth is refused before the script runs.
.new pitchstaff
