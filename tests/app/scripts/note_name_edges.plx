# The edges of note names: names below C-1 give negative numbers, which go
# out as their magnitude; odd octave texts read the way a formatted reader
# does; names whose number leaves the 32-bit range are refused.
.new pitchstaff
Db-1
# Cb-1 is -1 and C-2 is -12
Cb-1
C-2
.getvalue
# the minus after the letter negates the octave read after it: C--1 is 24
C--1
C+4
C4x
# no number at all is octave 0 written, without a message: C0 is 12
CB4
C##4
# the highest name there is, and one step beyond it
G178956969 10
G#178956969
C178956970
E-178956972 11
Eb-178956972
# refused names send nothing and keep the note; a list's velocity, read
# before its name, stays
list #4 20
Cb
C-
.getvalue
.new pitchstaff @mode 1
chord 60 70 64 71
# a refused name in a chord stops it after the pairs before it
set C2147483648 30
chord 67 72 C99999999999 73
.getvalue
