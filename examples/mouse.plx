# The mouse: the height of a press picks the note (a box 198 high, a unit a
# pixel). 3 units to a step of the scale, 21 to an octave; the top unit of a
# step gives its sharp, so middle C's own line (y = 99) picks C#4, and C4 is
# y = 100.
.new pitchstaff
.mousedown 30 100
# a drag sends only when the note changes: 99 and 98 are both C#4
.mousedrag 30 99
.mousedrag 30 98
.mousedrag 30 97
.mousedrag 30 92
.mouseup 30 92
.paint mouse-mono.png
.new pitchstaff @mode 1
# in polyphonic mode each press toggles a note: added (velocity 64), removed (0)
.mousedown 30 100
.mousedown 30 92
.mousedown 30 88
.mousedown 30 92
.getvalue
.paint mouse-poly.png
