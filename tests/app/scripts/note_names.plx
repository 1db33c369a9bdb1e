# Note names as messages, with and without a velocity.
.new pitchstaff
C#4
.getvalue
C#4 100 7
.getvalue
Db3 90
c#4
.getvalue
E-1
bb4
Cb4
B#4
G9
# Cx4 is read as C0 (12) without a message
Cx4
foo
# rejected names change nothing and send nothing
H4
h4
C
C#
.getvalue
