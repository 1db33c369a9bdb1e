// transcript.hpp: the events a run prints on standard output, one a line.
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <cstdio>
#include <functional>
#include <string>

namespace plexo_app {

// An atom as the transcript writes it: integers in decimal, floats as
// "%.6g" writes them in the C locale (whatever the program's), symbols as
// their text.
std::string format_atom(const t_atom &a);
// Atoms separated by single blanks.
std::string format_atoms(t_atom_long argc, const t_atom *argv);

// Prints the box events of the host: outlets, console errors, and with
// `trace` also notifications and repaint requests. Installed as the host's
// observer while it lives.
class Transcript {
public:
    Transcript(std::FILE *out, bool trace);
    // Hands each line, without its newline, to `sink` instead of a file.
    using LineSink = std::function<void(const std::string &)>;
    Transcript(LineSink sink, bool trace);
    ~Transcript();
    Transcript(const Transcript &) = delete;
    Transcript &operator=(const Transcript &) = delete;

    // One line of the transcript, with its newline.
    void line(const std::string &text);
    // The system's error number of the first line that could not be
    // written, or 0.
    int write_error() const { return write_error_; }

private:
    static void on_outlet(void *context, t_object *box, t_atom_long outlet, t_atom_long value);
    static void on_notify(void *context, t_object *box, t_symbol *what);
    static void on_redraw(void *context, t_object *box);
    static void on_console(void *context, const char *class_name, const char *text, int is_error);

    void observe();

    std::FILE *out_ = nullptr;
    LineSink sink_;
    bool trace_;
    int write_error_ = 0;
};

}  // namespace plexo_app
