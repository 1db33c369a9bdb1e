# Numbers without a 32-bit value. Integers keep their low 32 bits; a float
# beyond the range (an infinity here, written 1e999) stays at the nearest
# end of it; -2^31 has no positive 32-bit magnitude and goes out as 2^31.
.new pitchstaff
4294967356
-4294967356
2147483648
1e10
1e999
-1e999
-2147483648
.getvalue
.in 1 1e999
bang
.in 1 -1e999
bang
list 1e999 -1e999
.getvalue
.new pitchstaff @mode 1
chord 1e999 1e999 -2147483648 -2147483648
.getvalue
.setvalue -1e999 1e999
.getvalue
.preset store 1
# a velocity after a note name is taken as at the right inlet: an integer's
# low 32 bits, a float saturated
.new pitchstaff
C4 1e999
C4 -1e999
C4 2.5e9
C4 4294967396
# so is the position of a box in the older argument form
.legacy pitchstaff 1e999 -2.5e9 30 40
.get patching_rect
.legacy pitchstaff 4294967306 -4294967316 30 40
.get patching_rect
