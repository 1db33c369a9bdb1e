# Message lines as a message box makes them, delivered by the host.
.new pitchstaff
# a first integer alone is "int", with more atoms "list"
61
60 100
# a first float alone is "float" (truncated), with more atoms "list"
-62.9
63. 90
1e2 80
# a first symbol is the selector: "list" with one atom keeps the velocity
list 64
# "set" alone: the note 0, nothing sent; "bang" sends it
set
bang
# a note name with a velocity and an atom too many
C#4 100 7
# ".in 0" is the same as a line of its own
.in 0 65
# at the right inlet an integer or a float is the velocity
.in 1 70
.in 1 71.9
bang
# a selector naming an attribute sets it
mode 1
.get mode
# selectors bound for direct calls only are refused, and the run goes on
paint
mousedown 10 20
assist 1 0
getvalueof
bang
	# an indented comment, and a blank line

  # an indented message
  66
# at the right inlet only numbers are taken
.in 1 bang
.in 1 60 70
.in 1 mode 0
.get mode
.in 1 int 5
.in 1 float 6.5
bang
