// describe.hpp: a class's reference page, read from the class itself and
// from the docs source its module ships.
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <stdexcept>
#include <string>

namespace plexo_app {

// A docs source that cannot make a page: a block of no known kind, a
// description of a message or attribute the class lacks, an example that
// stops on a bad line.
struct DescribeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reference page of the class in markdown. Makes and frees one
// temporary box for the inlet and outlet help texts, and plays each
// example of the docs source on boxes of its own; with a folder in
// `pictures` the examples' pictures are painted there, else not at all.
// Throws DescribeError.
std::string describe_class(t_class *c, const std::string &pictures = "");

}  // namespace plexo_app
