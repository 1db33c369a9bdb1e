# The golden file beside this script is wrong on purpose: line 4 of the
# transcript, from script line 5, says 63 where the box sends 62.
.new pitchstaff
61
62
63
