.new pitchstaf
