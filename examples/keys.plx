# A box read in a key: in E-flat major 63, 68 and 70 are Eb4, Ab4 and Bb4, under three flats on every staff, and go out as those numbers.
.new pitchstaff @mode 1 @key Eb @patching_rect 0 0 120 198
chord 63 100 68 100 70 100
.paint keys-eb.png
# In G major a note is signed against the key: F4 gets a natural, F#5 nothing.
key G
chord F4 100 F#5 100
.paint keys-g.png
# A minor raises its seventh: 68 is G#4, beside A4 and C5.
key Am
chord 69 100 72 100 68 100
.paint keys-am.png
