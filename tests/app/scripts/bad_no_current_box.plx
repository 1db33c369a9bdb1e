# messages need a box
60
