// windows_tree.h: where the checks find the built Windows binaries, and the
// project files they are compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windows_tree {

// The Windows build tree: $PITCHSTAFF_WINDOWS_BUILD_DIR (`make test-windows`
// sets it once that tree is built), else, in the Windows tree itself, that
// tree. Empty natively without the variable: the tree may be half built.
std::string build_dir();
// Whether a missing Windows tree is a failure (set by `make test`) rather
// than a reason to skip.
bool required();
// A file of the project sources, read whole.
std::vector<uint8_t> source_file(const std::string &relative);
bool file_exists(const std::string &path);

struct run_result {
    std::string output;
    int status = -1;
};

// Runs a shell command line in `dir`, collecting its standard output (its
// standard error is dropped); line ends are made LF, as a Windows program
// writes CR LF to a pipe.
run_result run_in(const std::string &dir, const std::string &command);

}  // namespace windows_tree

// Skips the test (or fails it, when the tree is required) if `path` is
// missing or no Windows tree is named.
#define REQUIRE_WINDOWS_FILE(path)                                              \
    do {                                                                        \
        if (windows_tree::build_dir().empty()) {                                \
            GTEST_SKIP() << "no Windows tree named (make test-windows)";        \
        }                                                                       \
        if (!windows_tree::file_exists(path)) {                                 \
            if (windows_tree::required()) FAIL() << "missing " << (path);       \
            GTEST_SKIP() << "no Windows build at " << (path) << " (make windows)"; \
        }                                                                       \
    } while (0)
