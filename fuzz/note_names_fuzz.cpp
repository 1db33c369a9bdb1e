// note_names_fuzz.cpp: the note-name parser against a reference written here
// from the grammar on the reference page, not from the parser: a letter
// (either case), `#` or `b`, a minus for the octaves below 0, then the
// octave read as a C library reads a decimal (blanks first, one sign, the
// digits, the rest ignored; no digits at all is octave 0, nothing but
// blanks is no octave). C4 is 60; an octave or a number beyond 32 bits is
// refused. Every input must give the reference's verdict and number, keep
// the very symbol as the name, name the same fault on the console, and
// leave the record untouched when refused.
#include "note/note.h"
#include "plexo/runtime/plexo_host.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Reference {
    bool accepted = false;
    std::int64_t number = 0;
    int accidental = 0;
    const char *fault = "";  // what the console says of a refused name
};

Reference reference(const char *text) {
    static const char letters[] = "C D EF G A B";  // the pitch class is the place
    Reference r;
    char letter = text[0] >= 'a' && text[0] <= 'z' ? static_cast<char>(text[0] - 32) : text[0];
    const char *place = letter ? std::strchr(letters, letter) : nullptr;
    if (!place || letter == ' ') {
        r.fault = "wrong note name";
        return r;
    }
    const char *rest = text + 1;
    if (*rest == '#' || *rest == 'b') r.accidental = *rest++ == '#' ? 1 : -1;
    const bool below_zero = *rest == '-';
    if (below_zero) ++rest;
    const char *first = rest;
    while (*first == ' ' || (*first >= '\t' && *first <= '\r')) ++first;
    if (!*first) {
        r.fault = "couldn't find the octave";
        return r;
    }
    errno = 0;
    char *end = nullptr;
    long long octave = std::strtoll(rest, &end, 10);
    if (end == rest) octave = 0;
    if (errno == ERANGE || octave < INT32_MIN || octave > INT32_MAX) {
        r.fault = "octave out of range";
        return r;
    }
    if (below_zero) octave = -octave;
    const std::int64_t number = (octave + 1) * 12 + (place - letters) + r.accidental;
    if (number < INT32_MIN || number > INT32_MAX) {
        r.fault = "octave out of range";
        return r;
    }
    r.accepted = true;
    r.number = number;
    return r;
}

std::string console;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool observed = [] {
        static plexo_observer o{};
        o.console = [](void *, const char *, const char *text, int) { console += text; };
        plexo_set_observer(&o);
        return true;
    }();
    (void)observed;
    // the name as a symbol holds it: up to its first NUL
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(std::strlen(text.c_str()));
    t_symbol name{text.c_str(), nullptr};
    note_record record;
    std::memset(&record, 0x5a, sizeof record);
    const note_record before = record;
    console.clear();
    const t_err status = note_from_name(nullptr, &name, &record);
    const Reference want = reference(text.c_str());
    if ((status == NOTE_OK) != want.accepted) __builtin_trap();
    if (want.accepted) {
        if (record.number != want.number || record.name != &name || record.kind != NOTE_KIND_NAME ||
            record.accidental != want.accidental)
            __builtin_trap();
    } else {
        if (std::memcmp(&record, &before, sizeof record) != 0) __builtin_trap();
        if (console.find(want.fault) == std::string::npos) __builtin_trap();
    }
    return 0;
}
