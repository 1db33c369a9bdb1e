# "list" and "set": the velocity comes from the second atom first.
.new pitchstaff
60 100
.getvalue
list 62
.getvalue
60 foo
.getvalue
list
.getvalue
list C#4 80
.getvalue
# a failed name keeps the velocity it read before
list H4 33
.getvalue
set 72
.getvalue
bang
set
.getvalue
