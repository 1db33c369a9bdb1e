// make dist: the download a user installs from holds the module as built
// (stripped, still with its one export and its resources), the reference
// page, the license notices and the install note, in one folder.
#ifndef _WIN32

#include "windows/pe_reader.h"
#include "windows/windows_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string read_text(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Dist, TheZipHoldsWhatAUserInstallsFrom)
{
    std::string tree = windows_tree::build_dir();
    REQUIRE_WINDOWS_FILE(tree + "/modules/pitchstaff.dll");
    fs::path out = fs::path(environment("PLEXO_NATIVE_BUILD_DIR")) / "dist_test";
    fs::remove_all(out);
    std::string source = environment("PLEXO_SOURCE_DIR");
    std::string pack = "'" + source + "/tools/dist.sh' '" + tree + "' '" + out.string() + "' >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;

    std::string name = std::string("pitchstaff-") + PITCHSTAFF_VERSION_TEXT + "-win64";
    fs::path zip = out / (name + ".zip");
    ASSERT_TRUE(fs::exists(zip)) << zip;
    fs::path unpacked = out / "unpacked";
    fs::create_directories(unpacked);
    std::string unpack = "cd '" + unpacked.string() + "' && '" CMAKE_COMMAND_PATH "' -E tar xf '" +
                         zip.string() + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0);

    std::vector<std::string> top;
    for (const auto &entry : fs::directory_iterator(unpacked)) top.push_back(entry.path().filename());
    ASSERT_EQ(top, std::vector<std::string>{name});
    fs::path folder = unpacked / name;
    std::vector<std::string> files;
    for (const auto &entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"INSTALL.txt", "LICENSE-glyphs.txt", "LICENSE.txt", "pitchstaff.dll",
                                               "pitchstaff.md"}));

    pe::image module = pe::read_image((folder / "pitchstaff.dll").string());
    EXPECT_EQ(module.export_names, std::vector<std::string>{"ext_main"});
    pe::image built = pe::read_image(tree + "/modules/pitchstaff.dll");
    ASSERT_EQ(module.resources.size(), built.resources.size());
    for (std::size_t i = 0; i < built.resources.size(); ++i)
        EXPECT_EQ(module.resources[i].bytes, built.resources[i].bytes) << i;

    EXPECT_EQ(read_text(folder / "pitchstaff.md"), read_text(source + "/docs/pitchstaff.md"));
    EXPECT_EQ(read_text(folder / "LICENSE-glyphs.txt"),
              read_text(source + "/resources/LICENSE-glyphs.txt"));
    std::string note = read_text(folder / "INSTALL.txt");
    EXPECT_NE(note.find(std::string("Version ") + PITCHSTAFF_VERSION_TEXT + ".\r\n"), std::string::npos)
        << "the install note names the version, with Windows line ends";
    EXPECT_EQ(note.find("@VERSION@"), std::string::npos);
}

}  // namespace

#endif
