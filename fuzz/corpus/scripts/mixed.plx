.new pitchstaff @mode 1
chord 60 100 C#4 90 Db4 80
.mousedown 30 120
.mousedrag 30 110
.mouseup 30 110
.preset store 1
flush
.preset recall 1
.getvalue
.setvalue 61 20 62
.fail-alloc 2
.draw
.size 200 400
.draw
.legacy pitchstaff 10 20 75 198 0 1
.free
