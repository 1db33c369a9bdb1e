// script.cpp: the word rules of plexo scripts. A word is an integer, a
// float or a symbol by its spelling alone, as a message box reads it.
#include "plexo/app/script.hpp"

#include <cerrno>
#include <cstdlib>

namespace plexo_app {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Counts the digits from `at` on.
size_t digits_from(std::string_view w, size_t at) {
    size_t n = 0;
    while (at + n < w.size() && is_digit(w[at + n])) ++n;
    return n;
}

bool is_integer_word(std::string_view w) {
    size_t start = !w.empty() && w[0] == '-' ? 1 : 0;
    return w.size() > start && digits_from(w, start) == w.size() - start;
}

// [-] digits [. digits] or [-] [digits] . digits, then [e|E [+|-] digits],
// with a point or an exponent present.
bool is_real_word(std::string_view w) {
    size_t at = !w.empty() && w[0] == '-' ? 1 : 0;
    size_t whole = digits_from(w, at);
    at += whole;
    size_t fraction = 0;
    bool point = at < w.size() && w[at] == '.';
    if (point) {
        fraction = digits_from(w, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) return false;
    bool exponent = at < w.size() && (w[at] == 'e' || w[at] == 'E');
    if (exponent) {
        ++at;
        if (at < w.size() && (w[at] == '+' || w[at] == '-')) ++at;
        size_t power = digits_from(w, at);
        if (power == 0) return false;
        at += power;
    }
    return at == w.size() && (point || exponent);
}

}  // namespace

WordValue classify_word(std::string_view w) {
    WordValue v;
    std::string text(w);
    if (is_integer_word(w)) {
        errno = 0;
        long long n = std::strtoll(text.c_str(), nullptr, 10);
        if (errno == ERANGE) {
            v.kind = WordKind::too_large;
            return v;
        }
        v.kind = WordKind::integer;
        v.integer = n;
    } else if (is_real_word(w)) {
        // Beyond the double range strtod gives an infinity, which is how a
        // script writes one (1e999).
        v.kind = WordKind::real;
        v.real = std::strtod(text.c_str(), nullptr);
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
