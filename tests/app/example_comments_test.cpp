// The demo scripts say what they do in their opening comment, and `make
// demo` prints its first sentence as the script's heading: the claims there
// that a run can check must be what the script does. A note named there is
// one the script sounds, a range "F#0 to F#7" is the lowest and highest note
// it sounds, and "F-1 (5)" spells 5. (sweep.plx once claimed F#8 and ended
// on F#7.) Names are read here by the rule of the note-name table, not by
// the box's own reader.
#include "app_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> demo_scripts() {
    std::vector<fs::path> scripts;
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    if (!source) return scripts;
    for (const auto &entry : fs::directory_iterator(fs::path(source) / "examples"))
        if (entry.path().extension() == ".plx") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

std::vector<std::string> lines_of(const fs::path &script) {
    std::ifstream in(script);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The comment lines a script opens with, joined with blanks.
std::string opening_comment(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) {
        if (line.rfind("#", 0) != 0) break;
        std::string words = line.substr(line.find_first_not_of("# ") == std::string::npos
                                            ? line.size()
                                            : line.find_first_not_of("# "));
        text += (text.empty() ? "" : " ") + words;
    }
    return text;
}

// C4 is 60; a sharp raises, a flat lowers, the octave is the letter's.
int pitch_of(const std::string &letter, const std::string &sign, int octave) {
    static const std::string letters = "CDEFGAB";
    static const int steps[] = {0, 2, 4, 5, 7, 9, 11};
    int pitch = steps[letters.find(letter[0])] + 12 * (octave + 1);
    return pitch + (sign == "#" ? 1 : sign == "b" ? -1 : 0);
}

const std::regex &note_name() {
    static const std::regex name(R"(\b([A-G])(#|b)?(-?[0-9]+)\b)");
    return name;
}

// The pitches the script sounds (velocity not 0), played in a folder of its
// own, so that what it saves and paints stays there.
std::multiset<long> sounded(const std::vector<std::string> &lines, const fs::path &folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path before = fs::current_path();
    fs::current_path(folder);
    app_test::recorded_session patch;
    for (const std::string &line : lines) {
        std::string fault = patch.run(line);
        EXPECT_EQ(fault, "") << line;
    }
    fs::current_path(before);
    std::multiset<long> pitches;
    std::istringstream out(patch.transcript_text());
    long velocity = 0;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("out 1 ", 0) == 0) velocity = std::stol(line.substr(6));
        if (line.rfind("out 0 ", 0) == 0 && velocity != 0) pitches.insert(std::stol(line.substr(6)));
    }
    return pitches;
}

class ExampleComments : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }
};

TEST_F(ExampleComments, EachOpensWithAHeadingSentence) {
    std::vector<fs::path> scripts = demo_scripts();
    ASSERT_FALSE(scripts.empty()) << "no examples/*.plx under PLEXO_SOURCE_DIR";
    static const std::regex sentence(R"(^[A-Z][^.!?]*[.!?]( |$))");
    for (const fs::path &script : scripts) {
        std::string comment = opening_comment(lines_of(script));
        EXPECT_TRUE(std::regex_search(comment, sentence))
            << script.filename() << " opens with no sentence of its own: " << comment;
    }
}

TEST_F(ExampleComments, TheNotesTheOpeningCommentNamesAreTheOnesSounded) {
    int checked = 0;
    for (const fs::path &script : demo_scripts()) {
        SCOPED_TRACE(script.filename().string());
        std::vector<std::string> lines = lines_of(script);
        std::string comment = opening_comment(lines);
        std::multiset<long> pitches =
            sounded(lines, fs::temp_directory_path() / ("example-comments-" + script.stem().string()));
        // every note named is sounded
        for (std::sregex_iterator it(comment.begin(), comment.end(), note_name()), end; it != end;
             ++it) {
            int pitch = pitch_of((*it)[1], (*it)[2], std::stoi((*it)[3]));
            EXPECT_TRUE(pitches.count(pitch)) << it->str() << " (" << pitch << ") is not sounded";
            ++checked;
        }
        // a range is the lowest and the highest note sounded
        static const std::regex range(
            R"(\b([A-G])(#|b)?(-?[0-9]+) to ([A-G])(#|b)?(-?[0-9]+)\b)");
        for (std::sregex_iterator it(comment.begin(), comment.end(), range), end; it != end; ++it) {
            ASSERT_FALSE(pitches.empty());
            EXPECT_EQ(pitch_of((*it)[1], (*it)[2], std::stoi((*it)[3])), *pitches.begin())
                << it->str();
            EXPECT_EQ(pitch_of((*it)[4], (*it)[5], std::stoi((*it)[6])), *pitches.rbegin())
                << it->str();
        }
    }
    EXPECT_GT(checked, 0) << "no example names a note in its opening comment";
}

// "F-1 (5)": wherever a comment pairs a name with a number, the two agree.
TEST_F(ExampleComments, ANameWithItsNumberAgrees) {
    static const std::regex paired(R"(\b([A-G])(#|b)?(-?[0-9]+) \(([0-9]+)\))");
    for (const fs::path &script : demo_scripts())
        for (const std::string &line : lines_of(script)) {
            if (line.rfind("#", 0) != 0) continue;
            for (std::sregex_iterator it(line.begin(), line.end(), paired), end; it != end; ++it)
                EXPECT_EQ(pitch_of((*it)[1], (*it)[2], std::stoi((*it)[3])), std::stoi((*it)[4]))
                    << script.filename() << ": " << it->str();
        }
}

}  // namespace
