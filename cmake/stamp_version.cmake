# cmake -DIN=FILE -DOUT=FILE -DVERSION=X.Y.Z -P stamp_version.cmake: OUT is
# IN with every @PITCHSTAFF_VERSION@ replaced by VERSION, written only when
# it changes, so that the project version (CMakeLists.txt) is the one place
# the reference page takes its version from.
file(READ ${IN} text)
string(REPLACE "@PITCHSTAFF_VERSION@" "${VERSION}" text "${text}")
set(new ${OUT}.new)
file(WRITE ${new} "${text}")
file(COPY_FILE ${new} ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${new})
