.new pitchstaff @mode 1
chord 60 100 64 90
.save x.json
.paint x.png
.paint x.svg
.new pitchstaff
.load x.json
.getvalue
.save "d/y z.json"
.load "d/y z.json"
