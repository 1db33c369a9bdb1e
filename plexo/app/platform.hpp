// platform.hpp: where the program meets the system. Every file the
// program reads or replaces goes through here, so that the rules below hold
// for scripts, pictures and patches alike and the system calls stay in one
// place.
#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>
#include <string_view>
#include <vector>

namespace plexo_app::platform {

// Why a file could not be read or replaced. The text names the fault and,
// where the system gave one, its reason; never the file, which the caller
// names.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What separates the folders of a path list (PLEXO_MODULE_PATH).
#ifdef _WIN32
constexpr char path_list_separator = ';';
#else
constexpr char path_list_separator = ':';
#endif

// The program's arguments as UTF-8 text, as every name is here: on Windows
// read again from the system's UTF-16 command line (the C library's argv is
// in the code page, which garbles other names), elsewhere argv itself.
std::vector<std::string> command_line(int argc, char **argv);

// The folder that holds the running program, or "" when it cannot be told.
std::string executable_dir();

// The system's text for an error number.
std::string system_reason(int error_number);

// Whether the last part of `name` is a Windows device name (nul, con, aux,
// prn, com0-com9, lpt0-lpt9 and com or lpt with a superscript digit one to
// three, conin$, conout$), in any case, with or without an extension. Told
// on every platform; refused only on Windows, where opening such a name
// reaches the device.
bool is_windows_device_name(std::string_view name);

// Whether the last part of `name` ends in a dot or a space (but is not "."
// or ".."): Windows drops them, so that "a.json." and "b.json " name the
// files a.json and b.json. Told on every platform; refused only on Windows.
bool ends_in_a_dot_or_a_space(std::string_view name);

// Why `name` cannot be a file's name here, or "" when it can be: an empty
// name, a zero byte (the system would see a shorter name than the one
// checked), and on Windows a device name, a last part ending in a dot or a
// space, a name that is not UTF-8 (every name is UTF-8 text, handed to the
// system in UTF-16) and a colon other than a drive's (it would name a
// stream of a file).
std::string file_name_fault(std::string_view name);

// Replaces the file at `path` whole with `bytes`, or makes it. Only a
// regular file or a missing one is replaced; a symbolic link is followed to
// its target, which is replaced in its own folder; anything else (a folder,
// a device, a FIFO, a file that may not be written) is refused and nothing
// is touched. The bytes go into a new file in the target's folder, written
// through the one descriptor that made it (never reopened by name) and
// locked by it: on Linux an unnamed file (O_TMPFILE) where the file system
// has them, so that a program killed halfway leaves nothing, elsewhere a
// file of a hidden name of the target's (".NAME.plexo-XXXXXX", on Windows
// too). The file
// takes the replaced file's mode (a new one the default mode), reaches the
// disk, and is moved over the target in one step, after which the folder
// is flushed too, so that the new name outlives a power loss; a write
// failing halfway leaves the earlier file whole. What killed saves of the
// target left is removed first (remove_killed_save_files). Throws
// FileError.
void replace_file(const std::string &path, const std::string &bytes);

// Removes the files that saves of `path` (its target, once links are
// followed) left when they were killed: the target's hidden names that no
// live writer holds, regular files (on POSIX systems of one link, locked by
// no one, the saver's own or any for root; on Windows any that can be
// deleted, as a live save shares its file with no one). Never throws; what
// cannot be removed stays.
void remove_killed_save_files(const std::string &path);

// For tests of what a killed save leaves: from now on, the step-th step
// of the replacements that follow on POSIX systems (counted across them, from 1: the file
// made, its mode set, its bytes written, on the disk, linked or named,
// moved over the target, closed, its folder flushed) ends the program at
// once, as a kill does; 0 turns it off.
void kill_at_save_step(int step);

// For tests of file systems without unnamed files: false makes the new
// file of a replacement named from the start, as it is on them.
void use_unnamed_files(bool use);

// Reads a regular file whole, refusing it when it holds more than
// `max_bytes`. A folder, a FIFO or a device is refused without blocking and
// without reading it; `what` names what the file should have been ("patch
// file"). Throws FileError.
std::string read_regular_file(const std::string &path, std::size_t max_bytes, const char *what);

// The longest script line read; a longer one is a bad line rather than a
// line that fills the memory.
constexpr std::size_t max_script_line_bytes = 1 << 20;

// The lines of a script: a regular file or a pipe by name, or standard
// input for "-". A folder, which would open like a file and read as an
// empty script, is refused.
class ScriptReader {
public:
    // Throws FileError when the script cannot be opened.
    explicit ScriptReader(const std::string &path);
    ~ScriptReader();
    ScriptReader(const ScriptReader &) = delete;
    ScriptReader &operator=(const ScriptReader &) = delete;

    // The next line, without its line end; false after the last. A line
    // that cannot be run as read (a read error, a line longer than
    // max_script_line_bytes) comes with the reason in `fault`.
    bool next(std::string &line, std::string &fault);

private:
    std::FILE *file_;
    bool blocks_ = false;       // a regular file: read in blocks into buffer_
    std::vector<char> buffer_;  // what was read and not yet handed out: start_ to end_
    std::size_t start_ = 0, end_ = 0;
};

}  // namespace plexo_app::platform
