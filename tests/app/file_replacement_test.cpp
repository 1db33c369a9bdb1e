// What `.save` and `.paint` may replace: a regular file or a missing one,
// through symbolic links, keeping the file's mode; anything else is refused
// with a reason and left as it was. The same table runs for both commands,
// which share the one rule.
#include "app_test_support.h"

#include "plexo/app/platform.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;

using app_test::read_file;

// Every entry under `dir`, with its type, so that a refused write can be
// shown to have touched nothing and a done one to have left nothing behind.
// Links are not followed: some of them go round in a loop.
void list_into(const fs::path &dir, const std::string &prefix, std::set<std::string> &entries) {
    for (const auto &e : fs::directory_iterator(dir)) {
        fs::file_type type = fs::symlink_status(e.path()).type();
        std::string name = prefix + e.path().filename().string();
        entries.insert(name + " " + std::to_string(static_cast<int>(type)));
        if (type == fs::file_type::directory) list_into(e.path(), name + "/", entries);
    }
}

std::set<std::string> listing(const fs::path &dir) {
    std::set<std::string> entries;
    list_into(dir, "", entries);
    return entries;
}

class FileReplacement : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("plexo-files-test-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "other");
        ASSERT_EQ(patch_.run(".new pitchstaff"), "");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `.save` or `.paint` of the one box to `name`; the reason, or "".
    std::string write(const std::string &command, const fs::path &name) {
        return patch_.run(command + " " + name.string());
    }

    // Whether this build paints PNG pictures at all.
    bool paints() {
        std::string reason = write(".paint", dir_ / "probe.png");
        fs::remove(dir_ / "probe.png");
        return reason.find("this build") == std::string::npos;
    }

    // The commands this build can write with: `.save`, and `.paint` where
    // it paints.
    std::vector<std::string> commands() {
        std::vector<std::string> writing = {".save"};
        if (paints()) writing.push_back(".paint");
        return writing;
    }

    fs::path dir_;
    app_test::recorded_session patch_;
};

// A path as the UTF-8 text that scripts name files in.
std::string utf8(const fs::path &p) {
    std::u8string text = p.u8string();
    return {text.begin(), text.end()};
}

// Runs in `dir` and goes back to where it was.
struct InFolder {
    explicit InFolder(const fs::path &dir) : before(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before); }
    fs::path before;
};

// What a written file begins with.
std::string head_of(const std::string &command) { return command == ".save" ? "{" : "\x89PNG"; }

TEST_F(FileReplacement, AMissingOrRegularFileIsWrittenAndNothingIsLeftBeside) {
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        fs::path target = dir_ / "target.png";
        fs::remove(target);
        // an old temporary name taken by a folder with a file in it
        fs::create_directories(dir_ / "target.png.partial");
        std::ofstream(dir_ / "target.png.partial" / "keep") << "keep";
        std::set<std::string> before = listing(dir_);
        ASSERT_EQ(write(command, target), "");
        EXPECT_EQ(read_file(target).rfind(head_of(command), 0), 0u);
        std::set<std::string> after = listing(dir_);
        after.erase("target.png " + std::to_string(static_cast<int>(fs::file_type::regular)));
        EXPECT_EQ(after, before);
        // written again over the file it made
        ASSERT_EQ(write(command, target), "");
        EXPECT_EQ(read_file(target).rfind(head_of(command), 0), 0u);
    }
}

// Names relative to the folder plexo runs in, written twice: on Windows the
// second save of "a.json" once failed ("Directory name invalid"), as the
// replacement was given a name without its folder.
TEST_F(FileReplacement, ARelativeNameIsReplacedAgainAndAgain) {
    InFolder here(dir_);
    fs::create_directories("sub");
    bool can_paint = paints();
    for (const char *name : {"a.json", "sub/a.json", "a.png", "sub/a.png"}) {
        std::string command = std::string(name).find(".png") != std::string::npos ? ".paint" : ".save";
        if (command == ".paint" && !can_paint) continue;
        for (int time = 1; time <= 3; ++time)
            EXPECT_EQ(write(command, name), "") << command << " " << name << " time " << time;
        EXPECT_EQ(read_file(name).rfind(head_of(command), 0), 0u) << name;
    }
}

// Names are UTF-8 text: a name or folder that is not ASCII once came out
// garbled on Windows and could not be loaded back.
TEST_F(FileReplacement, ANameThatIsNotAsciiIsWrittenAndReadByThatName) {
    fs::path folder = dir_ / fs::path(u8"dossier-\u00e9");
    fs::create_directories(folder);
    fs::path patch = folder / fs::path(u8"caf\u00e9 \u266a.json");
    ASSERT_EQ(patch_.run(".save \"" + utf8(patch) + "\""), "");
    ASSERT_EQ(patch_.run(".save \"" + utf8(patch) + "\""), "") << "saved again";
    EXPECT_EQ(read_file(patch).rfind("{", 0), 0u);
    EXPECT_EQ(patch_.run(".load \"" + utf8(patch) + "\""), "");
    if (paints()) {
        fs::path picture = folder / fs::path(u8"\u00e9t\u00e9.png");
        ASSERT_EQ(patch_.run(".paint " + utf8(picture)), "");
        EXPECT_EQ(read_file(picture).rfind("\x89PNG", 0), 0u);
    }
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(folder)) names.insert(utf8(e.path().filename()));
    std::set<std::string> expected = {utf8(patch.filename())};
    if (paints()) expected.insert(utf8(fs::path(u8"\u00e9t\u00e9.png")));
    EXPECT_EQ(names, expected);
}

#ifndef _WIN32

TEST_F(FileReplacement, AFileKeepsItsModeAndANewOneTakesTheDefault) {
    mode_t mask = umask(0);
    umask(mask);
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        fs::path kept = dir_ / "kept.png";
        std::ofstream(kept) << "earlier";
        ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
        ASSERT_EQ(write(command, kept), "");
        struct stat st {};
        ASSERT_EQ(stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_NE(read_file(kept), "earlier");

        fs::path made = dir_ / "made.png";
        fs::remove(made);
        ASSERT_EQ(write(command, made), "");
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    }
}

// A link is followed: the target is replaced in its own folder and the link
// still points at it; a link to a missing file makes that file.
TEST_F(FileReplacement, ASymbolicLinkIsFollowedToItsTarget) {
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        fs::path real = dir_ / "other" / "real.png";
        std::ofstream(real) << "earlier";
        fs::path link = dir_ / "link.png";
        fs::remove(link);
        fs::create_symlink("other/real.png", link);
        std::set<std::string> before = listing(dir_);
        ASSERT_EQ(write(command, link), "");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), "other/real.png");
        EXPECT_EQ(read_file(real).rfind(head_of(command), 0), 0u);
        EXPECT_EQ(listing(dir_), before);

        fs::path dangling = dir_ / "dangling.png";
        fs::remove(dangling);
        fs::remove(dir_ / "other" / "new.png");
        fs::create_symlink("other/new.png", dangling);
        ASSERT_EQ(write(command, dangling), "");
        EXPECT_TRUE(fs::is_symlink(dangling));
        EXPECT_EQ(read_file(dir_ / "other" / "new.png").rfind(head_of(command), 0), 0u);
    }
}

struct refused_target {
    const char *name;
    void (*make)(const fs::path &);
    fs::file_type type;  // what the name must still be
    const char *reason;
};

// Everything but a regular file (or a missing one) is refused, and stays
// what it was: a save over a FIFO or a device once "succeeded" and put a
// regular file in its place.
TEST_F(FileReplacement, WhatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    std::vector<refused_target> cases = {
        {"fifo", [](const fs::path &p) { mkfifo(p.c_str(), 0644); }, fs::file_type::fifo,
         "it is a FIFO"},
        {"folder", [](const fs::path &p) { fs::create_directory(p); }, fs::file_type::directory,
         "it is a folder"},
        {"loop",
         [](const fs::path &p) {
             fs::create_symlink(p.filename().string() + ".b", p);
             fs::create_symlink(p.filename(), p.string() + ".b");
         },
         fs::file_type::symlink, "Too many levels of symbolic links"},
        {"link_to_folder",
         [](const fs::path &p) {
             fs::create_directory(p.string() + ".d");
             fs::create_symlink(p.filename().string() + ".d", p);
         },
         fs::file_type::symlink, "it is a folder"},
    };
    // a copy of /dev/full: a device that takes no bytes
    if (geteuid() == 0)
        cases.push_back({"device",
                         [](const fs::path &p) { mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)); },
                         fs::file_type::character, "it is a device"});
    const std::vector<std::string> writing = commands();
    for (const refused_target &c : cases) {
        fs::path target = dir_ / (std::string(c.name) + ".png");
        c.make(target);
        ASSERT_EQ(fs::symlink_status(target).type(), c.type) << c.name;
        for (const std::string &command : writing) {
            SCOPED_TRACE(std::string(c.name) + " " + command);
            std::set<std::string> before = listing(dir_);
            std::string reason = write(command, target);
            EXPECT_NE(reason.find(target.string()), std::string::npos) << reason;
            EXPECT_NE(reason.find(std::string("cannot write ")), std::string::npos) << reason;
            EXPECT_EQ(reason.substr(reason.size() - std::string(c.reason).size()), c.reason)
                << reason;
            EXPECT_EQ(fs::symlink_status(target).type(), c.type);
            EXPECT_EQ(listing(dir_), before);
        }
    }
}

// A program killed while it writes a save leaves the earlier file and
// nothing beside it: a hidden ".NAME.plexo-XXXXXX" once stayed behind after
// most kills. The kill comes from the file size limit, at the first write.
TEST_F(FileReplacement, AProgramKilledDuringASaveLeavesNothingBeside) {
    int probe = open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system makes no unnamed files";
    close(probe);
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        fs::path target = dir_ / "killed.png";
        std::ofstream(target) << "earlier";
        std::set<std::string> before = listing(dir_);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit small{16, 16};
            setrlimit(RLIMIT_FSIZE, &small);
            write(command, target);
            _exit(0);  // not killed: the parent says so
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        EXPECT_EQ(read_file(target), "earlier");
        EXPECT_EQ(listing(dir_), before);
    }
}

// A file its owner may not write is refused, though its folder would allow
// the replacement (root may write anything, so the case is for others).
TEST_F(FileReplacement, AFileThatMayNotBeWrittenIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    fs::path locked = dir_ / "locked.json";
    std::ofstream(locked) << "earlier";
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(write(".save", locked), locked.string() + ": cannot write the file: Permission denied");
    EXPECT_EQ(read_file(locked), "earlier");
}

#endif

// A zero byte ends the name the system sees: "victim<NUL>.png" passed the
// picture-kind check and overwrote "victim". Every command that names a
// file refuses it.
TEST_F(FileReplacement, ANameHoldingAZeroByteIsRefusedWhereverItNamesAFile) {
    fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "keep";
    std::string name = victim.string() + std::string(1, '\0');
    for (const std::string &line :
         {".paint " + name + ".png", ".save " + name + "x", ".load " + name + "x"}) {
        EXPECT_EQ(patch_.run(line), "the file name holds a zero byte");
        EXPECT_EQ(read_file(victim), "keep");
    }
}

// A name with blanks is given in double quotes; it once split into two
// words and the line was refused.
TEST_F(FileReplacement, AQuotedFileNameMayHoldBlanksAndQuotes) {
    std::string folder = (dir_ / "my patches").string();
    fs::create_directories(folder);
#ifdef _WIN32
    // a quote is no part of a file name there
    std::string name = "a b.json", escaped = name;
#else
    std::string name = "a \"b\" \\.json", escaped = "a \\\"b\\\" \\\\.json";
#endif
    std::string quoted = "\"" + folder + "/" + escaped + "\"";
    ASSERT_EQ(patch_.run(".save " + quoted), "");
    EXPECT_EQ(read_file(fs::path(folder) / name).rfind("{", 0), 0u);
    EXPECT_EQ(patch_.run(".load\t" + quoted + " \r"), "");
    if (paints()) {
        ASSERT_EQ(patch_.run(".paint \"" + folder + "/a picture.png\""), "");
        EXPECT_EQ(read_file(fs::path(folder) / "a picture.png").rfind("\x89PNG", 0), 0u);
    }
    struct {
        std::string line;
        std::string reason;
    } cases[] = {
        {".save \"" + folder + "/open.json", "the quoted file name has no closing quote"},
        {".save \"a.json\" b", "too many arguments (usage: .save FILE)"},
        {".load \"\"", "the file name is empty"},
    };
    for (const auto &c : cases) EXPECT_EQ(patch_.run(c.line), c.reason) << c.line;
}

TEST(WindowsDeviceNames, AreToldInAnyCaseWithOrWithoutAnExtension) {
    for (const char *device : {"nul", "NUL.png", "con", "Con.svg", "aux.json", "prn", "com1",
                               "COM9.png", "lpt1", "lpt9.txt.png", "nul .png", "c:\\x\\nul.png",
                               "dir/aux", "conin$", "CONOUT$.png", "nul:", "COM\xc2\xb9",
                               "lpt\xc2\xb2.png", "Com\xc2\xb3.json", "com0", "LPT0.json",
                               "lpt0 .png"})
        EXPECT_TRUE(plexo_app::platform::is_windows_device_name(device)) << device;
    for (const char *plain : {"null.png", "nul_.png", "com00", "com10", "lpt", "console.png",
                              "auxiliary", "x.nul", "nul/x.png", "cons", "",
                              "com\xe2\x81\xb4", "com\xc2\xb9x"})
        EXPECT_FALSE(plexo_app::platform::is_windows_device_name(plain)) << plain;
}

TEST(WindowsTrailingDotsAndSpaces, AreToldInTheLastPartOnly) {
    for (const char *name : {"a.json.", "b.json ", "c.json. . .", "dir/d.png.", "dir\\e. ",
                             "...", "f "})
        EXPECT_TRUE(plexo_app::platform::ends_in_a_dot_or_a_space(name)) << '"' << name << '"';
    for (const char *name : {"a.json", ".", "..", "dir/..", "a./b.json", "a /b.json", ".hidden",
                             "c:\\x\\..", "", "dir/"})
        EXPECT_FALSE(plexo_app::platform::ends_in_a_dot_or_a_space(name)) << '"' << name << '"';
}

// Windows drops a last dot or space: a save to "a.json." overwrote a.json.
// Such a name is refused there, as picture, patch and script, and the file
// it would have named is left as it was; elsewhere it is a name of its own.
TEST_F(FileReplacement, ANameEndingInADotOrASpaceIsRefusedOnWindows) {
    const std::string fault =
        "the file name ends in a dot or a space, which Windows drops: it would name another file";
    const fs::path kept = dir_ / "a.json";
    std::ofstream(kept) << "earlier";
    for (const std::string &name : {std::string("a.json."), std::string("a.json "),
                                    std::string("a.json. . ."), std::string("a.json .")}) {
        SCOPED_TRACE(name);
        const std::string quoted = "\"" + utf8(dir_ / name) + "\"";
        for (const std::string &command : {std::string(".save "), std::string(".load ")}) {
#ifdef _WIN32
            EXPECT_EQ(patch_.run(command + quoted), fault) << command;
#else
            if (command == ".save ") {
                EXPECT_EQ(patch_.run(command + quoted), "");
            }
#endif
        }
#ifdef _WIN32
        EXPECT_EQ(patch_.run(".paint \"" + utf8(dir_ / name) + ".png.\""), fault);
        EXPECT_NE(plexo_app::platform::file_name_fault(utf8(dir_ / name)), "");
#endif
        EXPECT_EQ(read_file(kept), "earlier");
    }
    EXPECT_EQ(plexo_app::platform::file_name_fault(utf8(dir_ / "a.json")), "");
}

#ifdef _WIN32

// The replaced file's attributes stay, as its mode does elsewhere.
TEST_F(FileReplacement, AFileKeepsItsAttributes) {
    for (const std::string &command : commands()) {
        SCOPED_TRACE(command);
        fs::path kept = dir_ / "kept.png";
        std::ofstream(kept) << "earlier";
        ASSERT_TRUE(SetFileAttributesA(kept.string().c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_EQ(write(command, kept), "");
        EXPECT_NE(read_file(kept), "earlier");
        EXPECT_TRUE(GetFileAttributesA(kept.string().c_str()) & FILE_ATTRIBUTE_HIDDEN);
    }
}

// Opening a device name reaches the device: a picture "written" to nul was
// nothing at all, and a script read from it was empty.
TEST_F(FileReplacement, WindowsDeviceNamesAreRefusedAsPicturesAndPatches) {
    for (const std::string &line : {std::string(".paint nul.png"), std::string(".paint COM1.svg"),
                                    std::string(".save con"), std::string(".load aux.json"),
                                    ".paint " + (dir_ / "lpt9.png").string(),
                                    std::string(".save COM0.json"), std::string(".paint lpt0.png")})
        EXPECT_EQ(patch_.run(line), "the file name names a device on Windows") << line;
    EXPECT_EQ(patch_.run(".save COM\xc2\xb9.json"), "the file name names a device on Windows");
}

// A colon past the drive's names a stream of a file ("a.json:hidden"), a
// place no one would find the patch again.
TEST_F(FileReplacement, AColonIsRefusedOnWindowsButTheDrivesOwn) {
    for (const std::string &line :
         {std::string(".save a.json:hidden"), std::string(".paint ab:c.png"),
          std::string(".load c:\\a:b.json")})
        EXPECT_EQ(patch_.run(line),
                  "the file name holds a colon, which names a stream of a file on Windows")
            << line;
    EXPECT_EQ(patch_.run(".save " + utf8(fs::absolute(dir_ / "drive.json"))), "");
}

// A symbolic link is followed to its target, as elsewhere, where the
// system lets the test make one.
TEST_F(FileReplacement, ASymbolicLinkIsFollowedToItsTargetOnWindows) {
    fs::path real = dir_ / "other" / "real.json";
    std::ofstream(real) << "earlier";
    fs::path link = dir_ / "link.json";
    // the C++ library makes no links here; the system does, where it lets
    // a user without privileges
    if (!CreateSymbolicLinkW(link.c_str(), real.c_str(), 0x2 /* ALLOW_UNPRIVILEGED_CREATE */))
        GTEST_SKIP() << "no symbolic link made: error " << GetLastError();
    // Wine makes the link and then cannot open or even describe it
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "this system cannot read back the link it made";
    ASSERT_EQ(patch_.run(".save " + utf8(link)), "");
    EXPECT_EQ(read_file(real).rfind("{", 0), 0u);
    DWORD attributes = GetFileAttributesW(link.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        << "the link stays a link";
}

#endif

}  // namespace
