// script.cpp: the lines of plexo scripts and the messages made of their
// words. A word is an integer, a float or a symbol by the host's one word
// grammar (plexo_word_read).
#include "plexo/app/script.hpp"

#include <cstring>

namespace plexo_app {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next word of `line` from `at` on (empty after the last), `at` moved
// past it.
std::string_view next_word(std::string_view line, size_t &at) {
    while (at < line.size() && is_blank(line[at])) ++at;
    size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    return line.substr(start, at - start);
}

// Calls `read` with the word as a C string, copied to the stack when it is
// short (a word is a view into its line, which goes on after it).
template <typename Read>
auto with_c_string(std::string_view word, Read read) {
    char text[128];
    if (word.size() < sizeof text) {
        std::memcpy(text, word.data(), word.size());
        text[word.size()] = '\0';
        return read(static_cast<const char *>(text));
    }
    const std::string long_word(word);
    return read(long_word.c_str());
}

// The word as an atom; false for an integer too large for one.
bool atom_of_word(std::string_view word, t_atom &a) {
    return with_c_string(word, [&](const char *text) {
        t_atom_long integer = 0;
        double real = 0;
        switch (plexo_word_read(text, &integer, &real)) {
            case PLEXO_WORD_INTEGER: atom_setlong(&a, integer); return true;
            case PLEXO_WORD_FLOAT: atom_setfloat(&a, real); return true;
            case PLEXO_WORD_TOO_LARGE: return false;
            default: atom_setsym(&a, gensym(text)); return true;
        }
    });
}

}  // namespace

WordValue classify_word(std::string_view w) {
    return with_c_string(w, [](const char *text) {
        WordValue v;
        switch (plexo_word_read(text, &v.integer, &v.real)) {
            case PLEXO_WORD_INTEGER: v.kind = WordKind::integer; break;
            case PLEXO_WORD_FLOAT: v.kind = WordKind::real; break;
            case PLEXO_WORD_TOO_LARGE: v.kind = WordKind::too_large; break;
            default: v.kind = WordKind::symbol; break;
        }
        return v;
    });
}

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    for (std::string_view w = next_word(line, at); !w.empty(); w = next_word(line, at))
        words.emplace_back(w);
    return words;
}

LineKind classify_line(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') return LineKind::skip;
    return line[0] == '.' ? LineKind::command : LineKind::message;
}

bool atoms_from_words(const std::vector<std::string> &words, size_t first,
                      std::vector<t_atom> &atoms, std::string &bad_word) {
    atoms.clear();
    for (size_t i = first; i < words.size(); ++i) {
        t_atom a{};
        if (!atom_of_word(words[i], a)) {
            bad_word = words[i];
            return false;
        }
        atoms.push_back(a);
    }
    return true;
}

bool atoms_from_line(std::string_view line, std::vector<t_atom> &atoms, std::string &bad_word) {
    atoms.clear();
    size_t at = 0;
    for (std::string_view w = next_word(line, at); !w.empty(); w = next_word(line, at)) {
        t_atom a{};
        if (!atom_of_word(w, a)) {
            bad_word = w;
            return false;
        }
        atoms.push_back(a);
    }
    return true;
}

t_symbol *message_selector(const std::vector<t_atom> &atoms, size_t &first_argument) {
    first_argument = 0;
    if (atoms.empty()) return nullptr;
    const t_atom &head = atoms.front();
    if (head.a_type == ATOM_SYM) {
        first_argument = 1;
        return head.a_w.w_sym;
    }
    // interned once (a script sends these on most of its lines), again
    // while the host has no memory for them
    static t_symbol *int_symbol = nullptr, *float_symbol = nullptr, *list_symbol = nullptr;
    t_symbol *&selector = atoms.size() > 1           ? list_symbol
                          : head.a_type == ATOM_LONG ? int_symbol
                                                     : float_symbol;
    if (!selector)
        selector = gensym(atoms.size() > 1 ? "list" : head.a_type == ATOM_LONG ? "int" : "float");
    return selector;
}

Message message_from_atoms(const std::vector<t_atom> &atoms) {
    Message m;
    size_t first = 0;
    m.selector = message_selector(atoms, first);
    if (m.selector)
        m.arguments.assign(atoms.begin() + static_cast<std::ptrdiff_t>(first), atoms.end());
    return m;
}

}  // namespace plexo_app
