# A MIDI keyboard into a polyphonic box: each key goes in as note and velocity,
# its release as the same note with velocity 0, and each goes out as it came.
.new pitchstaff @mode 1
list 60 90
list 64 84
list 67 80
.paint keyboard-chord.png
# E4's key released: the note-off ends E4 in the chord
list 64 0
.paint keyboard-released.png
list 60 0
list 67 0
# every key up: the chord is empty
.getvalue
