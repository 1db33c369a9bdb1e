// scripts_fuzz.cpp: whole scripts through the program's session, as `plexo
// run` plays them, against the module registered in this process. Lines
// that name files (.save, .load, .paint) are passed over: the fuzzer must
// not write where it likes, and the patch loader has a target of its own.
// After each input every box is freed, and the host allocator's live blocks
// must be back where they were: every input is a leak check.
#include "fuzz_support.h"
#include "plexo/app/session.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool names_a_file(std::string_view line) {
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    line.remove_prefix(first);
    for (std::string_view command : {".save", ".load", ".paint"})
        if (line.substr(0, command.size()) == command) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    register_module_once();
    for (bool strict : {false, true}) {
        play_script_input(
            data, size,
            [](plexo_app::Session &session, std::string_view line) {
                if (!names_a_file(line)) session.run_line(line);
            },
            strict);
    }
    return 0;
}
