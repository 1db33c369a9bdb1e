# A mouse gesture in both modes, in a box 198 high (one unit a pixel).
.new pitchstaff
# a press sends the note; a drag sends only when the note's name changes
.mousedown 30 99
.mousedrag 30 98
.mousedrag 30 97
.mousedrag 30 93
.mouseup 30 93
.paint mouse-mono.png
.new pitchstaff @mode 1
# each press toggles a note in the chord: added (velocity 64) or removed (0)
.mousedown 30 100
.mousedown 30 93
.mousedown 30 87
.mousedown 30 93
.getvalue
.paint mouse-poly.png
