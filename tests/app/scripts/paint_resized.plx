# A box resized to 120 by 100: staff lines 3 apart from x 3 to x 116,
# middle C at y 50, glyphs at half the default scale (0.13).
.new pitchstaff
.size 120 100
61
.draw
# just below the middle: C4, drawn on the same place without its sharp
.mousedown 0 50.5
.draw
