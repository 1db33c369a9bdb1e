# Numbers at the left inlet; negative ones are spelled with a flat and go
# out as their magnitude; floats are truncated toward zero.
.new pitchstaff
61
-61
0
127
60.9
-60.9
# 2^32 + 60: the low 32 bits are 60
4294967356
2147483647
.getvalue
-2147483647
.getvalue
# a velocity at the right inlet is stored and sends nothing
.in 1 100
.in 1 -5.9
bang
.in 1 4294967396
bang
