// The demo scripts print the same transcripts from the Windows program under
// Wine as from the native program: one host, one behaviour, two platforms.
#ifndef _WIN32

#include "windows/windows_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string environment(const char *name, const char *otherwise)
{
    const char *value = std::getenv(name);
    return value && *value ? value : otherwise;
}

using windows_tree::run_result;

run_result run_in(const fs::path &dir, const std::string &command)
{
    return windows_tree::run_in(dir.string(), command);
}

std::vector<fs::path> demo_scripts()
{
    std::vector<fs::path> scripts;
    fs::path dir = fs::path(environment("PLEXO_SOURCE_DIR", ".")) / "examples";
    if (fs::is_directory(dir))
        for (const auto &entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".plx") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// A fresh working folder per run in the native tree, so that pictures a
// script writes stay apart.
fs::path fresh_dir(const std::string &name)
{
    fs::path dir = fs::path(environment("PLEXO_NATIVE_BUILD_DIR", ".")) / "transcripts" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The files a run left in its folder, by name, each with whether it holds
// anything.
std::vector<std::pair<std::string, bool>> files_written(const fs::path &dir)
{
    std::vector<std::pair<std::string, bool>> files;
    for (const auto &entry : fs::directory_iterator(dir))
        files.emplace_back(entry.path().filename().string(), fs::file_size(entry.path()) > 0);
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Transcripts, DemoScriptsPrintTheSameUnderWineAsNatively)
{
    std::string native = environment("PLEXO_NATIVE_BUILD_DIR", "") + "/bin/plexo";
    std::string windows = windows_tree::build_dir() + "/bin/plexo.exe";
    REQUIRE_WINDOWS_FILE(native);
    REQUIRE_WINDOWS_FILE(windows);
    std::vector<fs::path> scripts = demo_scripts();
    if (scripts.empty()) {
        if (windows_tree::required()) FAIL() << "no examples/*.plx";
        GTEST_SKIP() << "no demo scripts yet";
    }
    std::string wine = environment("WINE", "wine");
    for (const fs::path &script : scripts) {
        SCOPED_TRACE(script.filename().string());
        std::string stem = script.stem().string();
        fs::path native_dir = fresh_dir(stem + "-native");
        fs::path windows_dir = fresh_dir(stem + "-windows");
        run_result expected = run_in(native_dir, "'" + native + "' run '" + script.string() + "'");
        run_result actual =
            run_in(windows_dir, wine + " '" + windows + "' run '" + script.string() + "'");
        ASSERT_FALSE(expected.output.empty()) << "the native run printed nothing";
        EXPECT_EQ(actual.status, expected.status);
        EXPECT_EQ(actual.output, expected.output);
        // The same pictures and files, none of them empty.
        EXPECT_EQ(files_written(windows_dir), files_written(native_dir));
    }
}

// Opening a device name reaches the device: `run nul.plx` once ran an
// empty script with status 0, and `.paint nul.png` "succeeded" writing
// nothing. Both are refused with the reason, as script, picture and patch
// names.
TEST(Transcripts, WindowsDeviceNamesAreRefusedAsScriptsPicturesAndPatches)
{
    std::string windows = windows_tree::build_dir() + "/bin/plexo.exe";
    REQUIRE_WINDOWS_FILE(windows);
    std::string wine = environment("WINE", "wine");
    fs::path dir = fresh_dir("device-names");
    struct {
        const char *script;
        const char *lines;
        const char *message;
    } cases[] = {
        {"nul.plx", nullptr, "plexo: nul.plx: cannot open the script: the file name names a device on Windows\n"},
        {"picture.plx", ".new pitchstaff\n.paint nul.png\n",
         "plexo: picture.plx:2: the file name names a device on Windows\n"},
        {"patch.plx", ".new pitchstaff\n.save CON.json\n",
         "plexo: patch.plx:2: the file name names a device on Windows\n"},
        {"load.plx", ".load aux\n", "plexo: load.plx:1: the file name names a device on Windows\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        if (c.lines) {
            FILE *f = std::fopen((dir / c.script).string().c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(c.lines, f);
            std::fclose(f);
        }
        // standard error joins the output inside the braces
        run_result r = run_in(dir, "{ " + wine + " '" + windows + "' run " + c.script + " 2>&1; }");
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.output, c.message);
    }
}

}  // namespace

#endif
