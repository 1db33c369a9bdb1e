// script.cpp: the lines of plexo scripts and the messages made of their
// words. A word is an integer, a float or a symbol by the host's one word
// grammar (plexo_word_read).
#include "plexo/app/script.hpp"

namespace plexo_app {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

WordValue classify_word(std::string_view w) {
    WordValue v;
    switch (plexo_word_read(std::string(w).c_str(), &v.integer, &v.real)) {
        case PLEXO_WORD_INTEGER: v.kind = WordKind::integer; break;
        case PLEXO_WORD_FLOAT: v.kind = WordKind::real; break;
        case PLEXO_WORD_TOO_LARGE: v.kind = WordKind::too_large; break;
        default: v.kind = WordKind::symbol; break;
    }
    return v;
}

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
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
        WordValue v = classify_word(words[i]);
        t_atom a{};
        switch (v.kind) {
            case WordKind::integer: atom_setlong(&a, v.integer); break;
            case WordKind::real: atom_setfloat(&a, v.real); break;
            case WordKind::symbol: atom_setsym(&a, gensym(words[i].c_str())); break;
            case WordKind::too_large: bad_word = words[i]; return false;
        }
        atoms.push_back(a);
    }
    return true;
}

Message message_from_atoms(const std::vector<t_atom> &atoms) {
    Message m;
    if (atoms.empty()) return m;
    const t_atom &head = atoms.front();
    if (head.a_type == ATOM_SYM) {
        m.selector = head.a_w.w_sym;
        m.arguments.assign(atoms.begin() + 1, atoms.end());
        return m;
    }
    bool alone = atoms.size() == 1;
    const char *number = head.a_type == ATOM_LONG ? "int" : "float";
    m.selector = gensym(alone ? number : "list");
    m.arguments = atoms;
    return m;
}

}  // namespace plexo_app
