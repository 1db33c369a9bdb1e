.new pitchstaff
60
.load no_such_patch.json
