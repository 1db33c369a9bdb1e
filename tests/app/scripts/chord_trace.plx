# Notifications and repaint requests of the chord messages.
.new pitchstaff @mode 1
chord 60 100 62
chord
clear
flush
chord 60 90 H4 91
