# A new box: C4 at velocity 64, its help texts and its cold inlet.
.new pitchstaff
bang
.get patching_rect
.get mode
.get clefs
.get staffs
.get bgcolor
.get fgcolor
.assist in 0
.assist in 1
.assist out 0
.assist out 1
# other indices leave the host's empty buffer alone
.assist in 2
.assist out 2
.inletinfo 0
.inletinfo 1
.inletinfo 5
.free
# the second name makes a box of the same class
.new chord
bang
.assist out 1
