// describe.hpp: a class's reference page, read from the class itself.
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <string>

namespace plexo_app {

// The reference page of the class in markdown. Makes and frees one
// temporary box for the inlet and outlet help texts.
std::string describe_class(t_class *c);

}  // namespace plexo_app
