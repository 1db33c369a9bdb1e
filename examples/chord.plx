# A polyphonic chord of seconds: C4 D4 E4 F4 G4.
# Heads a second apart are moved sideways so that none hides another.
.new pitchstaff @mode 1
chord 60 100 62 100 64 100 65 100 67 100
.paint chord.png
.paint chord.svg
# a second chord ends the first with note-offs
chord 48 90 55 90 64 90 -70 90
.paint chord-flat.png
flush
