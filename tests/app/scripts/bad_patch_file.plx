# a hostile file: the open patch stays as it was until the run stops
.new pitchstaff
.load patches/deep.json
