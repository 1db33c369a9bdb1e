// main.cpp: the plexo program. `plexo run` plays a script against the
// boxes of the loaded modules and prints the transcript; `plexo describe`
// prints a class's reference page; `plexo serve` serves the patch page.
#include "plexo/app/describe.hpp"
#include "plexo/app/platform.hpp"
#include "plexo/app/script.hpp"
#include "plexo/app/serve.hpp"
#include "plexo/app/session.hpp"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *usage_text =
    "usage: plexo run [--trace] [--echo] [--scale F] [--modules DIR] SCRIPT   (SCRIPT may be -)\n"
    "       plexo describe [--pictures DIR] [--modules DIR] CLASS\n"
    "       plexo serve [--port N] [--open] [--modules DIR] [SCRIPT]\n";

struct Options {
    bool help = false;  // --help anywhere: the usage, nothing else
    bool trace = false;
    bool echo = false;  // each script line before what it causes
    double scale = 1.0;
    std::string modules;   // a path list; empty: the default
    std::string pictures;  // where describe paints the examples' pictures
    std::string target;    // the script or the class
};

int usage(const std::string &complaint) {
    if (!complaint.empty()) std::cerr << "plexo: " << complaint << "\n";
    std::cerr << usage_text;
    return 2;
}

// Reads the options of `run` (trace and scale allowed) or `describe`.
bool parse_options(int argc, char **argv, bool for_run, Options &o, std::string &complaint) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        } else if (for_run && a == "--trace") {
            o.trace = true;
        } else if (for_run && a == "--echo") {
            o.echo = true;
        } else if (for_run && a == "--scale" && has_value) {
            char *end = nullptr;
            o.scale = std::strtod(argv[++i], &end);
            // below a tenth a picture shrinks to nothing and the renderer
            // refuses its transform
            if (*end || !(o.scale >= 0.1 && o.scale <= 16)) {
                complaint = std::string("--scale needs a number from 0.1 to 16: ") + argv[i];
                return false;
            }
        } else if (!for_run && a == "--pictures" && has_value) {
            o.pictures = argv[++i];
        } else if (a == "--modules" && has_value) {
            o.modules = argv[++i];
        } else if (o.target.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
            o.target = a;
        } else {
            complaint = "unexpected argument " + a;
            return false;
        }
    }
    if (o.target.empty()) complaint = for_run ? "missing SCRIPT" : "missing CLASS";
    return !o.target.empty();
}

// --modules, else PLEXO_MODULE_PATH, else ../modules beside the program.
std::string module_path(const Options &o) {
    if (!o.modules.empty()) return o.modules;
    if (const char *env = std::getenv("PLEXO_MODULE_PATH"); env && *env) return env;
    return plexo_app::platform::executable_dir() + "/../modules";
}

bool load_modules(const std::string &path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(plexo_app::platform::path_list_separator, start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        char error[512] = "";
        if (!dir.empty() && plexo_module_load_dir(dir.c_str(), error, sizeof error) != ERR_NONE) {
            std::cerr << "plexo: cannot load the modules in " << dir << ": " << error << "\n";
            return false;
        }
        start = end + 1;
    }
    return true;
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
    std::unique_ptr<plexo_app::platform::ScriptReader> in;
    try {
        in = std::make_unique<plexo_app::platform::ScriptReader>(o.target);
    } catch (const plexo_app::platform::FileError &e) {
        std::cerr << "plexo: " << o.target << ": cannot open the script: " << e.what() << "\n";
        return 1;
    }
    if (!load_modules(module_path(o))) return 1;
    // What the modules keep for their life is not a leak of the boxes.
    t_atom_long module_blocks = plexo_sysmem_live_blocks();
    plexo_app::Transcript out(stdout, o.trace);
    plexo_app::Session patch(out, o.scale);
    std::string line;
    std::string fault;
    for (long number = 1; in->next(line, fault); ++number) {
        if (fault.empty() && o.echo) echo_line(out, number, line);
        try {
            if (fault.empty()) patch.run_line(line);
        } catch (const plexo_app::BadLine &e) {
            fault = e.what();
        }
        if (!fault.empty()) {
            transcript_written(out);
            std::cerr << "plexo: " << o.target << ":" << number << ": " << fault << "\n";
            return 1;
        }
        if (out.write_error() != 0) break;
    }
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
    if (!load_modules(module_path(o))) return 1;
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
    if (argc < 2) return usage("");
    std::string verb = argv[1];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::cout << usage_text;
        return 0;
    }
    if (verb == "serve")
        return plexo_app::serve_main(argc, argv, usage_text, [](const std::string &modules) {
            Options o;
            o.modules = modules;
            return load_modules(module_path(o));
        });
    if (verb != "run" && verb != "describe") return usage("unknown command " + verb);
    Options o;
    std::string complaint;
    if (!parse_options(argc, argv, verb == "run", o, complaint)) return usage(complaint);
    if (o.help) {
        std::cout << usage_text;
        return 0;
    }
    return verb == "run" ? run_script(o) : describe(o);
}
