// make dist: the download a user installs from is one folder pitchstaff/ in
// the shape of a host package: the module as built (stripped, still with its
// one export and its resources) in externals/, the reference page as
// markdown and HTML with its pictures in docs/, the demo scripts and a saved
// patch in examples/, the license notices and the install note; every file
// the module's version resource and the install note name is there.
#ifndef _WIN32

#include "windows/pe_reader.h"
#include "windows/windows_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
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

std::string without_cr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// The file names a text points to: words ending in a file suffix, a path
// under the package folder made relative to it. The host's own DLL and
// patterns such as *.plx are no file of the package.
std::set<std::string> named_files(const std::string &text)
{
    static const std::regex file_word(R"([A-Za-z0-9_.\\/-]+\.(txt|html|md|dll|json|plx))");
    std::set<std::string> files;
    for (std::sregex_iterator it(text.begin(), text.end(), file_word), end; it != end; ++it) {
        std::string word = it->str();
        std::replace(word.begin(), word.end(), '\\', '/');
        if (size_t inside = word.find("pitchstaff/"); inside != std::string::npos)
            word = word.substr(inside + 11);
        if (word != "PlexoAPI.dll") files.insert(word);
    }
    return files;
}

// The ASCII text of a UTF-16 block such as the version resource.
std::string utf16_text(const std::vector<uint8_t> &bytes)
{
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 && bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : ' ';
    return text;
}

class Dist : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_ = windows_tree::build_dir();
        REQUIRE_WINDOWS_FILE(tree_ + "/modules/pitchstaff.dll");
        fs::path out = native_ / "dist_test";
        fs::remove_all(out);
        std::string pack = "'" + source_ + "/tools/dist.sh' '" + tree_ + "' '" + native_.string() + "' '" +
                           out.string() + "' >/dev/null";
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
        fs::path zip = out / (std::string("pitchstaff-") + PITCHSTAFF_VERSION_TEXT + "-win64.zip");
        ASSERT_TRUE(fs::exists(zip)) << zip;
        unpacked_ = out / "unpacked";
        fs::create_directories(unpacked_);
        std::string unpack = "cd '" + unpacked_.string() + "' && '" CMAKE_COMMAND_PATH "' -E tar xf '" +
                             zip.string() + "'";
        ASSERT_EQ(std::system(unpack.c_str()), 0);
        package_ = unpacked_ / "pitchstaff";
    }

    std::string tree_;
    std::string source_ = environment("PLEXO_SOURCE_DIR");
    fs::path native_ = environment("PLEXO_NATIVE_BUILD_DIR");
    fs::path unpacked_;
    fs::path package_;
};

TEST_F(Dist, TheZipIsOneHostPackageFolder)
{
    std::vector<std::string> top;
    for (const auto &entry : fs::directory_iterator(unpacked_)) top.push_back(entry.path().filename());
    ASSERT_EQ(top, std::vector<std::string>{"pitchstaff"});

    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(package_))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), package_).generic_string());
    std::set<std::string> expected = {"externals/pitchstaff.dll", "docs/pitchstaff.md", "docs/pitchstaff.html",
                                      "examples/patch.json", "LICENSE.txt", "LICENSE-glyphs.txt",
                                      "THIRD-PARTY-NOTICES.txt", "README.txt"};
    for (const auto &entry : fs::directory_iterator(fs::path(source_) / "examples"))
        if (entry.path().extension() == ".plx") expected.insert("examples/" + entry.path().filename().string());
    std::string page = read_text(fs::path(source_) / "docs/pitchstaff.md");
    static const std::regex picture(R"(!\[[^\]]*\]\(([^)]+\.png)\))");
    for (std::sregex_iterator it(page.begin(), page.end(), picture), end; it != end; ++it)
        expected.insert("docs/" + (*it)[1].str());
    EXPECT_EQ(files, expected);
}

TEST_F(Dist, TheModuleIsTheBuiltOneWithoutDebuggingInformation)
{
    pe::image module = pe::read_image((package_ / "externals/pitchstaff.dll").string());
    EXPECT_EQ(module.export_names, std::vector<std::string>{"ext_main"});
    pe::image built = pe::read_image(tree_ + "/modules/pitchstaff.dll");
    ASSERT_EQ(module.resources.size(), built.resources.size());
    for (std::size_t i = 0; i < built.resources.size(); ++i)
        EXPECT_EQ(module.resources[i].bytes, built.resources[i].bytes) << i;
    EXPECT_LE(fs::file_size(package_ / "externals/pitchstaff.dll"), fs::file_size(tree_ + "/modules/pitchstaff.dll"));
}

// The COFF header's time stamp and symbol count (after "PE\0\0").
struct coff_fields {
    uint32_t time_stamp = 0;
    uint32_t symbol_count = 0;
};

coff_fields coff_of(const fs::path &path)
{
    std::string bytes = read_text(path);
    auto u32 = [&](std::size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + i));
        return v;
    };
    std::size_t pe = u32(0x3c);
    return {u32(pe + 8), u32(pe + 16)};
}

TEST_F(Dist, TheModuleHasNoSymbolsAndTheBuiltOneStaysBesideTheZip)
{
    EXPECT_EQ(coff_of(package_ / "externals/pitchstaff.dll").symbol_count, 0u);
    EXPECT_GT(coff_of(tree_ + "/modules/pitchstaff.dll").symbol_count, 0u);
    fs::path symbols = native_ / "dist_test" / (std::string("pitchstaff-") + PITCHSTAFF_VERSION_TEXT + "-win64-symbols.dll");
    EXPECT_EQ(read_text(symbols), read_text(tree_ + "/modules/pitchstaff.dll")) << symbols;
}

TEST_F(Dist, TheModuleCarriesNoLinkTime)
{
    // the link leaves the time out; strip writes the last commit's date
    EXPECT_EQ(coff_of(tree_ + "/modules/pitchstaff.dll").time_stamp, 0u);
    EXPECT_NE(coff_of(package_ / "externals/pitchstaff.dll").time_stamp, 0u);
}

TEST_F(Dist, ThePageComesAsMarkdownAndAsHtmlWithItsTables)
{
    EXPECT_EQ(read_text(package_ / "docs/pitchstaff.md"), read_text(fs::path(source_) / "docs/pitchstaff.md"));
    std::string html = read_text(package_ / "docs/pitchstaff.html");
    EXPECT_NE(html.find("<h1>pitchstaff</h1>"), std::string::npos);
    EXPECT_NE(html.find("<td><code>mode</code></td>"), std::string::npos) << "tables are rendered as tables";
    EXPECT_NE(html.find("<img src=\"pitchstaff-example-chord.png\""), std::string::npos);
    EXPECT_EQ(html.find("| Message |"), std::string::npos);
}

TEST_F(Dist, EveryLinkOfThePagesContentsLeadsToASection)
{
    std::string html = read_text(package_ / "docs/pitchstaff.html");
    static const std::regex link(R"re(<a href="#([^"]+)">)re");
    int links = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it, ++links)
        EXPECT_NE(html.find("<h2 id=\"" + (*it)[1].str() + "\">"), std::string::npos) << (*it)[1].str();
    EXPECT_GT(links, 5) << "the page has its contents";
}

TEST_F(Dist, NoticesAndNotesHaveWindowsLineEnds)
{
    EXPECT_EQ(without_cr(read_text(package_ / "LICENSE.txt")), read_text(fs::path(source_) / "LICENSE"));
    EXPECT_EQ(without_cr(read_text(package_ / "LICENSE-glyphs.txt")),
              read_text(fs::path(source_) / "resources/LICENSE-glyphs.txt"));
    std::string note = read_text(package_ / "README.txt");
    EXPECT_NE(note.find(std::string("Version ") + PITCHSTAFF_VERSION_TEXT + ".\r\n"), std::string::npos);
    EXPECT_EQ(note.find("@VERSION@"), std::string::npos);
    for (const char *step : {"1. Quit the host.", "2. Put this whole folder", "make a new box", "Removing"})
        EXPECT_NE(note.find(step), std::string::npos) << step;
    std::string notices = read_text(package_ / "THIRD-PARTY-NOTICES.txt");
    EXPECT_EQ(without_cr(notices), read_text(fs::path(source_) / "tools/dist-NOTICES.txt"));
    for (const char *part : {"winpthreads", "Copyright (c) 2011-2016 mingw-w64 project", "GCC Runtime Library Exception"})
        EXPECT_NE(notices.find(part), std::string::npos) << part;
}

TEST_F(Dist, EveryFileTheNoteAndTheVersionResourceNameIsThere)
{
    std::set<std::string> named = named_files(read_text(package_ / "README.txt"));
    pe::image module = pe::read_image((package_ / "externals/pitchstaff.dll").string());
    for (const pe::resource &r : module.resources)
        if (r.type == pe::id_key(16)) {
            std::set<std::string> version = named_files(utf16_text(r.bytes));
            EXPECT_TRUE(version.count("LICENSE.txt")) << "the version resource names the license";
            version.erase("pitchstaff.dll");   // its own file name
            named.insert(version.begin(), version.end());
        }
    EXPECT_TRUE(named.count("externals/pitchstaff.dll"));
    for (const std::string &file : named) EXPECT_TRUE(fs::is_regular_file(package_ / file)) << file;
}

}  // namespace

#endif
