# A coloured box.
# The staves, clefs and notes take the foreground colour (the glyphs are
# rebuilt in it), the box the background colour.
.new pitchstaff @bgcolor 0.12 0.14 0.2 1 @fgcolor 0.95 0.8 0.3 1
C#4 100
.paint colours.png
.attr fgcolor 0.4 0.8 1 1
Bb4
.paint colours-blue.png
