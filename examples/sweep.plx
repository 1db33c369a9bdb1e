# A monophonic sweep over an octave, first with sharps, then with flats.
.new pitchstaff
60
61
62
63
64
65
66
.paint sweep-sharp.png
67
68
69
70
71
72
-72
-71
-70
.paint sweep-flat.png
-69
-68
-67
-66
-65
-64
-63
-62
-61
-60
