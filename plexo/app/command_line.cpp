// command_line.cpp: the options of plexo's commands, the modules they
// load, and the loop that plays a script for `run` and `serve` alike.
#include "plexo/app/command_line.hpp"
#include "plexo/app/session.hpp"

#include "plexo/runtime/plexo_host.h"
#include "plexo/runtime/utf8_names.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

namespace plexo_app {

// The commands' synopsis, which the usage and the help both begin with.
#define PLEXO_USAGE                                                                                \
    "usage: plexo run [--trace] [--echo] [--scale F] [--modules DIR] SCRIPT   (SCRIPT may be -)\n" \
    "       plexo describe [--pictures DIR] [--modules DIR] CLASS\n"                               \
    "       plexo serve [--port N] [--open] [--class NAME] [--modules DIR] [SCRIPT]\n"             \
    "       plexo --version\n"

// PLEXO_USAGE is a macro and not a constant because adjacent string literals are joined at compile
// time, and help_text below needs it as a literal. A const pointer at namespace scope is local to
// its file by default; the extern declaration in the included header is what lets other files use
// this one.
const char *const usage_text = PLEXO_USAGE;

#ifdef _WIN32
// Pasted into the middle of the --modules help, so it has to be a literal. The character it names
// must stay the one load_modules splits on, platform::path_list_separator.
#define PLEXO_PATH_LIST "folders separated by ;"
#else
#define PLEXO_PATH_LIST "folders separated by :"
#endif

// Said by every command's help.
#define PLEXO_MODULES_HELP                                                                         \
    "  --modules DIR  load the modules in DIR, a list of " PLEXO_PATH_LIST "\n"                    \
    "                 (default: the list $PLEXO_MODULE_PATH holds, else\n"                         \
    "                 ../modules beside the program); a folder of the list that\n"                 \
    "                 is not there stops the command, named\n"                                     \
    "  -h, --help     print this help and do nothing else\n"
#define PLEXO_MORE_HELP                                                                            \
    "\nScripts, their lines and the transcript: docs/plexo.md in the project's sources.\n"

// What each command is for, after the synopsis.
#define PLEXO_COMMANDS_HELP                                                                        \
    "\n"                                                                                           \
    "plexo is a stand-in for the host: it loads the modules of a build and plays\n"                \
    "scripts against their boxes.\n"                                                               \
    "  run        plays SCRIPT line by line and prints what the boxes send\n"                      \
    "  describe   prints the reference page of the box class CLASS, in markdown\n"                 \
    "  serve      serves one box on a page in the browser, on 127.0.0.1\n"                         \
    "  --version  prints plexo's version\n"                                                        \
    "\n"                                                                                           \
    "plexo help COMMAND, plexo COMMAND --help and plexo COMMAND -h explain the\n"                  \
    "command's options; plexo help, --help and -h print this.\n"

const char *const help_text = PLEXO_USAGE PLEXO_COMMANDS_HELP PLEXO_MORE_HELP;

namespace {

// The synopsis line is written out again here, not taken from PLEXO_USAGE, so a new option of
// `run` has to be added in both texts and in read_options. The limits given for --scale are
// likewise repeated in read_scale.
constexpr const char *run_help =
    "usage: plexo run [--trace] [--echo] [--scale F] [--modules DIR] SCRIPT\n"
    "\n"
    "Plays SCRIPT (a file, or - for standard input) line by line against the boxes\n"
    "of the loaded modules and prints what they send, one line an event.\n"
    "  --trace        also print the notify and redraw lines\n"
    "  --echo         print each line that runs as \"# N: LINE\" before what it causes\n"
    "  --scale F      multiply the pixel size of PNG pictures by F, from 0.1 to 16\n"
    "                 (default 1)\n" PLEXO_MODULES_HELP "\n"
    "Exit status: 0 after the last line; 1 after a bad line, a script that cannot be\n"
    "read, a transcript that cannot be written or modules that cannot be loaded;\n"
    "2 for a wrong command line.\n" PLEXO_MORE_HELP;

// "Twice the box's size" is the 2.0 that play_example in describe.cpp hands to its Session; the
// two have to change together.
constexpr const char *describe_help =
    "usage: plexo describe [--pictures DIR] [--modules DIR] CLASS\n"
    "\n"
    "Prints the reference page of the box class CLASS in markdown: its tables from\n"
    "the class, its words and examples from the docs source its module ships; each\n"
    "example is played on a patch of its own.\n"
    "  --pictures DIR paint the pictures the examples ask for into DIR, at twice\n"
    "                 the box's size (without it none are painted)\n" PLEXO_MODULES_HELP "\n"
    "Exit status: 0 with the page printed; 1 when the class is unknown, an example\n"
    "stops on a bad line or the docs source describes what the class lacks; 2 for\n"
    "a wrong command line.\n" PLEXO_MORE_HELP;

// The default port is the initial value of Options::port and the range is the one read_port
// checks; nothing but care keeps this text in step with them.
constexpr const char *serve_help =
    "usage: plexo serve [--port N] [--open] [--class NAME] [--modules DIR] [SCRIPT]\n"
    "\n"
    "Serves one box on a page at http://127.0.0.1:N/ after running SCRIPT, if one\n"
    "is given, as run --trace would; the page shows the script's current box, or a\n"
    "new box. Everything the box does is printed. Ctrl-C ends it.\n"
    "  --port N       the port, from 0 to 65535 (default 8400); with 0, or when N\n"
    "                 is taken, a free one is chosen and printed\n"
    "  --open         hand the page's address to $BROWSER, else to xdg-open\n"
    "  --class NAME   the class of the new box when no script left one (default:\n"
    "                 the only class loaded, else the first whose boxes paint)\n" PLEXO_MODULES_HELP
    "\n"
    "The patch page: docs/page.md in the project's sources.\n" PLEXO_MORE_HELP;

// Digits with at most one point among them ("2", "0.5", ".5"): no sign,
// blank, exponent or hexadecimal, which strtod would have taken.
bool is_plain_decimal(std::string_view s) {
    size_t digits = 0, points = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    // Asking for a digit refuses "" and "."; the limit on points refuses "1.2.3". A point at
    // either end is fine, so "5." passes.
    return digits > 0 && points <= 1;
}

// Checks the shape first and the range second: "-1" fails on its sign, "20" only on its size. By
// then 20 has already been stored in `scale`, so a caller must not use the value after false.
bool read_scale(const char *text, double &scale, std::string &complaint) {
    std::string_view s = text;
    bool plain = is_plain_decimal(s);
    // from_chars reads "." as the decimal point whatever the locale is. How far it read needs no
    // check, since is_plain_decimal has already looked at every character.
    if (plain) std::from_chars(s.data(), s.data() + s.size(), scale);
    // below a tenth a picture shrinks to nothing and the renderer refuses
    // its transform
    if (!plain || !(scale >= 0.1 && scale <= 16)) {
        complaint = std::string("--scale needs a number from 0.1 to 16: ") + text;
        return false;
    }
    return true;
}

bool read_port(const char *text, int &port, std::string &complaint) {
    std::string_view s = text;
    // from_chars leaves the value alone when it finds no digits, so it starts out of range and
    // "abc" can't pass for a port.
    long value = -1;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Each test stops a different input: "80x" ends before the end of the text, a number too long
    // for a long sets the error, and "-1" is read without complaint but falls below the range.
    if (s.empty() || end != s.data() + s.size() || error != std::errc() || value < 0 ||
        value > 65535) {
        complaint = std::string("--port needs a number from 0 to 65535: ") + text;
        return false;
    }
    // Stored only once the checks are passed, so a refused text leaves the earlier port in place.
    // The range also makes the narrowing to int lossless.
    port = static_cast<int>(value);
    return true;
}

}  // namespace

const char *help_text_of(Verb verb) {
    switch (verb) {
        case Verb::run: return run_help;
        case Verb::describe: return describe_help;
        case Verb::serve: return serve_help;
    }
    // Reached only with a value that is none of the enumerators. Without a default label in the
    // switch, compilers can warn when a new Verb gets no case.
    return help_text;
}

bool read_options(Verb verb, int argc, char **argv, Options &o, std::string &complaint) {
    o.verb = verb;
    bool run = verb == Verb::run, describe = verb == Verb::describe, serve = verb == Verb::serve;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // An option that comes last without its value matches none of the branches that need one
        // and ends up in the final else, so `plexo serve --port` complains of "unexpected argument
        // --port". A following word is taken as the value whatever it looks like, even if it
        // starts with "--".
        bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            // Returning here skips the arguments that follow and the check for a target, so `plexo
            // run --help` succeeds with an empty target. The caller must look at `help` before it
            // uses the other options.
            o.help = true;
            return true;
        } else if (run && a == "--trace") {
            o.trace = true;
        } else if (run && a == "--echo") {
            o.echo = true;
        } else if (run && a == "--scale" && has_value) {
            // The ++i steps over the value, which the loop would otherwise read again as an
            // argument of its own.
            if (!read_scale(argv[++i], o.scale, complaint)) return false;
        } else if (describe && a == "--pictures" && has_value) {
            o.pictures = argv[++i];
        } else if (serve && a == "--port" && has_value) {
            if (!read_port(argv[++i], o.port, complaint)) return false;
        } else if (serve && a == "--class" && has_value) {
            o.box_class = argv[++i];
        } else if (serve && a == "--open") {
            o.open = true;
        } else if (a == "--modules" && has_value) {
            o.modules = argv[++i];
        } else if (o.target.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
            // Only the first such word is taken: in `run a b`, b finds the target filled and is
            // refused. A single hyphen doesn't make an option here, so "-" gets through to mean
            // standard input.
            o.target = a;
        } else {
            complaint = "unexpected argument " + a;
            return false;
        }
    }
    // serve's script is optional: without one the page starts on a new box
    if (o.target.empty() && !serve) {
        // Serve is ruled out by the condition, so a verb that is not run can only be describe.
        complaint = run ? "missing SCRIPT" : "missing CLASS";
        return false;
    }
    return true;
}

std::string module_path(const std::string &modules) {
    if (!modules.empty()) return modules;
    // A variable that is set but empty counts as unset and falls through to the folder beside the
    // program.
    if (const char *env = std::getenv("PLEXO_MODULE_PATH"); env && *env) return env;
    return platform::executable_dir() + "/../modules";
}

bool load_modules(const std::string &path) {
    std::vector<std::string> dirs;
    // With ":" as separator, "a::b" gives a at 0, an empty piece at 2 that is dropped, and b at 3;
    // start then becomes 5, past the size of 4, and the loop ends. An empty path yields no
    // folders, and the function returns true with nothing loaded.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(platform::path_list_separator, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) dirs.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // Every folder is looked at before any is loaded: a folder of the list
    // that is not there (a typo, a build not made yet) stops the command,
    // named, rather than playing the script against what the others hold.
    auto in_list = [&] {
        return dirs.size() > 1 ? " (one of the module folders " + path + ")" : std::string();
    };
    for (const std::string &dir : dirs) {
        std::error_code ec;
        // The overload with an error code doesn't throw on a file system error but returns false,
        // so a folder that can't be examined is reported as missing too.
        if (!std::filesystem::is_directory(plexo::names::path_of(dir), ec)) {
            std::cerr << "plexo: no module folder " << dir << in_list() << "\n";
            return false;
        }
    }
    for (const std::string &dir : dirs) {
        // Starts as an empty string so that the message below has something valid to print even if
        // the call writes no reason. Folders loaded before a failing one are not unloaded here.
        char error[512] = "";
        if (plexo_module_load_dir(dir.c_str(), error, sizeof error) != ERR_NONE) {
            std::cerr << "plexo: cannot load the modules in " << dir << in_list() << ": " << error
                      << "\n";
            return false;
        }
    }
    return true;
}

std::unique_ptr<platform::ScriptReader> open_script(const std::string &path) {
    try {
        // Only FileError becomes a message and a null pointer; other exceptions pass to the
        // caller, who owns the reader on success.
        return std::make_unique<platform::ScriptReader>(path);
    } catch (const platform::FileError &e) {
        std::cerr << "plexo: " << path << ": cannot open the script: " << e.what() << "\n";
        return nullptr;
    }
}

bool play_script(platform::ScriptReader &in, const std::string &path, const LineRunner &run_line,
                 const std::function<void()> &before_fault) {
    std::string line;
    std::string fault;
    // A line that can't be read still comes back as true from next, with the reason in `fault`; it
    // takes a number like the others, so the message points at the right place. `fault` needs no
    // clearing between lines, because a filled one ends the loop.
    for (long number = 1; in.next(line, fault); ++number) {
        bool go_on = true;
        try {
            if (fault.empty()) go_on = run_line(number, line);
        } catch (const BadLine &e) {
            // The runner's complaint goes where the reader's does, so both kinds of bad line share
            // the report below. Exceptions other than BadLine are not caught.
            fault = e.what();
        }
        if (!fault.empty()) {
            // Calling an empty std::function would throw, so a caller may pass none. It runs
            // before the message so that whatever it writes out comes first.
            if (before_fault) before_fault();
            std::cerr << "plexo: " << path << ":" << number << ": " << fault << "\n";
            return false;
        }
        // An early stop returns true, just like reaching the end of the script. A caller that has
        // to tell them apart must remember why its runner returned false.
        if (!go_on) break;
    }
    return true;
}

}  // namespace plexo_app
