# A saved patch keeps each box with its attributes, not its notes.
.new pitchstaff
Db4
.new pitchstaff @mode 1 @fgcolor 0.6 0 0 1
chord 60 100 64 90 67 80
.save patch.json
# loaded again, the box has its colour and mode but no chord
.load patch.json
.get fgcolor
.get mode
.getvalue
.paint patch-loaded.png
