// command_line.hpp: what `plexo run`, `plexo describe` and `plexo serve`
// share: the one reader of their options, the modules they load, and the
// one loop that plays a script line by line.
#pragma once

#include "plexo/app/platform.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plexo_app {

// The program's usage, for standard output (asked for) or standard error.
extern const char *const usage_text;

enum class Verb { run, describe, serve };

// `plexo --help`: the usage, what each command does, where to read more.
extern const char *const help_text;
// `plexo COMMAND --help`: the command's usage and every option explained.
const char *help_text_of(Verb verb);

// The options of one command; each reads only its own (run: --trace,
// --echo, --scale; describe: --pictures; serve: --port, --open; all:
// --modules, --help) and the one word that is not an option.
struct Options {
    Verb verb = Verb::run;
    bool help = false;  // --help or -h anywhere: the usage, nothing else
    bool trace = false;
    bool echo = false;  // each script line before what it causes
    double scale = 1.0;
    int port = 8400;
    bool open = false;
    std::string modules;    // a path list; empty: the default
    std::string pictures;   // where describe paints the examples' pictures
    std::string box_class;  // the class serve shows when its script leaves no box
    std::string target;     // the script (run, serve) or the class (describe)
};

// Reads argv[2] on (argv[1] names the command). False with the complaint
// for the usage when an option is unknown, lacks its value or has a bad
// one, or when run or describe has no target.
bool read_options(Verb verb, int argc, char **argv, Options &o, std::string &complaint);

// --modules, else PLEXO_MODULE_PATH, else ../modules beside the program.
std::string module_path(const std::string &modules);

// Loads the modules of every folder of the path list once every folder is
// found; on a folder that is not there or fails to load, says so on
// standard error, naming it, and returns false, having loaded none when one
// is missing.
bool load_modules(const std::string &path);

// Opens the script; null, with the reason said on standard error, when it
// cannot be.
std::unique_ptr<platform::ScriptReader> open_script(const std::string &path);

// One line of a script, by its number from 1. Throws BadLine on a line
// that cannot be carried out; returns false to stop the script early
// without a fault (its output can no longer be written).
using LineRunner = std::function<bool(long number, std::string_view line)>;

// Plays the lines in order. On a bad line (or one that cannot be read)
// calls `before_fault`, then says "plexo: SCRIPT:N: reason" on standard
// error and returns false.
bool play_script(platform::ScriptReader &in, const std::string &path, const LineRunner &run_line,
                 const std::function<void()> &before_fault);

}  // namespace plexo_app
