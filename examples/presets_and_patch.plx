# State that survives: presets, the parameter value, and a saved patch.
.new pitchstaff
.in 1 100
Db4
.new pitchstaff @mode 1 @fgcolor 0.6 0 0 1
chord 60 100 64 90 67 80
.preset store 1
.getvalue
chord 62 70 65 70
# recall sends note-offs for what the chord holds, then the stored chord
.preset recall 1
# write a value back: no "modified" is sent, the notes go out
.setvalue 60 100 63 100 67 100
.getvalue
# the patch keeps every box with its attributes, not its notes
.save patch.json
.load patch.json
.get fgcolor
.get mode
.getvalue
