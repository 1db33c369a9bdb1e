# The mode setter: any non-zero value is 1, an unchanged value notifies
# nothing; "staves" is a second name of "staffs".
.new pitchstaff
mode 1
.get mode
mode 2
mode -1
.get mode
mode 0
.get mode
mode 0
# a call without atoms changes nothing
mode
.get mode
.attr mode 5
.get mode
staves 0
.get staffs
.get staves
.attr staffs 1
.get staves
clefs 0
.get clefs
# accepted and ignored
bordercolor 1 0 0 1
rounded 8
.attr fgcolor 0.5 0.25 0 1
.get fgcolor
.attr bgcolor 0 0 1
.get bgcolor
.size 120 264
.get patching_rect
# attributes given at creation
.new pitchstaff @mode 1 @staffs 0 @fgcolor 1 0 0 1 @patching_rect 10 20 100 132
.get mode
.get staves
.get fgcolor
.get patching_rect
