// words.cpp: the grammar of words, by their spelling alone, as a message box
// reads them. Scripts, attribute property texts and the tests all read words
// through it, so that "+60" or "0x10" means one thing everywhere.
#include "runtime.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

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

// A real word beyond the double range, as the C library's strtod reads it:
// an infinity when the first significant digit stands beyond it (1e999),
// a zero when it stands below (1e-999).
double beyond_range(std::string_view w) {
    bool negative = w[0] == '-';
    if (negative) w.remove_prefix(1);
    size_t e = w.find_first_of("eE");
    std::string_view mantissa = w.substr(0, e);
    long long power = 0;
    if (e != std::string_view::npos) {
        std::string_view p = w.substr(e + 1);
        bool down = !p.empty() && p[0] == '-';
        if (!p.empty() && (p[0] == '-' || p[0] == '+')) p.remove_prefix(1);
        auto [end, error] = std::from_chars(p.data(), p.data() + p.size(), power);
        if (error == std::errc::result_out_of_range) power = 1LL << 62;
        if (down) power = -power;
    }
    size_t point = mantissa.find('.');
    if (point == std::string_view::npos) point = mantissa.size();
    size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return negative ? -0.0 : 0.0;
    // digits before the point, or less one for each zero after it
    long long place = first < point ? static_cast<long long>(point - first)
                                    : -static_cast<long long>(first - point - 1);
    double v = place + power > 0 ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

// Numbers are read by their spelling alone, never by the C library's
// locale, where a German one would read "0.5" as 0.
double real_of(std::string_view w) {
    double v = 0;
    auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), v);
    return error == std::errc::result_out_of_range ? beyond_range(w) : v;
}

}  // namespace

extern "C" {

PLEXO_API int plexo_word_read(const char *word, t_atom_long *integer, double *real) PLEXO_NOEXCEPT {
    std::string_view w = word ? word : "";
    if (is_integer_word(w)) {
        long long n = 0;
        auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), n);
        if (error == std::errc::result_out_of_range) return PLEXO_WORD_TOO_LARGE;
        if (integer) *integer = n;
        return PLEXO_WORD_INTEGER;
    }
    if (is_real_word(w)) {
        // Beyond the double range a word reads as an infinity, which is how
        // a script writes one (1e999).
        if (real) *real = real_of(w);
        return PLEXO_WORD_FLOAT;
    }
    return PLEXO_WORD_SYMBOL;
}

}  // extern "C"
