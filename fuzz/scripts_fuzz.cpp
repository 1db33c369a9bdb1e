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
    static std::FILE *nowhere = std::fopen("/dev/null", "w");
    const t_atom_long live = plexo_sysmem_live_blocks();
    {
        plexo_app::Transcript transcript(nowhere, true);
        plexo_app::Session session(transcript, 1.0);
        std::string_view script(reinterpret_cast<const char *>(data), size);
        try {
            while (!script.empty()) {
                std::size_t end = script.find('\n');
                std::string_view line = script.substr(0, end);
                script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
                if (!names_a_file(line)) session.run_line(line);
            }
        } catch (const plexo_app::BadLine &) {
            // a bad line ends the run, as in `plexo run`
        }
        plexo_sysmem_fail_next(0);
        session.close_patch();
    }
    if (plexo_sysmem_live_blocks() != live) {
        std::fprintf(stderr, "%ld allocator blocks still live after every box was freed\n",
                     static_cast<long>(plexo_sysmem_live_blocks() - live));
        std::abort();
    }
    return 0;
}
