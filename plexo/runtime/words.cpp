// words.cpp: the grammar of words, by their spelling alone, as a message box
// reads them. Scripts, attribute property texts and the tests all read words
// through it, so that "+60" or "0x10" means one thing everywhere.
#include "runtime.hpp"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

extern "C" {

PLEXO_API int plexo_word_read(const char *word, t_atom_long *integer, double *real) {
    std::string_view w = word ? word : "";
    if (is_integer_word(w)) {
        errno = 0;
        long long n = std::strtoll(word, nullptr, 10);
        if (errno == ERANGE) return PLEXO_WORD_TOO_LARGE;
        if (integer) *integer = n;
        return PLEXO_WORD_INTEGER;
    }
    if (is_real_word(w)) {
        // Beyond the double range strtod gives an infinity, which is how a
        // script writes one (1e999).
        if (real) *real = std::strtod(word, nullptr);
        return PLEXO_WORD_FLOAT;
    }
    return PLEXO_WORD_SYMBOL;
}

}  // extern "C"
