// transcript.hpp: the session's records printed on standard output, one a
// line: the transcript is one formatter of them (events.hpp).
#pragma once

#include "plexo/app/events.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace plexo_app {

// An atom as the transcript writes it: integers in decimal, floats as
// "%.6g" writes them in the C locale (whatever the program's), symbols as
// their text.
std::string format_atom(const t_atom &a);
// Atoms separated by single blanks.
std::string format_atoms(t_atom_long argc, const t_atom *argv);

// The transcript's line of a record, without its newline; false for a
// record it prints no line of (notifications and repaint requests without
// `trace`, console lines that are no errors, attribute changes).
bool transcript_line(const SessionEvent &event, bool trace, std::string &line);

// Prints the records of a session: outlets, console errors, what commands
// read, and with `trace` also notifications and repaint requests. Console
// lines that are no errors go to standard error.
class Transcript {
public:
    // A transcript of the given session's records.
    Transcript(SessionEvents &events, std::FILE *out, bool trace);
    // Hands each line, without its newline, to `sink` instead of a file.
    using LineSink = std::function<void(const std::string &)>;
    Transcript(SessionEvents &events, LineSink sink, bool trace);
    // A transcript that makes the session's records itself (one run of a
    // script with nothing else listening).
    Transcript(std::FILE *out, bool trace);
    Transcript(LineSink sink, bool trace);
    ~Transcript();
    Transcript(const Transcript &) = delete;
    Transcript &operator=(const Transcript &) = delete;

    SessionEvents &events() { return events_; }

    // One line of the transcript, with its newline.
    void line(const std::string &text);
    // The system's error number of the first line that could not be
    // written, or 0.
    int write_error() const { return write_error_; }

private:
    void print(const SessionEvent &event);

    std::unique_ptr<SessionEvents> own_events_;
    SessionEvents &events_;
    size_t subscription_ = 0;
    std::FILE *out_ = nullptr;
    LineSink sink_;
    bool trace_;
    int write_error_ = 0;
};

}  // namespace plexo_app
