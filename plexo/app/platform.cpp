// platform.cpp: the program's system calls: the file rules of platform.hpp
// and where the program lives. Linux makes the new file of a replacement
// unnamed (O_TMPFILE) where it can, other POSIX systems under a hidden name
// of the target's, held locked, and both keep the replaced file's mode and
// owner; Windows makes it under the same name with CREATE_NEW, for itself
// alone, and moves it with ReplaceFile or MoveFileEx.
#include "plexo/app/platform.hpp"
#include "plexo/runtime/utf8_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#else
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plexo_app::platform {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void refuse(const std::string &why) { throw FileError(why); }

// As many links as the system itself follows before it gives up.
constexpr int max_links = 40;

constexpr std::size_t chunk_bytes = 1 << 16;

// The steps of a replacement still to go before the one that kills the
// program (0: none), and whether new files may be unnamed; both for tests.
int steps_before_kill = 0;
bool unnamed_files_allowed = true;

// One step of a replacement done: the place where a test's kill lands.
void step_done() {
    if (steps_before_kill <= 0 || --steps_before_kill > 0) return;
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 137);
#else
    std::raise(SIGKILL);
#endif
}

void check_name(const std::string &name) {
    std::string fault = file_name_fault(name);
    if (!fault.empty()) refuse(fault);
}

// What a file that is not a regular one is, for a message.
const char *kind_of(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory: return "a folder";
        case fs::file_type::character:
        case fs::file_type::block: return "a device";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::socket: return "a socket";
        default: return "not a regular file";
    }
}

// The file a name ends at once its symbolic links are followed, and what it
// is; a missing file is not found, a folder on the way that cannot be
// searched is a fault.
struct Resolved {
    fs::path path;
    fs::file_status status;
};

#ifdef _WIN32

std::string windows_reason(DWORD code) {
    wchar_t text[512] = L"";
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, 512, nullptr);
    std::string reason = plexo::names::utf8(std::wstring_view(text, n));
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

// The C library's standard folders do not know the links of Windows: a
// name that is a reparse point (a symbolic link) is opened, which follows
// it, and the system names the file it reached. A link whose target is
// missing is refused, as the system gives no name to make.
Resolved follow_links(const std::string &name) {
    fs::path p = plexo::names::path_of(name);
    DWORD attributes = GetFileAttributesW(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            refuse("it is a link whose target cannot be reached: " +
                   windows_reason(GetLastError()));
        std::wstring final_name(32768, L'\0');
        DWORD n = GetFinalPathNameByHandleW(h, final_name.data(),
                                            static_cast<DWORD>(final_name.size()), 0);
        DWORD error = GetLastError();
        CloseHandle(h);
        if (n == 0 || n >= final_name.size()) refuse(windows_reason(error));
        final_name.resize(n);
        p = final_name;
    }
    std::error_code error;
    fs::file_status s = fs::status(p, error);
    if (error && s.type() != fs::file_type::not_found) refuse(error.message());
    return {p, s};
}

#else

Resolved follow_links(const std::string &name) {
    fs::path p = name;
    for (int hops = 0;; ++hops) {
        std::error_code error;
        fs::file_status s = fs::symlink_status(p, error);
        if (error && s.type() != fs::file_type::not_found) refuse(error.message());
        if (s.type() != fs::file_type::symlink) return {p, s};
        if (hops == max_links) refuse(system_reason(ELOOP));
        fs::path to = fs::read_symlink(p, error);
        if (error) refuse(error.message());
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
}

#endif

// The hidden names a replacement of a target gives its new file: a point,
// the target's name, ".plexo-" and six letters or digits, so that the
// files a killed save leaves can be told as this program's and as the
// target's (a name too long for that is cut, at a character's start). The
// same on every system.
constexpr std::size_t hidden_suffix_letters = 6;
constexpr std::size_t longest_named_part = 200;

std::string hidden_prefix(const fs::path &target) {
    std::string name = plexo::names::utf8_of(target.filename());
    if (name.size() > longest_named_part) {
        std::size_t cut = longest_named_part;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
        name.resize(cut);
    }
    return "." + name + ".plexo-";
}

bool is_hidden_name(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + hidden_suffix_letters || entry.rfind(prefix, 0) != 0)
        return false;
    for (char c : entry.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

constexpr char name_letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

#ifdef _WIN32

// A hidden name for the new file of `target` that no file is likely to
// have; CREATE_NEW still refuses one that is taken.
fs::path fresh_name(const fs::path &folder, const fs::path &target) {
    static std::mt19937_64 random{std::random_device{}() ^ GetCurrentProcessId()};
    std::string name = hidden_prefix(target);
    for (std::size_t i = 0; i < hidden_suffix_letters; ++i)
        name += name_letters[random() % (sizeof name_letters - 1)];
    return folder / plexo::names::path_of(name);
}

// The new file of a save is opened for that save alone (no sharing), so
// that a file of the target's hidden names that can be deleted is no live
// save's: what a killed save left. Folders and links are left as they are.
void remove_unheld_hidden_files(const fs::path &folder, const fs::path &target) {
    const std::string prefix = hidden_prefix(target);
    WIN32_FIND_DATAW found{};
    fs::path pattern = fs::absolute(folder) / plexo::names::path_of(prefix + "*");
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        constexpr DWORD not_a_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (found.dwFileAttributes & not_a_file) continue;
        if (!is_hidden_name(plexo::names::utf8(found.cFileName), prefix)) continue;
        DeleteFileW((fs::absolute(folder) / found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The new file of a replacement, made and written through one handle, and
// removed unless it was moved into place.
class NewFile {
public:
    NewFile(const fs::path &folder, const fs::path &target) {
        fs::path full = fs::absolute(folder);
        for (int tries = 0; tries < 100; ++tries) {
            path_ = fresh_name(full, target);
            handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE) return;
            if (GetLastError() != ERROR_FILE_EXISTS) break;
        }
        DWORD error = GetLastError();
        path_.clear();
        refuse(windows_reason(error));
    }
    ~NewFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // The new file takes the replaced one's attributes (hidden, system,
    // archive), and ReplaceFile its security, as the mode is kept elsewhere.
    void keep_mode_of(const Resolved &r) {
        replaces_ = r.status.type() == fs::file_type::regular;
        if (!replaces_) return;
        DWORD attributes = GetFileAttributesW(r.path.c_str());
        constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & kept)) return;
        FILE_BASIC_INFO info{};
        info.FileAttributes = attributes & kept;
        if (!SetFileInformationByHandle(handle_, FileBasicInfo, &info, sizeof info))
            refuse(windows_reason(GetLastError()));
    }

    void write(const std::string &bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 30));
            DWORD written = 0;
            if (!WriteFile(handle_, bytes.data() + done, n, &written, nullptr))
                refuse(windows_reason(GetLastError()));
            done += written;
        }
    }

    // The bytes reach the disk before the name does. Both names are full
    // paths: ReplaceFile refuses a name without a folder.
    void move_over(const fs::path &target) {
        if (!FlushFileBuffers(handle_)) refuse(windows_reason(GetLastError()));
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        fs::path full = fs::absolute(target);
        bool moved = replaces_ ? ReplaceFileW(full.c_str(), path_.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                               : MoveFileExW(path_.c_str(), full.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!moved) refuse(windows_reason(GetLastError()));
        path_.clear();
    }

private:
    fs::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool replaces_ = false;
};

bool may_write(const Resolved &r, std::string &reason) {
    if ((r.status.permissions() & fs::perms::owner_write) != fs::perms::none) return true;
    reason = "it is read-only";
    return false;
}

#else

// Writes all of `bytes` through the descriptor; "" or the reason.
std::string write_all(int descriptor, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return system_reason(errno);
        done += static_cast<size_t>(n);
    }
    return "";
}

// A hidden name for the new file of `target` that no file is likely to
// have; the system still refuses one that is taken.
std::string fresh_name(const fs::path &folder, const fs::path &target) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(getpid()) << 32};
    std::string name = hidden_prefix(target);
    for (std::size_t i = 0; i < hidden_suffix_letters; ++i)
        name += name_letters[random() % (sizeof name_letters - 1)];
    return (folder / name).string();
}

// The writer of a new file holds it locked from its making to its end, so
// that the removal of what killed saves left (remove_killed_save_files)
// never takes a file a live save still writes. A file system without locks
// refuses both sides alike, and then nothing is removed.
bool hold(int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB) == 0; }

// Removes each file in `folder` of the target's hidden names that no
// writer holds: a regular file, of one link, the saver's own (or any, for
// root), still the file that name gives once it is locked. Nothing here
// fails a save or a load.
void remove_unheld_hidden_files(const fs::path &folder, const fs::path &target) {
    const std::string prefix = hidden_prefix(target);
    DIR *listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return;
    const int at = dirfd(listing);
    const uid_t saver = geteuid();
    while (const dirent *entry = readdir(listing)) {
        if (!is_hidden_name(entry->d_name, prefix)) continue;
        int descriptor =
            openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat held {
        }, named{};
        bool left = fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 &&
                    (held.st_uid == saver || saver == 0) && hold(descriptor) &&
                    fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    named.st_dev == held.st_dev && named.st_ino == held.st_ino;
        if (left) unlinkat(at, entry->d_name, 0);
        close(descriptor);
    }
    closedir(listing);
}

// The new file of a replacement. On Linux it is made without a name
// (O_TMPFILE), so that a program killed before the move leaves nothing, and
// is linked in under a fresh hidden name just before the rename; where the
// file system has no unnamed files, and elsewhere, it is made under such a
// name (O_EXCL) and removed unless it was moved into place. Either way it
// is locked from its making to its end.
class NewFile {
public:
    NewFile(const fs::path &folder, const fs::path &target) : folder_(folder), target_(target) {
#if defined(O_TMPFILE)
        // linking an unnamed file in goes through its /proc entry
        if (unnamed_files_allowed && access("/proc/self/fd", X_OK) == 0) {
            descriptor_ = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (descriptor_ >= 0) {
                hold(descriptor_);
                return;
            }
            // EOPNOTSUPP, EISDIR or EINVAL: this file system has none
        }
#endif
        for (int tries = 0; tries < 100; ++tries) {
            std::string name = fresh_name(folder, target);
            descriptor_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (descriptor_ < 0 && errno == EEXIST) continue;
            if (descriptor_ < 0) refuse(system_reason(errno));
            if (held_by_its_name(name)) {
                path_ = name;
                return;
            }
            // a removal of killed saves' files took it between the making
            // and the lock: that removal unlinks it
            close(descriptor_);
            descriptor_ = -1;
        }
        refuse(system_reason(EEXIST));
    }
    ~NewFile() {
        if (descriptor_ >= 0) close(descriptor_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // The file is made readable by its owner alone; it takes the
    // mode of the one it replaces, or the mode a new file gets. The owner is
    // kept where the system allows it (a save by root of another's file).
    void keep_mode_of(const Resolved &r) {
        mode_t mode = 0;
        if (r.status.type() == fs::file_type::regular) {
            struct stat st {};
            if (stat(r.path.c_str(), &st) != 0) refuse(system_reason(errno));
            if (fchown(descriptor_, st.st_uid, st.st_gid) != 0) {
                // not the owner's to give: the file becomes the saver's
            }
            mode = st.st_mode & 07777;
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        if (fchmod(descriptor_, mode) != 0) refuse(system_reason(errno));
        step_done();
    }

    void write(const std::string &bytes) {
        std::string reason = write_all(descriptor_, bytes);
        if (!reason.empty()) refuse(reason);
        step_done();
    }

    // The bytes reach the disk before the name does, and the name before
    // the save ends, so that a crash leaves the earlier file or the whole
    // new one. An unnamed file becomes a new target by its name at once;
    // over an earlier file it needs a name of its own, which stands from the
    // link to the rename, the two calls made one after the other (its
    // descriptor is closed after: the bytes are on the disk already).
    void move_over(const fs::path &target) {
        if (fsync(descriptor_) != 0) refuse(system_reason(errno));
        step_done();
        if (path_.empty() && link_in(target.string())) {
            step_done();
            finish();
            return;
        }
        step_done();
        if (rename(path_.c_str(), target.c_str()) != 0) refuse(system_reason(errno));
        path_.clear();
        step_done();
        finish();
    }

private:
    // Locks the file just made by `name`, which must still give it: true
    // where the file system has no locks at all, as nothing removes the
    // file then.
    bool held_by_its_name(const std::string &name) {
        if (!hold(descriptor_)) return errno != EWOULDBLOCK;
        struct stat made {
        }, named{};
        return fstat(descriptor_, &made) == 0 && lstat(name.c_str(), &named) == 0 &&
               made.st_dev == named.st_dev && made.st_ino == named.st_ino;
    }

    // Gives the unnamed file the target's name where no file has it (true),
    // else a fresh name in its folder.
    bool link_in(const std::string &target) {
        std::string own = "/proc/self/fd/" + std::to_string(descriptor_);
        if (linkat(AT_FDCWD, own.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) refuse(system_reason(errno));
        for (int tries = 0; tries < 100; ++tries) {
            std::string name = fresh_name(folder_, target_);
            if (linkat(AT_FDCWD, own.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                path_ = name;
                return false;
            }
            if (errno != EEXIST) refuse(system_reason(errno));
        }
        refuse(system_reason(EEXIST));
    }

    void finish() {
        int closed = close(descriptor_);
        descriptor_ = -1;
        if (closed != 0) refuse(system_reason(errno));
        step_done();
        flush_folder();
        step_done();
    }

    // A folder that cannot be flushed (some file systems keep no folders on
    // a disk) has nothing to lose; a failing disk is a fault.
    void flush_folder() {
        int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return;
        int flushed = fsync(folder);
        int error = errno;
        close(folder);
        if (flushed != 0 && error == EIO) refuse(system_reason(error));
    }

    fs::path folder_;
    fs::path target_;
    int descriptor_ = -1;
    std::string path_;  // the file's name, once it has one
};

bool may_write(const Resolved &r, std::string &reason) {
    if (access(r.path.c_str(), W_OK) == 0) return true;
    reason = system_reason(errno);
    return false;
}

#endif

}  // namespace

std::vector<std::string> command_line(int argc, char **argv) {
    std::vector<std::string> arguments;
#ifdef _WIN32
    int n = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide) {
        for (int i = 0; i < n; ++i) arguments.push_back(plexo::names::utf8(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

std::string executable_dir() {
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n == path.size()) return "";
    std::string p = plexo::names::utf8(std::wstring_view(path.data(), n));
    size_t cut = p.find_last_of("\\/");
#else
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string p(path, static_cast<size_t>(n));
    size_t cut = p.rfind('/');
#endif
    return cut == std::string::npos ? "." : p.substr(0, cut);
}

std::string system_reason(int error_number) { return std::strerror(error_number); }

bool is_windows_device_name(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // the system reads "nul.png", "nul .png" and "nul:" as the device too
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string stem;
    for (char c : name) stem += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::array<const char *, 6> devices = {"con", "prn",    "aux",
                                                            "nul", "conin$", "conout$"};
    for (const char *d : devices)
        if (stem == d) return true;
    if (stem.rfind("com", 0) != 0 && stem.rfind("lpt", 0) != 0) return false;
    std::string_view digit = std::string_view(stem).substr(3);
    // the system takes 0 and the superscript digits one to three too
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" ||
           digit == "\xc2\xb2" || digit == "\xc2\xb3";
}

bool ends_in_a_dot_or_a_space(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // "." and ".." are the folders themselves
    if (name.empty() || name == "." || name == "..") return false;
    return name.back() == '.' || name.back() == ' ';
}

std::string file_name_fault(std::string_view name) {
    if (name.empty()) return "the file name is empty";
    if (name.find('\0') != std::string_view::npos) return "the file name holds a zero byte";
#ifdef _WIN32
    if (is_windows_device_name(name)) return "the file name names a device on Windows";
    if (ends_in_a_dot_or_a_space(name))
        return "the file name ends in a dot or a space, which Windows drops: it would name "
               "another file";
    std::wstring wide;
    if (!plexo::names::to_wide(name, wide)) return "the file name is not UTF-8 text";
    // a colon past the drive's names a stream of the file, not a file
    size_t drive =
        name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) ? 2
                                                                                                : 0;
    if (name.rfind("\\\\?\\", 0) == 0 && name.size() >= 6 && name[5] == ':') drive = 6;
    if (name.find(':', drive) != std::string_view::npos)
        return "the file name holds a colon, which names a stream of a file on Windows";
#endif
    return "";
}

void replace_file(const std::string &path, const std::string &bytes) {
    check_name(path);
    Resolved target = follow_links(path);
    fs::file_type type = target.status.type();
    if (type != fs::file_type::regular && type != fs::file_type::not_found)
        refuse(std::string("it is ") + kind_of(type));
    std::string reason;
    if (type == fs::file_type::regular && !may_write(target, reason)) refuse(reason);
    fs::path folder = target.path.parent_path();
    if (folder.empty()) folder = ".";
    remove_unheld_hidden_files(folder, target.path);
    NewFile made(folder, target.path);
    step_done();
    made.keep_mode_of(target);
    made.write(bytes);
    made.move_over(target.path);
}

void remove_killed_save_files(const std::string &path) {
    try {
        check_name(path);
        Resolved target = follow_links(path);
        fs::path folder = target.path.parent_path();
        remove_unheld_hidden_files(folder.empty() ? fs::path(".") : folder, target.path);
    } catch (const std::exception &) {
        // a name that cannot be followed has nothing of its own to remove
    }
}

void kill_at_save_step(int step) { steps_before_kill = step; }

void use_unnamed_files(bool use) { unnamed_files_allowed = use; }

std::string read_regular_file(const std::string &path, std::size_t max_bytes, const char *what) {
    check_name(path);
    std::string not_one = std::string(", not a ") + what;
#ifdef _WIN32
    // a folder cannot be opened at all here, which would hide what it is
    std::error_code ignored;
    if (fs::is_directory(plexo::names::path_of(path), ignored)) refuse("is a folder" + not_one);
    int descriptor = _wopen(plexo::names::wide(path).c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) refuse("cannot open the file: " + system_reason(errno));
    struct _stat64 st {};
    bool regular = _fstat64(descriptor, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
    auto read_some = [&](char *buffer, std::size_t n) {
        return static_cast<long long>(_read(descriptor, buffer, static_cast<unsigned>(n)));
    };
    auto close_it = [&] { _close(descriptor); };
    fs::file_type type = regular ? fs::file_type::regular : fs::file_type::character;
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
    // come.
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) refuse("cannot open the file: " + system_reason(errno));
    struct stat st {};
    if (fstat(descriptor, &st) != 0) {
        int error = errno;
        close(descriptor);
        refuse("cannot read the file: " + system_reason(error));
    }
    fs::file_type type = S_ISREG(st.st_mode) ? fs::file_type::regular
                         : S_ISDIR(st.st_mode) ? fs::file_type::directory
                         : S_ISFIFO(st.st_mode) ? fs::file_type::fifo
                         : S_ISSOCK(st.st_mode) ? fs::file_type::socket
                         : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? fs::file_type::character
                                                                      : fs::file_type::unknown;
    auto read_some = [&](char *buffer, std::size_t n) {
        return static_cast<long long>(read(descriptor, buffer, n));
    };
    auto close_it = [&] { close(descriptor); };
#endif
    if (type != fs::file_type::regular) {
        close_it();
        std::string kind = kind_of(type);
        refuse((kind.rfind("not ", 0) == 0 ? "is " + kind : "is " + kind + not_one));
    }
    std::string text;
    std::vector<char> chunk(chunk_bytes);
    for (;;) {
        long long n = read_some(chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            close_it();
            refuse("cannot read the file: " + system_reason(error));
        }
        if (n == 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(n));
        // a file that grows while it is read is held to the limit too
        if (text.size() > max_bytes) {
            close_it();
            refuse("larger than " + std::to_string(max_bytes) + " bytes");
        }
    }
    close_it();
    return text;
}

ScriptReader::ScriptReader(const std::string &path) : file_(stdin) {
    if (path != "-") {
        check_name(path);
        std::error_code ignored;
        if (fs::is_directory(plexo::names::path_of(path), ignored)) refuse("it is a folder");
#ifdef _WIN32
        file_ = _wfopen(plexo::names::wide(path).c_str(), L"rb");
#else
        file_ = std::fopen(path.c_str(), "rb");
#endif
        if (!file_) refuse(system_reason(errno));
    }
    // A file is read in blocks; a pipe or a terminal line by line, so that
    // each line runs as soon as it arrives.
    struct stat about {};
    blocks_ = fstat(fileno(file_), &about) == 0 && S_ISREG(about.st_mode);
}

ScriptReader::~ScriptReader() {
    if (file_ != stdin) std::fclose(file_);
}

bool ScriptReader::next(std::string &line, std::string &fault) {
    line.clear();
    fault.clear();
    errno = 0;
    if (!blocks_) {
        for (;;) {
            int c = std::getc(file_);
            if (c == '\n') return true;
            if (c == EOF) {
                if (std::ferror(file_)) {
                    fault = "cannot read the script: " + system_reason(errno ? errno : EIO);
                    return true;
                }
                return !line.empty();
            }
            if (line.size() == max_script_line_bytes) {
                fault = "line longer than " + std::to_string(max_script_line_bytes) + " bytes";
                return true;
            }
            line += static_cast<char>(c);
        }
    }
    for (;;) {
        if (start_ == end_) {
            if (buffer_.empty()) buffer_.resize(chunk_bytes);
            start_ = 0;
            end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
            if (end_ == 0) {
                if (std::ferror(file_)) {
                    fault = "cannot read the script: " + system_reason(errno ? errno : EIO);
                    return true;
                }
                return !line.empty();
            }
        }
        const char *from = buffer_.data() + start_;
        const auto *end = static_cast<const char *>(std::memchr(from, '\n', end_ - start_));
        const std::size_t length =
            static_cast<std::size_t>((end ? end : buffer_.data() + end_) - from);
        if (line.size() + length > max_script_line_bytes) {
            fault = "line longer than " + std::to_string(max_script_line_bytes) + " bytes";
            return true;
        }
        line.append(from, length);
        start_ += length;
        if (end) {
            ++start_;  // the line end
            return true;
        }
    }
}

}  // namespace plexo_app::platform
