// draw_ops.cpp: the text form of a recorded drawing operation, one line of
// plexo's `.draw` output. Other tools read these lines, so the form is fixed:
//   fill X Y W H R G B A | color R G B A | line X1 Y1 X2 Y2 |
//   glyph ID X Y SX SY FILL
// Every number is printed as %.6g prints it in the C locale (negative zero
// as 0), whatever the program's locale; an id or fill that
// is empty prints as "-", and blanks or control characters in one as "_", so
// that the fields stay countable.
#include "../internal.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string number(double v) {
    if (v == 0) v = 0;  // -0 prints as 0
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6).ptr};
}

std::string numbers(const double *v, int count) {
    std::string out;
    for (int k = 0; k < count; ++k) out += ' ' + number(v[k]);
    return out;
}

// A text field of the record, which need not be terminated, as one word:
// blanks and control characters, which would split the fields or the line,
// print as "_".
template <std::size_t N>
std::string word(const char (&field)[N]) {
    std::string text(field, strnlen(field, N));
    for (char &c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') c = '_';
    return text.empty() ? "-" : text;
}

// The line for the operation, or nothing for an unknown kind.
bool describe(const plexo_draw_op &op, std::string &line) {
    switch (op.kind) {
        case PLEXO_OP_FILL: line = "fill" + numbers(op.v, 8); return true;
        case PLEXO_OP_COLOR: line = "color" + numbers(op.v, 4); return true;
        case PLEXO_OP_LINE: line = "line" + numbers(op.v, 4); return true;
        case PLEXO_OP_GLYPH:
            line = "glyph " + word(op.id) + numbers(op.v, 4) + ' ' + word(op.fill);
            return true;
        default: return false;
    }
}

}  // namespace

extern "C" {

// Writes the line into `buffer` (always terminated when size > 0) and
// returns its full length, as snprintf does; -1 for a null or unknown op.
PLEXO_API int plexo_draw_op_format(const plexo_draw_op *op, char *buffer,
                                   size_t size) PLEXO_NOEXCEPT {
    if (buffer && size > 0) buffer[0] = '\0';
    return plexo::guarded(-1, [&] {
        std::string line;
        bool known = op && describe(*op, line);
        if (buffer && size > 0) std::snprintf(buffer, size, "%s", line.c_str());
        return known ? static_cast<int>(line.size()) : -1;
    });
}

}  // extern "C"
