# The key: set at .new, by message and by the inspector, read back, refused
# when it is no key's name (the key stays), saved and loaded.
.new pitchstaff @key Eb
.get key
63
key D
.get key
.attr key G#m
.get key
key H
key Cbm
key 5
key
.get key
.new pitchstaff @key E#
.get key
.new pitchstaff @mode 1 @key F
chord 70 100 -66 100 65 100
.save keys-saved.json
.load keys-saved.json
.get key
.load patches/keys.json
.get key
