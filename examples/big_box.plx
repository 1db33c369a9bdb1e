# A larger box for easier picking: twice as high, each unit is two pixels.
.new pitchstaff @mode 1
.size 150 396
# C4, E4 and G4 at y = 200, 184 and 176: twice their heights in the default box
.mousedown 60 200
.mousedown 60 184
.mousedown 60 176
.paint big-box.png
