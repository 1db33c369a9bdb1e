// make dist: the download a user installs from is one folder pitchstaff/ in
// the shape of a host package: the module as built (stripped, still with its
// one export and its resources) in externals/, the reference page as
// markdown and HTML with its pictures in docs/, the demo scripts and a saved
// patch in examples/, the changes, the license notices and the install note.
// The download agrees with itself: every text file has Windows line ends,
// every link and file name in its documents is a file of the zip, what the
// install note claims of the module and of a saved box is so, and the
// README's command that plays the zip's module under Wine does.
#ifndef _WIN32

#include "windows/pe_reader.h"
#include "windows/windows_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
// under the package folder made relative to it. Patterns such as *.plx, and
// addresses on the web, are no file name.
std::set<std::string> named_files(std::string text)
{
    static const std::regex web_address(R"([a-z]+://\S+)");
    text = std::regex_replace(text, web_address, "");
    static const std::regex file_word(R"([A-Za-z0-9_.\\/-]+\.(txt|html|md|dll|json|plx|png|svg|py|cpp|h))");
    std::set<std::string> files;
    for (std::sregex_iterator it(text.begin(), text.end(), file_word), end; it != end; ++it) {
        std::string word = it->str();
        std::replace(word.begin(), word.end(), '\\', '/');
        if (size_t inside = word.find("pitchstaff/"); inside != std::string::npos)
            word = word.substr(inside + 11);
        files.insert(word);
    }
    return files;
}

std::string upper(std::string text)
{
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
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
                                      "examples/patch.json", "CHANGELOG.md", "LICENSE.txt",
                                      "LICENSE-glyphs.txt", "THIRD-PARTY-NOTICES.txt", "README.txt"};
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
    EXPECT_EQ(without_cr(read_text(package_ / "docs/pitchstaff.md")),
              read_text(fs::path(source_) / "docs/pitchstaff.md"));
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

TEST_F(Dist, TheTextsAreTheSourcesWithWindowsLineEnds)
{
    EXPECT_EQ(without_cr(read_text(package_ / "LICENSE.txt")), read_text(fs::path(source_) / "LICENSE"));
    EXPECT_EQ(without_cr(read_text(package_ / "LICENSE-glyphs.txt")),
              read_text(fs::path(source_) / "resources/LICENSE-glyphs.txt"));
    EXPECT_EQ(without_cr(read_text(package_ / "CHANGELOG.md")), read_text(fs::path(source_) / "CHANGELOG.md"));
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

// The package's files and folders, relative to its folder.
std::set<std::string> entries_of(const fs::path &package)
{
    std::set<std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(package))
        entries.insert(fs::relative(entry.path(), package).generic_string());
    return entries;
}

bool is_text(const fs::path &file) { return file.extension() != ".dll" && file.extension() != ".png"; }

TEST_F(Dist, EveryTextFileHasWindowsLineEndsAndNoOther)
{
    int texts = 0;
    for (const auto &entry : fs::recursive_directory_iterator(package_)) {
        if (!entry.is_regular_file() || !is_text(entry.path())) continue;
        ++texts;
        std::string text = read_text(entry.path());
        std::size_t lf = std::count(text.begin(), text.end(), '\n');
        std::size_t crlf = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++crlf;
        std::string name = fs::relative(entry.path(), package_).generic_string();
        EXPECT_GT(lf, 0u) << name;
        EXPECT_EQ(crlf, lf) << name << ": a line ends in LF alone";
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')), crlf)
            << name << ": a CR that ends no line";
    }
    EXPECT_GE(texts, 8) << "the notes, the page, the changes and the scripts are texts";
}

// A link of the markdown page, the HTML page or the changes, followed from
// the document's folder, stays inside the zip and finds a file or folder of
// it. Links to a section of the same page and to the web are no file.
TEST_F(Dist, EveryLinkOfTheDocumentsLeadsToAFileOfTheZip)
{
    std::set<std::string> entries = entries_of(package_);
    static const std::regex markdown_link(R"(\]\(([^)\s]+)\))");
    static const std::regex html_link(R"re((?:href|src)="([^"]+)")re");
    int links = 0;
    for (const char *document : {"docs/pitchstaff.md", "docs/pitchstaff.html", "CHANGELOG.md"}) {
        std::string text = read_text(package_ / document);
        const std::regex &link = fs::path(document).extension() == ".html" ? html_link : markdown_link;
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            std::string target = (*it)[1];
            if (target[0] == '#' || target.find("://") != std::string::npos) continue;
            target = target.substr(0, target.find('#'));
            std::string resolved = (fs::path(document).parent_path() / target).lexically_normal().generic_string();
            if (!resolved.empty() && resolved.back() == '/') resolved.pop_back();
            EXPECT_TRUE(resolved.rfind("..", 0) != 0 && entries.count(resolved))
                << document << " links to " << target << ", which is no file of the zip";
            ++links;
        }
    }
    EXPECT_GT(links, 10) << "the pages' pictures are links";
}

// A file name in the prose of a document names a file of the zip: a path from
// the package's folder or the document's, or a bare name found in some folder
// of it. The DLLs the module imports are the host's and Windows', not the
// zip's. The changes name earlier files by their bare names, which may be
// gone; a path in them is checked. (The third-party notices quote the
// run-time's own notices as they are written, and are not read here.)
TEST_F(Dist, EveryFileTheDocumentsAndTheVersionResourceNameIsInTheZip)
{
    std::set<std::string> entries = entries_of(package_);
    std::set<std::string> bare;
    for (const std::string &entry : entries) bare.insert(fs::path(entry).filename().string());
    pe::image module = pe::read_image((package_ / "externals/pitchstaff.dll").string());
    std::set<std::string> imports;
    for (const std::string &dll : module.import_dlls) imports.insert(upper(dll));
    auto check = [&](const std::string &document, const std::set<std::string> &named) {
        for (const std::string &file : named) {
            if (imports.count(upper(file))) continue;
            if (document == "CHANGELOG.md" && file.find('/') == std::string::npos) continue;
            std::string from_document = (fs::path(document).parent_path() / file).lexically_normal().generic_string();
            bool found = entries.count(file) || entries.count(from_document) ||
                         (file.find('/') == std::string::npos && bare.count(file));
            EXPECT_TRUE(found) << document << " names " << file << ", which is not in the zip";
        }
    };
    std::set<std::string> in_note = named_files(read_text(package_ / "README.txt"));
    EXPECT_TRUE(in_note.count("externals/pitchstaff.dll"));
    check("README.txt", in_note);
    for (const char *document : {"LICENSE-glyphs.txt", "docs/pitchstaff.md", "CHANGELOG.md"})
        check(document, named_files(read_text(package_ / document)));
    for (const pe::resource &r : module.resources)
        if (r.type == pe::id_key(16)) {
            std::set<std::string> version = named_files(utf16_text(r.bytes));
            EXPECT_TRUE(version.count("LICENSE.txt")) << "the version resource names the license";
            check("version resource", version);
        }
}

// The note says which DLLs the module needs beside itself: exactly those it
// imports.
TEST_F(Dist, TheNoteNamesTheDllsTheModuleNeeds)
{
    static const std::regex dll(R"([A-Za-z0-9_]+\.dll)");
    std::string note = read_text(package_ / "README.txt");
    std::set<std::string> named;
    for (std::sregex_iterator it(note.begin(), note.end(), dll), end; it != end; ++it)
        if (upper(it->str()) != "PITCHSTAFF.DLL") named.insert(upper(it->str()));
    std::set<std::string> imports;
    for (const std::string &name : pe::read_image((package_ / "externals/pitchstaff.dll").string()).import_dlls)
        imports.insert(upper(name));
    EXPECT_EQ(named, imports);
}

// The note tells an upgrading patcher that a box saves its attributes and no
// notes: the zip's saved patch, loaded, gives the boxes their attributes and
// no chord, and a box saved holding another note comes back with middle C.
TEST_F(Dist, ASavedBoxKeepsItsAttributesAndNoNotesAsTheNoteSays)
{
    std::string note = without_cr(read_text(package_ / "README.txt"));
    std::string joined = std::regex_replace(note, std::regex("\n +"), " ");
    EXPECT_NE(joined.find("a box saves its attributes"), std::string::npos);
    EXPECT_NE(joined.find("It saves no notes there"), std::string::npos);
    fs::path dir = native_ / "dist_test" / "saved";
    fs::create_directories(dir);
    std::ofstream(dir / "reload.plx") << ".load " << (package_ / "examples/patch.json").string() << "\n"
                                      << ".get fgcolor\n.get mode\n.getvalue\n"
                                      << ".new pitchstaff\nDb4\n.save mono.json\n.load mono.json\n.getvalue\n";
    windows_tree::run_result r =
        windows_tree::run_in(dir.string(), "'" + (native_ / "bin/plexo").string() + "' run reload.plx");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "fgcolor 0.6 0 0 1\nmode 1\nvalue <empty>\nout 1 64\nout 0 61\nvalue 60 64\n");
}

// The README's command that plays the zip's module under Wine, as it stands
// but for the Windows tree's place and the script, on every script of the
// zip: each prints what the native program prints for the source's script.
TEST_F(Dist, TheReadmesWineCommandPlaysTheZipsScriptsAsTheNativeProgramDoes)
{
    REQUIRE_WINDOWS_FILE(tree_ + "/bin/plexo.exe");
    std::string readme = read_text(fs::path(source_) / "README.md");
    std::string zip = std::string("dist/pitchstaff-") + PITCHSTAFF_VERSION_TEXT + "-win64.zip";
    EXPECT_NE(readme.find("unzip -q ../../" + zip), std::string::npos) << "the README unpacks " << zip;
    static const std::regex wine_line(R"(\nwine (\S+) run --modules (\S+) pitchstaff/examples/first\.plx\n)");
    std::smatch command;
    ASSERT_TRUE(std::regex_search(readme, command, wine_line)) << "no wine line in README.md";
    std::string program = command[1].str();
    ASSERT_EQ(program.rfind("../../build-windows/", 0), 0u) << program;
    program = tree_ + program.substr(std::string("../../build-windows").size());
    const char *wine = std::getenv("WINE");
    std::string native = (native_ / "bin/plexo").string();
    int scripts = 0;
    for (const auto &entry : fs::directory_iterator(package_ / "examples")) {
        if (entry.path().extension() != ".plx") continue;
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++scripts;
        fs::path native_dir = native_ / "dist_test" / ("native-" + name);
        fs::create_directories(native_dir);
        windows_tree::run_result expected =
            windows_tree::run_in(native_dir.string(), "'" + native + "' run '" + source_ + "/examples/" + name + "'");
        windows_tree::run_result actual = windows_tree::run_in(
            unpacked_.string(), std::string(wine && *wine ? wine : "wine") + " '" + program + "' run --modules " +
                                    command[2].str() + " pitchstaff/examples/" + name);
        ASSERT_FALSE(expected.output.empty());
        EXPECT_EQ(actual.status, expected.status);
        EXPECT_EQ(actual.output, expected.output);
    }
    EXPECT_GT(scripts, 0);
}

}  // namespace

#endif
