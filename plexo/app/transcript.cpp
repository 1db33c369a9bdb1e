// transcript.cpp: printing what the boxes do, in the order the host reports
// it. Console lines that are not errors carry no transcript line of their
// own; they go to standard error so that the transcript stays as other tools
// read it.
#include "plexo/app/transcript.hpp"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <utility>

namespace plexo_app {

// Turns session records into transcript text and writes it out. Each constructor subscribes print
// to a SessionEvents; print sends console lines that are not errors to standard error, writes
// outlet records straight to the file when there is no sink, and passes the rest through
// transcript_line to line. The subscription captures this, so it has to end before the object
// does. The error number of the first failed write is kept and later failures do not replace it.
std::string format_atom(const t_atom &a) {
    char buffer[64];
    switch (a.a_type) {
        case ATOM_LONG:
            std::snprintf(buffer, sizeof buffer, "%" PRId64, a.a_w.w_long);
            return buffer;
        case ATOM_FLOAT:  // as "%.6g" in the C locale, whatever the program's
            // to_chars writes no terminator, so the string is made from the range up to ptr. Six
            // significant digits need far fewer than 64 characters, so the error code is not
            // looked at.
            return {buffer, std::to_chars(buffer, buffer + sizeof buffer, a.a_w.w_float,
                                          std::chars_format::general, 6)
                                .ptr};
        case ATOM_SYM: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        case ATOM_OBJ: return "<object>";
        default: return "<nothing>";
    }
}

std::string format_atoms(t_atom_long argc, const t_atom *argv) {
    std::string text;
    // A count of zero or less gives an empty text and argv is never read.
    for (t_atom_long i = 0; i < argc; ++i) {
        if (i) text += ' ';
        text += format_atom(argv[i]);
    }
    return text;
}

namespace {

// "out OUTLET VALUE", the transcript's most frequent line, formatted on the
// stack; returns its length.
std::size_t outlet_line(char (&text)[64], t_atom_long outlet, t_atom_long value) {
    // At worst 4 + 20 + 1 + 20 = 45 characters for two 64-bit integers, so there is room for the
    // newline print appends. No terminator is written: callers must use the returned length.
    char *at = text;
    for (char c : {'o', 'u', 't', ' '}) *at++ = c;
    at = std::to_chars(at, text + sizeof text, outlet).ptr;
    *at++ = ' ';
    at = std::to_chars(at, text + sizeof text, value).ptr;
    return static_cast<std::size_t>(at - text);
}

}  // namespace

bool transcript_line(const SessionEvent &event, bool trace, std::string &line) {
    struct Line {
        bool trace;
        std::string &line;
        bool operator()(const OutletRecord &e) const {
            char text[64];
            line.assign(text, outlet_line(text, e.outlet, e.value));
            return true;
        }
        // shown only when traced, and made only then: a note sends them all
        bool operator()(const NotifyRecord &e) const {
            if (trace) line = "notify " + std::string(e.what);
            return trace;
        }
        bool operator()(const RedrawRecord &) const {
            if (trace) line = "redraw";
            return trace;
        }
        bool operator()(const ConsoleRecord &e) const {
            // a line of no class is the host's own
            line =
                "error " + std::string(e.class_name.value_or("plexo")) + ": " + std::string(e.text);
            // The line has been filled in either case, so a caller must go by the result and not
            // by whether the text is empty.
            return e.is_error;
        }
        bool operator()(const ValuesRecord &e) const {
            std::string values =
                format_atoms(static_cast<t_atom_long>(e.atoms.size()), e.atoms.data());
            // No values gives the bare name, without a trailing blank.
            line = std::string(e.name) + (values.empty() ? "" : " " + values);
            return true;
        }
        bool operator()(const PresetRecord &e) const {
            line = "preset " + std::to_string(e.slot) + ": " +
                   format_atoms(static_cast<t_atom_long>(e.atoms.size()), e.atoms.data());
            return true;
        }
        bool operator()(const PrintedRecord &e) const {
            line = std::string(e.text);
            return true;
        }
        bool operator()(const AttributeRecord &) const { return false; }
    };
    // The visitor needs an overload for each record type of SessionEvent; a type without one does
    // not compile.
    return std::visit(Line{trace, line}, event);
}

Transcript::Transcript(SessionEvents &events, std::FILE *out, bool trace)
    : events_(events), out_(out), trace_(trace) {
    subscription_ = events_.subscribe([this](const SessionEvent &e) { print(e); });
}

Transcript::Transcript(SessionEvents &events, LineSink sink, bool trace)
    : events_(events), sink_(std::move(sink)), trace_(trace) {
    subscription_ = events_.subscribe([this](const SessionEvent &e) { print(e); });
}

Transcript::Transcript(std::FILE *out, bool trace)
    : own_events_(std::make_unique<SessionEvents>()), events_(*own_events_), out_(out),
      trace_(trace) {
    // own_events_ is declared before events_ in the class, so it already exists when the reference
    // is bound to it; the two members must keep that order.
    subscription_ = events_.subscribe([this](const SessionEvent &e) { print(e); });
}

Transcript::Transcript(LineSink sink, bool trace)
    : own_events_(std::make_unique<SessionEvents>()), events_(*own_events_), sink_(std::move(sink)),
      trace_(trace) {
    subscription_ = events_.subscribe([this](const SessionEvent &e) { print(e); });
}

// Runs while own_events_ still exists, since members are destroyed after this body. A
// SessionEvents passed in from outside must outlive the transcript.
Transcript::~Transcript() { events_.unsubscribe(subscription_); }

void Transcript::line(const std::string &text) {
    if (sink_) return sink_(text);
    // Cleared so that an older error is not taken for this write's; a failure that sets no errno
    // is recorded as EIO.
    errno = 0;
    bool written = std::fputs(text.c_str(), out_) != EOF && std::fputc('\n', out_) != EOF;
    if (!written && write_error_ == 0) write_error_ = errno ? errno : EIO;
}

void Transcript::print(const SessionEvent &e) {
    if (const auto *console = std::get_if<ConsoleRecord>(&e); console && !console->is_error) {
        // Pushes out the buffered transcript first, so that the two streams keep their order when
        // they end in the same place. With a sink there is no file to flush.
        if (out_) std::fflush(out_);
        std::string name(console->class_name.value_or(""));
        std::fprintf(stderr, "%s%s%.*s\n", name.c_str(), console->class_name ? ": " : "",
                     static_cast<int>(console->text.size()), console->text.data());
        return;
    }
    if (const auto *out = std::get_if<OutletRecord>(&e); out && !sink_) {
        // written as it is formatted, with no string in between
        char text[64];
        std::size_t length = outlet_line(text, out->outlet, out->value);
        text[length++] = '\n';
        errno = 0;
        if (std::fwrite(text, 1, length, out_) != length && write_error_ == 0)
            write_error_ = errno ? errno : EIO;
        return;
    }
    std::string text;
    if (transcript_line(e, trace_, text)) line(text);
}

}  // namespace plexo_app
