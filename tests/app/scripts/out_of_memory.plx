# The host allocator refuses: a chord entry is not stored, yet the note is
# sent; a value array cannot be made.
.new pitchstaff @mode 1
.fail-alloc
60
.getvalue
62
.fail-alloc
.getvalue
.fail-alloc 2
chord 64 90 65 91 67 92
.getvalue
# an exhausted refusal count leaves later requests alone
.fail-alloc 0
69
.getvalue
