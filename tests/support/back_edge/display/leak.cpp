// A display file that reaches into the object: the room check refuses it.
#include "../note/note.h"
#include "../object/numbers.h"
#include <cstdint>
