# What outlives the patch: the host's parameter value and a saved patch file.
.new pitchstaff
Db4
.new pitchstaff @mode 1 @fgcolor 0.6 0 0 1
chord 60 100 64 90 67 80
# the stored value: the chord's note/velocity pairs
.getvalue
# writing a value sends its notes (it does not mark the patch as changed)
.setvalue 60 100 63 100 67 100
.paint patch-value.png
# the patch keeps every box with its attributes, not its notes
.save patch.json
.load patch.json
.get fgcolor
.get mode
.getvalue
.paint patch-loaded.png
