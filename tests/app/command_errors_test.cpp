// The reasons a script line is refused with: each names the fault and,
// for a wrong number of words, the command's usage.
#include "app_test_support.h"

#include <string>
#include <vector>

namespace {

// Feeds script lines to a recorded session and compares the refusal text, word for word, with the
// text expected. The session's run() returns the reason of a BadLine, or an empty string for a
// line carried out, so one string comparison covers both outcomes. CommandErrors gives each test a
// session with a pitchstaff box already current. CommandErrorsInOrder only loads the modules, and
// its tests build their own sessions because earlier lines decide the result.
class CommandErrors : public ::testing::Test {
protected:
    // Must come before any SetUp, which needs the pitchstaff class to be registered. The loader
    // returns early once that class is found, so both suites can call it in one process.
    static void SetUpTestSuite() { app_test::load_build_modules(); }
    // A fatal failure here keeps the test body from running, so a box that could not be made is
    // reported once and not as a whole table of wrong reasons.
    void SetUp() override { ASSERT_EQ(session_.run(".new pitchstaff"), ""); }

    // googletest builds a new fixture object for each test, so neither the box nor the transcript
    // carries over from one test to the next.
    app_test::recorded_session session_;
};

// Sessions of their own, for faults of the lines before.
class CommandErrorsInOrder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }
};

// Each word brings its own leading space, so the result can be joined straight to a command name:
// words(2, "60") gives " 60 60", and a count of 0 gives an empty string.
std::string words(size_t n, const std::string &word) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += " " + word;
    return text;
}

// All these lines run in one session, one after another. A refused line must therefore leave a
// usable box behind: the .in lines come after several refused .new lines and still expect a
// current box with two inlets.
TEST_F(CommandErrors, EachBadLineNamesItsFault) {
    struct {
        std::string line;
        // The complete text, including the usage and the list of loaded classes. Another class in
        // the module directory, or another order of loading, would change the last expectations.
        std::string reason;
    } cases[] = {
        {".mousedown 1", "missing arguments (usage: .mousedown X Y [MODIFIERS])"},
        {".mouseup", "missing arguments (usage: .mouseup X Y [MODIFIERS])"},
        {".mousedrag 1 2 32", "unknown modifier key 32 (shift, control, alt, command, or their "
                              "bits 1, 2, 4, 8 as a number)"},
        {".mousedown 1 2 shift hyper", "unknown modifier key hyper (shift, control, alt, "
                                       "command, or their bits 1, 2, 4, 8 as a number)"},
        {".mousedown 1 2 -1", "unknown modifier key -1 (shift, control, alt, command, or their "
                              "bits 1, 2, 4, 8 as a number)"},
        {".mouseup 1 2 1.5", "unknown modifier key 1.5 (shift, control, alt, command, or their "
                             "bits 1, 2, 4, 8 as a number)"},
        {".mousedown 1 2 Shift", "unknown modifier key Shift (shift, control, alt, command, or "
                                 "their bits 1, 2, 4, 8 as a number)"},
        {".mousedown x 2", "X must be a finite number: x"},
        {".new pitchstaff mode 1", "expected @NAME VALUE... but found mode"},
        {".new pitchstaff @ 1", "expected @NAME VALUE... but found @"},
        {".new pitchstaff @mode @clefs 0", "attribute @mode has no value"},
        {".new pitchstaff @mode", "attribute @mode has no value"},
        {".preset keep 1", "expected store or recall but found keep"},
        {".preset store one", "the preset slot must be an integer: one"},
        {".preset recall 3", "preset slot 3 is empty"},
        {".assist up 0", "expected in or out but found up"},
        {".assist in 0.5", "the index must be an integer: 0.5"},
        {".fail-alloc -1", "the count must not be negative"},
        {".size 75 -1", "the width and height must be greater than 0"},
        {".size 0 198", "the width and height must be greater than 0"},
        {".in 1", "missing arguments (usage: .in N MESSAGE)"},
        {".in -1 60", "box has no inlet -1 (it has 2)"},
        {".in 2 60", "box has no inlet 2 (it has 2)"},
        {".mousedown 10 1e999", "Y must be a finite number: 1e999"},
        {".paint staff.jpg", "picture file names end in .png or .svg: staff.jpg"},
        {"60 99999999999999999999", "integer out of the 64-bit range: 99999999999999999999"},
        {".attr volume 1", "box has no attribute volume"},
        // a box's place and size keep to the rule of a patch file and the page
        {".attr patching_rect 0 0 0 0", "patching_rect takes X Y WIDTH HEIGHT: four numbers, the position from -100000 to "
         "100000, the width and height from 1 to 4096 (value 2 is beyond it)"},
        {".attr patching_rect 1e300 0 75 198", "patching_rect takes X Y WIDTH HEIGHT: four numbers, the position from -100000 to "
         "100000, the width and height from 1 to 4096 (value 0 is beyond it)"},
        {".attr patching_rect 0 0 75 4097", "patching_rect takes X Y WIDTH HEIGHT: four numbers, the position from -100000 to "
         "100000, the width and height from 1 to 4096 (value 3 is beyond it)"},
        {".attr patching_rect 0 0 75 abc", "patching_rect takes X Y WIDTH HEIGHT: four numbers, the position from -100000 to "
         "100000, the width and height from 1 to 4096 (value 3 is no number)"},
        {".attr patching_rect 10 20", "patching_rect takes X Y WIDTH HEIGHT: four numbers, the position from -100000 to "
         "100000, the width and height from 1 to 4096 (2 given)"},
        {".get volume", "box has no attribute volume"},
        {"chord" + words(32768, "60"), "too many atoms in one message (at most 32767)"},
        {".", "unknown command ."},
        {".new pitchstaf",
         "unknown class pitchstaf: did you mean pitchstaff? (loaded classes: pitchstaff, chord)"},
        {".legacy Chords 0 0 75 198", "unknown class Chords: did you mean chord? (loaded classes: pitchstaff, chord)"},
        {".new metronome", "unknown class metronome (loaded classes: pitchstaff, chord)"},
    };
    // EXPECT lets the rest of the table run after a mismatch. The label is cut to 40 characters
    // because the chord line is 5 + 32768 * 3 = 98309 characters long.
    for (const auto &c : cases) EXPECT_EQ(session_.run(c.line), c.reason) << c.line.substr(0, 40);
}

// Lines that are refused for what the lines before them did.
TEST_F(CommandErrorsInOrder, ALineIsRefusedForWhatCameBefore) {
    // In the .size case both sides of 30000 are within the 32767 limit, so .size is carried out,
    // but 30000 * 30000 is 900 million pixels, far above 64 million, and .paint is refused.
    struct {
        // Run in order after .new pitchstaff, and each must be carried out, so that only the last
        // line can be the one refused.
        std::vector<std::string> before;
        std::string line;
        std::string reason;
    } cases[] = {
        {{".free"}, "bang", "no current box: start with .new CLASS"},
        {{".free"}, ".get mode", "no current box: start with .new CLASS"},
        // refused with a reason before any memory is asked for
        {{".size 30000 30000"}, ".paint big.png",
         "the box cannot be painted at its size (at most 32767 pixels a side and 64 million "
         "pixels in all)"},
        // the refusal once read as if the box had no such attribute
        {{".fail-alloc"}, ".size 100 100", "no memory to read the box's patching_rect"},
        {{".fail-alloc"}, ".get mode", "no memory to read attribute mode"},
    };
    for (const auto &c : cases) {
        // A new session for each case, so that a freed box or a changed size does not reach the
        // next one.
        app_test::recorded_session session;
        ASSERT_EQ(session.run(".new pitchstaff"), "");
        // A failed assertion ends the whole test, later cases included, since the reason checked
        // below means nothing when the lines leading up to it did not work.
        for (const std::string &line : c.before) ASSERT_EQ(session.run(line), "") << line;
        EXPECT_EQ(session.run(c.line), c.reason) << c.line;
    }
}

// Here no box was ever made, unlike the .free cases above. The .in line must be refused for the
// missing box and not for its inlet number, since there is no box to count inlets on.
TEST_F(CommandErrorsInOrder, AMessageNeedsABox) {
    app_test::recorded_session session;
    EXPECT_EQ(session.run("60"), "no current box: start with .new CLASS");
    EXPECT_EQ(session.run(".in 1 60"), "no current box: start with .new CLASS");
}

// The accepted side of the limit: 32767 words after chord pass, while the table above has one more
// refused. The name chord itself is not counted.
TEST_F(CommandErrors, TheLargestMessageIsDelivered) {
    EXPECT_EQ(session_.run("chord" + words(32767, "60")), "");
}

}  // namespace
