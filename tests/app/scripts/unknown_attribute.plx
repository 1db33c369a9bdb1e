# An attribute the class lacks, given at .new: a console error names it,
# and the box is made with the attributes it has.
.new pitchstaff @mdoe 1 @mode 1
.get mode
chord 60 100 64 100
.new chord @stafs 0 @clefs 0
.get staffs
.get clefs
