// sandbox_scripts_fuzz.cpp: whole scripts, as scripts_fuzz plays them, but
// with the lines that name files (.save, .load, .paint) carried out inside
// a folder of the fuzzer's own. Each name a script gives is mapped onto a
// few names there (a.json, b.json, d/a.json, a.png, b.svg...), so that
// saves, loads and paints meet the files the earlier lines wrote; the
// folder is emptied before each input, and a box too large to paint
// quickly is not painted. After each input every box is
// freed and the allocator's live blocks must be back where they were, and
// the folder may hold only the files the names map to: a save or paint
// that left a file of its own beside them is a finding.
#include "fuzz_support.h"
#include "plexo/app/session.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The sandbox, made once per process. The fuzzer does not move into it:
// libFuzzer reads its inputs by names relative to where it started.
const fs::path &sandbox() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "plexo-sandbox-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::absolute(pattern);
    }();
    return dir;
}

constexpr std::array<const char *, 8> names = {"a.json", "b.json",  "d/a.json", "a.png",
                                               "b.png",  "d/a.png", "a.svg",    "b.svg"};

// The sandbox's name for the file a line names: its kind by the ending the
// script gave, its place by the rest of the name.
std::string sandbox_name(std::string_view command, std::string_view word) {
    size_t sum = 0;
    for (unsigned char c : word) sum = sum * 31 + c;
    bool svg = word.size() >= 4 && word.substr(word.size() - 4) == ".svg";
    size_t first = command == ".paint" ? (svg ? 6 : 3) : 0;
    size_t count = command == ".paint" ? (svg ? 2 : 3) : 3;
    return names[first + sum % count];
}

// The line with its file name replaced by the sandbox's; other lines as
// they are.
std::string in_sandbox(std::string_view line) {
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '.') return std::string(line);
    for (std::string_view command : {".save", ".load", ".paint"}) {
        if (line.substr(first, command.size()) != command) continue;
        std::string_view rest = line.substr(first + command.size());
        if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') return std::string(line);
        return std::string(command) + " \"" + (sandbox() / sandbox_name(command, rest)).string() +
               "\"";
    }
    return std::string(line);
}

// A paint of a box of millions of pixels is slow, not wrong: passed over.
bool too_large_to_paint(t_object *box) {
    if (!box) return false;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_get(box, gensym("patching_rect"), &argc, &argv) != ERR_NONE) return false;
    bool large = argc >= 4 && !(atom_getfloat(&argv[2]) * atom_getfloat(&argv[3]) <= 1e6);
    sysmem_freeptr(argv);
    return large;
}

void empty_sandbox() {
    for (const auto &e : fs::directory_iterator(sandbox())) fs::remove_all(e.path());
    fs::create_directory(sandbox() / "d");
}

// Only the mapped names, and the folder d, may stand in the sandbox.
void check_sandbox() {
    std::set<std::string> allowed(names.begin(), names.end());
    allowed.insert("d");
    for (const auto &e : fs::recursive_directory_iterator(sandbox())) {
        std::string name = fs::relative(e.path(), sandbox()).generic_string();
        if (!allowed.count(name)) {
            std::fprintf(stderr, "the sandbox holds a file no line named: %s\n", name.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    register_module_once();
    for (bool strict : {false, true}) {
        empty_sandbox();
        play_script_input(
            data, size,
            [](plexo_app::Session &session, std::string_view line) {
                std::string mapped = in_sandbox(line);
                if (mapped.rfind(".paint ", 0) == 0 && too_large_to_paint(session.current_box()))
                    return;
                session.run_line(mapped);
            },
            strict);
        check_sandbox();
    }
    return 0;
}
