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

std::string format_atom(const t_atom &a) {
    char buffer[64];
    switch (a.a_type) {
        case ATOM_LONG:
            std::snprintf(buffer, sizeof buffer, "%" PRId64, a.a_w.w_long);
            return buffer;
        case ATOM_FLOAT:  // as "%.6g" in the C locale, whatever the program's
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
    for (t_atom_long i = 0; i < argc; ++i) {
        if (i) text += ' ';
        text += format_atom(argv[i]);
    }
    return text;
}

Transcript::Transcript(std::FILE *out, bool trace) : out_(out), trace_(trace) { observe(); }

Transcript::Transcript(LineSink sink, bool trace) : sink_(std::move(sink)), trace_(trace) {
    observe();
}

void Transcript::observe() {
    plexo_observer o{};
    o.context = this;
    o.outlet_int = on_outlet;
    o.notify = on_notify;
    o.redraw = on_redraw;
    o.console = on_console;
    plexo_set_observer(&o);
}

Transcript::~Transcript() { plexo_set_observer(nullptr); }

void Transcript::line(const std::string &text) {
    if (sink_) return sink_(text);
    errno = 0;
    bool written = std::fputs(text.c_str(), out_) != EOF && std::fputc('\n', out_) != EOF;
    if (!written && write_error_ == 0) write_error_ = errno ? errno : EIO;
}

void Transcript::on_outlet(void *context, t_object *, t_atom_long outlet, t_atom_long value) {
    auto *self = static_cast<Transcript *>(context);
    self->line("out " + std::to_string(outlet) + " " + std::to_string(value));
}

void Transcript::on_notify(void *context, t_object *, t_symbol *what) {
    auto *self = static_cast<Transcript *>(context);
    if (self->trace_) self->line(std::string("notify ") + (what ? what->s_name : ""));
}

void Transcript::on_redraw(void *context, t_object *) {
    auto *self = static_cast<Transcript *>(context);
    if (self->trace_) self->line("redraw");
}

void Transcript::on_console(void *context, const char *class_name, const char *text, int is_error) {
    auto *self = static_cast<Transcript *>(context);
    if (!is_error) {
        if (self->out_) std::fflush(self->out_);
        std::fprintf(stderr, "%s%s%s\n", class_name ? class_name : "", class_name ? ": " : "",
                     text);
        return;
    }
    self->line(std::string("error ") + (class_name ? class_name : "plexo") + ": " + text);
}

}  // namespace plexo_app
