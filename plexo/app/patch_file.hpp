// patch_file.hpp: patches saved as JSON files (the format is described in
// docs/patch-format.md).
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace plexo_app {

// What is wrong with a patch file, its name first.
struct PatchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The one rule for a box's place and size, its `patching_rect`, which a
// patch file, `.attr` and the page's resize and message field keep to: four
// finite numbers, the position at most max_box_position from the patch's
// corner either way, the width and height from 1 to max_box_side. (A box in
// the older argument form takes its position as any number is taken.)
constexpr double max_box_position = 100000;
constexpr double max_box_side = 4096;
// "" when the values may be a box's patching_rect, else the rule and the
// value that breaks it.
std::string box_rect_fault(t_atom_long argc, const t_atom *argv);

// The text a save writes: each box's class and saved attributes; `name` is
// used in messages. Throws patch_error.
std::string patch_text(const std::string &name, const std::vector<t_object *> &boxes);

// Writes each box's class and saved attributes to `path`; throws
// PatchError.
void save_patch(const std::string &path, const std::vector<t_object *> &boxes);

// Reads and checks the whole file, then makes its boxes, all or none: on any
// fault it throws PatchError and no box is left made. The caller owns the
// boxes.
std::vector<t_object *> load_patch(const std::string &path);
// The same for a file's text already read; `name` is used in messages.
std::vector<t_object *> load_patch_text(const std::string &name, const std::string &text);

// A new box of `box`'s class holding its saved attributes, as saving and
// loading it would make it, and then its stored value; null when the class
// refuses it, an attribute cannot be read or memory runs out. What the copy does as it is made is
// reported as any box's is. The caller owns it.
t_object *copy_box(t_object *box);

}  // namespace plexo_app
