// What saves killed at each of their steps leave, and how the next save or
// load of the same file clears it: only the target's hidden files of this
// program's naming that no live writer holds.
#include "app_test_support.h"

#include "plexo/app/patch_file.hpp"
#include "plexo/app/platform.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

using app_test::read_file;

// The entries of `dir` beginning with ".", the hidden files a save makes.
std::vector<std::string> hidden_files(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name[0] == '.') names.push_back(name);
    }
    return names;
}

class KilledSaves : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("plexo-killed-saves-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        target_ = dir_ / "song.json";
        ASSERT_EQ(mono_.run(".new pitchstaff"), "");
        ASSERT_EQ(poly_.run(".new pitchstaff @mode 1"), "");
    }
    void TearDown() override {
        plexo_app::platform::use_unnamed_files(true);
        fs::remove_all(dir_);
    }

#ifndef _WIN32
    // A save of `session`'s patch in a child that is killed at `step` (or
    // ends the save, when it has fewer steps); true when the kill came.
    bool save_killed_at(app_test::recorded_session &session, int step, bool unnamed) {
        pid_t child = fork();
        if (child == 0) {
            plexo_app::platform::use_unnamed_files(unnamed);
            plexo_app::platform::kill_at_save_step(step);
            std::string reason = session.run(".save " + target_.string());
            _exit(reason.empty() ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) {
            ADD_FAILURE() << "no child to kill";
            return false;
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return false;
    }
#endif

    // The patch text a save of the session writes.
    std::string saved_text(app_test::recorded_session &session) {
        fs::path file = dir_ / "reference.json";
        EXPECT_EQ(session.run(".save " + file.string()), "");
        std::string text = read_file(file);
        fs::remove(file);
        return text;
    }

    fs::path dir_, target_;
    app_test::recorded_session mono_, poly_;
};

#ifdef _WIN32

// A live save opens its new file for itself alone, so that what can be
// deleted of the target's hidden names is what killed saves left; another
// file's, a folder and the earlier plx....tmp of no file stay.
TEST_F(KilledSaves, AreClearedUnlessASaveHoldsThemOnWindows) {
    const std::vector<std::string> others = {".other.json.plexo-abc123", "plxabcdef12.tmp",
                                             ".song.json.plexo-abc12", ".plexo-abc123"};
    for (const std::string &name : others) std::ofstream(dir_ / name) << "x";
    fs::create_directory(dir_ / ".song.json.plexo-dir123");
    const fs::path held = dir_ / ".song.json.plexo-held12";
    const fs::path left = dir_ / ".song.json.plexo-left12";
    std::ofstream(left) << "a killed save";
    HANDLE writer = CreateFileW(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_EQ(mono_.run(".save " + target_.string()), "");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::is_directory(dir_ / ".song.json.plexo-dir123"));
    for (const std::string &name : others) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    CloseHandle(writer);
    ASSERT_EQ(mono_.run(".load " + target_.string()), "");
    EXPECT_FALSE(fs::exists(held));
    EXPECT_EQ(read_file(target_).rfind("{", 0), 0u);
    std::vector<std::string> kept = {".other.json.plexo-abc123", ".plexo-abc123",
                                     ".song.json.plexo-abc12", ".song.json.plexo-dir123"};
    std::vector<std::string> hidden = hidden_files(dir_);
    std::sort(hidden.begin(), hidden.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(hidden, kept);
}

#else

bool makes_unnamed_files(const fs::path &dir) {
    int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) return false;
    close(probe);
    return true;
}

// Sixty kills, going round every step of a save with and without unnamed
// files: after each the file is the earlier patch or the new one, whole;
// a kill leaves at most the one hidden file of its own save, as each save
// first removes what the killed ones before it left; and one clean save
// leaves none.
TEST_F(KilledSaves, AtEveryStepLeaveAWholePatchAndTheNextSaveNoHiddenFile) {
    const std::string mono = saved_text(mono_), poly = saved_text(poly_);
    ASSERT_NE(mono, poly);
    std::vector<bool> modes = {false};
    if (makes_unnamed_files(dir_)) modes.push_back(true);
    for (bool unnamed : modes) {
        SCOPED_TRACE(unnamed ? "unnamed new files" : "named new files");
        ASSERT_EQ(mono_.run(".save " + target_.string()), "");
        int kills = 0, leaving = 0, steps = 0;
        for (int round = 0; kills < 60; ++round) {
            const int step = round % 10 + 1;
            app_test::recorded_session &session = round % 2 ? mono_ : poly_;
            const std::string before = read_file(target_);
            const bool killed = save_killed_at(session, step, unnamed);
            kills += killed;
            if (killed) steps = std::max(steps, step);
            const std::string after = read_file(target_);
            EXPECT_TRUE(after == before || after == saved_text(session)) << "step " << step;
            const std::vector<std::string> left = hidden_files(dir_);
            EXPECT_LE(left.size(), 1u) << "step " << step;
            for (const std::string &name : left) {
                EXPECT_EQ(name.rfind(".song.json.plexo-", 0), 0u) << name;
                EXPECT_EQ(name.size(), std::string(".song.json.plexo-XXXXXX").size()) << name;
            }
            leaving += !left.empty();
        }
        EXPECT_GE(steps, 8) << "every step of a save is reached by a kill";
        EXPECT_GT(leaving, 0) << "some kills leave a hidden file to clear";
        ASSERT_EQ(mono_.run(".save " + target_.string()), "");
        EXPECT_TRUE(hidden_files(dir_).empty());
        EXPECT_EQ(read_file(target_), mono);
    }
}

// A load of the file clears what killed saves of it left, as a save does.
TEST_F(KilledSaves, AreClearedByTheNextLoad) {
    ASSERT_EQ(mono_.run(".save " + target_.string()), "");
    // killed with its hidden name made: after the link, before the rename
    ASSERT_TRUE(save_killed_at(poly_, 5, false));
    ASSERT_EQ(hidden_files(dir_).size(), 1u);
    ASSERT_EQ(mono_.run(".load " + target_.string()), "");
    EXPECT_TRUE(hidden_files(dir_).empty());
}

// Only the target's own hidden names of this program's form, regular
// files of one link that no writer holds, are taken; a writer's lock keeps
// its file until the writer lets it go.
TEST_F(KilledSaves, LeaveWhatIsNotTheirsOrIsHeld) {
    const std::vector<std::string> others = {
        ".other.json.plexo-abc123",  // another target's
        ".plexo-abc123",             // an earlier form, of no target
        ".song.json.plexo-abc12",    // five letters
        ".song.json.plexo-abc1234",  // seven
        ".song.json.plexo-abc-12",   // not a letter or digit
        "song.json.plexo-abc123",    // not hidden
        ".song.json.plexo-dir123",   // a folder
        ".song.json.plexo-lnk123",   // a link
        ".song.json.plexo-two123",   // a file of two links
    };
    for (const std::string &name : others) {
        if (name.find("dir") != std::string::npos)
            fs::create_directory(dir_ / name);
        else if (name.find("lnk") != std::string::npos)
            fs::create_symlink(dir_ / "linked", dir_ / name);
        else
            std::ofstream(dir_ / name) << "x";
    }
    std::ofstream(dir_ / "linked") << "x";
    fs::create_hard_link(dir_ / ".song.json.plexo-two123", dir_ / "second-link");
    const fs::path held = dir_ / ".song.json.plexo-held12";
    const fs::path left = dir_ / ".song.json.plexo-left12";
    std::ofstream(held) << "a live save";
    std::ofstream(left) << "a killed save";
    int writer = open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);

    ASSERT_EQ(mono_.run(".save " + target_.string()), "");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held));
    for (const std::string &name : others)
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir_ / name))) << name;

    close(writer);
    ASSERT_EQ(mono_.run(".save " + target_.string()), "");
    EXPECT_FALSE(fs::exists(held));
}

// Writers saving the same file at once never take each other's new file
// for a killed save's: every save of each succeeds, with and without
// unnamed files.
TEST_F(KilledSaves, AreNeverTakenFromALiveWriter) {
    for (bool unnamed : {false, true}) {
        SCOPED_TRACE(unnamed ? "unnamed new files" : "named new files");
        std::vector<pid_t> writers;
        for (app_test::recorded_session *session : {&mono_, &poly_, &mono_}) {
            pid_t child = fork();
            if (child == 0) {
                plexo_app::platform::use_unnamed_files(unnamed);
                for (int i = 0; i < 150; ++i)
                    if (!session->run(".save " + target_.string()).empty()) _exit(1);
                _exit(0);
            }
            ASSERT_GT(child, 0);
            writers.push_back(child);
        }
        for (pid_t writer : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_TRUE(hidden_files(dir_).empty());
    }
}

// A target reached through a link is cleared in its own folder, under its
// own name, where its saves make their files.
TEST_F(KilledSaves, AreClearedBesideTheTargetALinkReaches) {
    fs::create_directory(dir_ / "real");
    const fs::path real = dir_ / "real" / "kept.json";
    std::ofstream(real) << "{}";
    fs::create_symlink(real, target_);
    const fs::path litter = dir_ / "real" / ".kept.json.plexo-Abc123";
    std::ofstream(litter) << "a killed save";
    ASSERT_EQ(mono_.run(".save " + target_.string()), "");
    EXPECT_FALSE(fs::exists(litter));
    EXPECT_EQ(fs::symlink_status(target_).type(), fs::file_type::symlink);
}

#endif

}  // namespace
