# Presets feeding a synth: what a synth after the box hears at each recall.
.new pitchstaff @mode 1
chord 60 100 64 90 67 80
.preset store 1
chord 57 100 60 90 64 80
.preset store 2
# a recall ends the chord held (note-offs), then sends the stored one
.preset recall 1
.paint presets-recall-1.png
.preset recall 2
.paint presets-recall-2.png
