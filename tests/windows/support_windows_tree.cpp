/*
 * Reads the tests' settings from environment variables, opens files and runs commands for them. An
 * unset variable reads as empty text, so callers need only one check. Nothing is cached: each call
 * looks at the environment again. run_in exists only off Windows, as it relies on popen and a
 * POSIX shell.
 */
#include "windows/windows_tree.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace windows_tree {
namespace {

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string build_dir()
{
    std::string dir = environment("PITCHSTAFF_WINDOWS_BUILD_DIR");
#ifdef _WIN32
    if (dir.empty()) dir = environment("PITCHSTAFF_WINDOWS_BUILD_OWN");
#endif
    return dir;
}

bool required() { return !environment("PITCHSTAFF_REQUIRE_WINDOWS").empty(); }

std::vector<uint8_t> source_file(const std::string &relative)
{
    std::string path = environment("PLEXO_SOURCE_DIR") + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string &path) { return std::ifstream(path).good(); }

#ifndef _WIN32
run_result run_in(const std::string &dir, const std::string &command)
{
    // The && keeps the command from running in the wrong folder when cd fails.
    std::string line = "cd '" + dir + "' && " + command + " 2>/dev/null";
    run_result result;
    FILE *pipe = popen(line.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.output.append(buffer.data(), n);
    // This is a wait status, not the bare exit code.
    result.status = pclose(pipe);
    std::erase(result.output, '\r');
    return result;
}
#endif

}  // namespace windows_tree
