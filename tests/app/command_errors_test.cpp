// The reasons a script line is refused with: each names the fault and,
// for a wrong number of words, the command's usage.
#include "app_test_support.h"

#include <string>

namespace {

class CommandErrors : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }
    void SetUp() override { ASSERT_EQ(session_.run(".new pitchstaff"), ""); }

    app_test::recorded_session session_;
};

std::string words(size_t n, const std::string &word) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += " " + word;
    return text;
}

TEST_F(CommandErrors, EachBadLineNamesItsFault) {
    struct {
        std::string line;
        std::string reason;
    } cases[] = {
        {".mousedown 1", "missing arguments (usage: .mousedown X Y)"},
        {".mousedrag 1 2 3", "too many arguments (usage: .mousedrag X Y)"},
        {".mouseup", "missing arguments (usage: .mouseup X Y)"},
        {".mousedown x 2", "X must be a finite number: x"},
        {".new pitchstaff mode 1", "expected @NAME VALUE... but found mode"},
        {".new pitchstaff @ 1", "expected @NAME VALUE... but found @"},
        {".new pitchstaff @mode @clefs 0", "attribute @mode has no value"},
        {".preset keep 1", "expected store or recall but found keep"},
        {".preset store one", "the preset slot must be an integer: one"},
        {".assist up 0", "expected in or out but found up"},
        {".assist in 0.5", "the index must be an integer: 0.5"},
        {".fail-alloc -1", "the count must not be negative"},
        {".size 75 -1", "the width and height must be greater than 0"},
        {".in 1", "missing arguments (usage: .in N MESSAGE)"},
        {".in -1 60", "box has no inlet -1 (it has 2)"},
        {".attr volume 1", "box has no attribute volume"},
        {".get volume", "box has no attribute volume"},
        {"chord" + words(32768, "60"), "too many atoms in one message (at most 32767)"},
        {".", "unknown command ."},
        {".new pitchstaf",
         "unknown class pitchstaf: did you mean pitchstaff? (loaded classes: pitchstaff, chord)"},
        {".legacy Chords 0 0 75 198", "unknown class Chords: did you mean chord? (loaded classes: pitchstaff, chord)"},
        {".new metronome", "unknown class metronome (loaded classes: pitchstaff, chord)"},
    };
    for (const auto &c : cases) EXPECT_EQ(session_.run(c.line), c.reason) << c.line.substr(0, 40);
}

TEST_F(CommandErrors, TheLargestMessageIsDelivered) {
    EXPECT_EQ(session_.run("chord" + words(32767, "60")), "");
}

}  // namespace
