// A note header that reaches up into the object: the room check refuses it.
#include "../host/plexo_api.h"
#include "../object/pitchstaff.h"
