.new pitchstaff @mode
