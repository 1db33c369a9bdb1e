# The order of outlets, notifications and repaint requests per message.
.new pitchstaff
61
60 100
set 72
C#4
bang
.in 1 90
H4
