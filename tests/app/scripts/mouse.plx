# Picking notes with the mouse in a box 198 high: one unit a pixel.
.new pitchstaff
.mousedown 10 198
.mousedown 10 100
.mousedown 10 99
.mousedown 10 97
.mousedown 10 96
.mousedown 10 93
.mousedown 10 0
# a drag sends only when the name changes; above and below the box
.mousedrag 10 1
.mousedrag 10 -100
.mousedrag 10 -100
.mousedrag 10 210
.mousedrag 10 222
.mouseup 10 222
bang
# a box 64 high: the middle picks 60
.size 75 64
.mousedown 0 32
# polyphonic: a press toggles; a drag that stays on one note leaves it held
.new pitchstaff @mode 1
-61
.mousedown 10 99
.getvalue
.mousedown 10 99
.getvalue
.mousedown 10 93
.mousedrag 10 93
.getvalue
.mousedrag 10 93
.getvalue
.mousedrag 10 100
.mouseup 10 100
.getvalue
