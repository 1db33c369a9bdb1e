// main.cpp: the plexo program. `plexo run` plays a script against the
// boxes of the loaded modules and prints the transcript; `plexo describe`
// prints a class's reference page; `plexo serve` serves the patch page.
#include "plexo/app/command_line.hpp"
#include "plexo/app/describe.hpp"
#include "plexo/app/platform.hpp"
#include "plexo/app/script.hpp"
#include "plexo/app/serve.hpp"
#include "plexo/app/session.hpp"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using plexo_app::Options;
using plexo_app::Verb;

int usage(const std::string &complaint) {
    if (!complaint.empty()) std::cerr << "plexo: " << complaint << "\n";
    std::cerr << plexo_app::usage_text;
    return 2;
}

// "# N: LINE" before the events of a line that runs; no event line starts
// with '#', so a reader can tell the two apart.
void echo_line(plexo_app::Transcript &out, long number, std::string_view line) {
    if (plexo_app::classify_line(line) == plexo_app::LineKind::skip) return;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.line("# " + std::to_string(number) + ": " + std::string(line));
}

// Whatever the transcript could not write, the run has not shown: a failed
// write or flush of standard output ends it with status 1.
bool transcript_written(const plexo_app::Transcript &out) {
    int error = std::fflush(stdout) == 0 ? 0 : errno;
    if (out.write_error() != 0) error = out.write_error();
    if (error == 0 && !std::ferror(stdout)) return true;
    std::cerr << "plexo: cannot write the transcript: "
              << plexo_app::platform::system_reason(error ? error : EIO) << "\n";
    return false;
}

// Plays every line; a bad line, or a script that cannot be read, ends the
// run with status 1.
int run_script(const Options &o) {
    auto in = plexo_app::open_script(o.target);
    if (!in) return 1;
    if (!plexo_app::load_modules(plexo_app::module_path(o.modules))) return 1;
    // What the modules keep for their life is not a leak of the boxes.
    t_atom_long module_blocks = plexo_sysmem_live_blocks();
    plexo_app::Transcript out(stdout, o.trace);
    plexo_app::Session patch(out, o.scale);
    auto run_line = [&](long number, std::string_view line) {
        if (o.echo) echo_line(out, number, line);
        patch.run_line(line);
        return out.write_error() == 0;
    };
    if (!plexo_app::play_script(*in, o.target, run_line, [&] { transcript_written(out); }))
        return 1;
    patch.close_patch();
    if (!transcript_written(out)) return 1;
    if (t_atom_long left = plexo_sysmem_live_blocks() - module_blocks; left != 0) {
        std::cerr << "plexo: " << o.target << ": " << left
                  << " allocator blocks still live after every box was freed\n";
        return 1;
    }
    return 0;
}

int describe(const Options &o) {
    if (!plexo_app::load_modules(plexo_app::module_path(o.modules))) return 1;
    t_class *c = plexo_class_find(o.target.c_str());
    if (!c) {
        std::cerr << "plexo: " << plexo_app::unknown_class_reason(o.target) << "\n";
        return 1;
    }
    try {
        std::cout << plexo_app::describe_class(c, o.pictures) << std::flush;
    } catch (const std::exception &e) {
        std::cerr << "plexo: describe " << o.target << ": " << e.what() << "\n";
        return 1;
    }
    if (!std::cout) {
        std::cerr << "plexo: cannot write the reference page\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> arguments = plexo_app::platform::command_line(argc, argv);
    std::vector<char *> utf8_argv;
    for (std::string &a : arguments) utf8_argv.push_back(a.data());
    utf8_argv.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    argv = utf8_argv.data();
    if (argc < 2) return usage("");
    std::string verb = argv[1];
    if (verb == "--version") {
        std::cout << "plexo " PLEXO_VERSION "\n";
        return 0;
    }
    // `plexo help COMMAND` is `plexo COMMAND --help`
    bool help = verb == "--help" || verb == "-h" || verb == "help";
    if (help && argc > 2) verb = argv[2];
    Verb v = Verb::run;
    if (verb == "describe")
        v = Verb::describe;
    else if (verb == "serve")
        v = Verb::serve;
    else if (help && argc == 2) {
        std::cout << plexo_app::help_text;
        return 0;
    } else if (verb != "run")
        return usage("unknown command " + verb);
    if (help) {
        std::cout << plexo_app::help_text_of(v);
        return 0;
    }
    Options o;
    std::string complaint;
    if (!plexo_app::read_options(v, argc, argv, o, complaint)) return usage(complaint);
    if (o.help) {
        std::cout << plexo_app::help_text_of(v);
        return 0;
    }
    switch (v) {
        case Verb::run: return run_script(o);
        case Verb::describe: return describe(o);
        case Verb::serve: return plexo_app::serve_main(o);
    }
    return 1;
}
