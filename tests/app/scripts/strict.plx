# strict 1 refuses what the lenient reading takes as something else; the
# same lines on a box with strict 0 show what they would have done.
.new pitchstaff
Cx4
Flush
61 abc
list
fgcolor red
.get fgcolor
.new pitchstaff @strict 1
Cx4
Flush
Engrave 1
C4 abc
61 abc
list
set
list Cx4 100
fgcolor red
.attr bgcolor 0.5 2 0.5 1
.get fgcolor
.get bgcolor
# what is written in full reads as always
C04
list Db4 90
.setvalue Cx4 100
.getvalue
# a chord is checked whole: nothing of it goes out
mode 1
chord 60 100 64 100
chord 62 100 H4 100
chord 62 100 Cx4 100
.getvalue
# the switch saves and loads
.attr fgcolor 0.2 0.2 0.2 1
.save strict.json
.load strict.json
.get strict
.get fgcolor
# a patch that turns strict on is read strictly whole: its foreground,
# given before the switch, keeps the default; the switches read 0 or 1
.load patches/strict_colours.json
.get fgcolor
.get bgcolor
.get snap
strict 0
Cx4
