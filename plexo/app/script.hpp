// script.hpp: the words and lines of a plexo script, and the atoms and
// messages made from them.
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plexo_app {

// What a word of a script line reads as.
enum class WordKind { integer, real, symbol, too_large };

struct WordValue {
    WordKind kind = WordKind::symbol;
    int64_t integer = 0;
    double real = 0.0;
};

// The host's word grammar (plexo_word_read, in plexo_host.h): integer, an
// optional '-' and digits only (too_large when it does not fit 64 bits);
// real, an optional '-', a decimal number with a point and/or an exponent
// ("60.", ".5", "1e3"). Anything else is a symbol.
WordValue classify_word(std::string_view word);

// The blank-separated words of a line (blanks: space, tab, CR).
std::vector<std::string> split_words(std::string_view line);

enum class LineKind { skip, command, message };
// Blank and '#' lines are skipped; a '.' first is a host command.
LineKind classify_line(std::string_view line);

// Atoms of words; symbols interned with gensym. On a word too large for an
// integer atom, returns false and names it in `bad_word`.
bool atoms_from_words(const std::vector<std::string> &words, size_t first,
                      std::vector<t_atom> &atoms, std::string &bad_word);

// The atoms of a line's words, read where they lie in the line (no string
// is made of a word); as atoms_from_words otherwise.
bool atoms_from_line(std::string_view line, std::vector<t_atom> &atoms, std::string &bad_word);

// The selector of a message as a message box makes it of `atoms` (below),
// and the index of its first argument (0 or 1); null for no atoms, or when
// the selector could not be interned.
t_symbol *message_selector(const std::vector<t_atom> &atoms, size_t &first_argument);

// A message as a message box makes it: a first number gives "int"/"float"
// alone or "list" with every atom; a first symbol is the selector.
struct Message {
    t_symbol *selector = nullptr;
    std::vector<t_atom> arguments;
};
Message message_from_atoms(const std::vector<t_atom> &atoms);

}  // namespace plexo_app
