# A patch saved and loaded keeps every saved attribute of every box.
.new chord @staves 0 @patching_rect 30 40 75 198
.new pitchstaff @mode 1 @clefs 0 @bgcolor 0.9 0.8 0.7 1 @fgcolor 0.1 0.2 0.3 0.5
.size 150 330
60 100
.save saved.json
.load saved.json
.get patching_rect
.get mode
.get clefs
.get staffs
.get bgcolor
.get fgcolor
# the musical state is not saved: the loaded box holds no chord
.getvalue
# both boxes came back, the last one loaded is current
.preset store 1
.free
.preset store 2
.save again.json
.load again.json
.get patching_rect
.get staves
.get mode
# a patch file written by hand
.load patches/two_boxes.json
.get mode
.get fgcolor
.get patching_rect
# an empty patch saves as one
.load patches/empty.json
.preset store 3
.save empty_again.json
.load empty_again.json
.preset store 4
