# Each line that runs is echoed before what it causes; blank lines and
# comments are not. A CR before the line end is not echoed (line 9).
.new pitchstaff

61
    # indented comment
.in 1 90
bang
C#4 100 7
.get mode
