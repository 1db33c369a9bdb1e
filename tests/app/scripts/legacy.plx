# Boxes saved in the older argument form: x y and two unused atoms, then
# an optional mode.
.legacy pitchstaff 10 20 30 40
.get patching_rect
.get mode
.legacy pitchstaff 10 20 30 40 0
.get mode
.legacy pitchstaff 10 20 30 40 0 1
.get patching_rect
.get mode
.legacy pitchstaff 10 20 30 40 0 7
.get mode
# fewer than four: no entries, the box keeps its defaults
.legacy pitchstaff 10 20 30
.get patching_rect
.legacy chord 5.9 6.9 0 0 0 1
.get patching_rect
.get mode
bang
