// The options of plexo's commands, read by one reader: each command takes
// its own options and refuses the others', and a bad value is named.
#include "plexo/app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plexo_app::Options;
using plexo_app::Verb;

// Runs the option reader on argument lists built in memory and checks its result, its complaint
// and the options it filled in. read() puts each list into the shape of a real command line, so
// the tests write only the words after the verb. The tests cover which words each verb takes or
// refuses, the values and defaults stored, and the precedence of help.
struct Read {
    bool ok;
    std::string complaint;
    // A field that no argument sets holds its default, such as port 8400 for serve without
    // arguments.
    Options options;
};

// The list is taken by value, so the reader gets writable characters and the caller's table stays
// as it was.
Read read(Verb verb, std::vector<std::string> args) {
    // Fills the places of the program name and the verb. The second word is the same for every
    // verb because the real one is passed separately.
    args.insert(args.begin(), {"plexo", "verb"});
    std::vector<char *> argv;
    // The pointers are taken only after the insertion above, which may move the strings. The list
    // must stay unchanged until the reader returns.
    for (std::string &a : args) argv.push_back(a.data());
    Read r;
    r.ok = plexo_app::read_options(verb, static_cast<int>(argv.size()), argv.data(), r.options,
                                   r.complaint);
    return r;
}

TEST(CommandLine, EachCommandTakesItsOwnOptionsAndRefusesTheOthers) {
    // The ranges include their ends: scale 16 and port 0 are taken, port 65536 is one too many. An
    // option left without its value, such as a final --scale, gets the same complaint as an option
    // the verb does not know.
    struct {
        Verb verb;
        std::vector<std::string> args;
        std::string complaint;  // "" when the options are taken
    } cases[] = {
        {Verb::run, {"--trace", "--echo", "--scale", "2", "--modules", "m", "a.plx"}, ""},
        {Verb::run, {"-"}, ""},
        {Verb::run, {}, "missing SCRIPT"},
        {Verb::run, {"--pictures", "p", "a.plx"}, "unexpected argument --pictures"},
        {Verb::run, {"--port", "1", "a.plx"}, "unexpected argument --port"},
        {Verb::run, {"a.plx", "b.plx"}, "unexpected argument b.plx"},
        {Verb::run, {"a.plx", "--scale"}, "unexpected argument --scale"},
        {Verb::run, {"--scale", "0.01", "a.plx"}, "--scale needs a number from 0.1 to 16: 0.01"},
        // a plain decimal only: strtod once took these
        {Verb::run, {"--scale", "0x10", "a.plx"}, "--scale needs a number from 0.1 to 16: 0x10"},
        {Verb::run, {"--scale", " 2", "a.plx"}, "--scale needs a number from 0.1 to 16:  2"},
        {Verb::run, {"--scale", "+2", "a.plx"}, "--scale needs a number from 0.1 to 16: +2"},
        {Verb::run, {"--scale", "1e1", "a.plx"}, "--scale needs a number from 0.1 to 16: 1e1"},
        {Verb::run, {"--scale", "inf", "a.plx"}, "--scale needs a number from 0.1 to 16: inf"},
        {Verb::run, {"--scale", "", "a.plx"}, "--scale needs a number from 0.1 to 16: "},
        {Verb::run, {"--scale", "1.5.", "a.plx"}, "--scale needs a number from 0.1 to 16: 1.5."},
        {Verb::run, {"--scale", ".5", "a.plx"}, ""},
        {Verb::run, {"--scale", "16", "a.plx"}, ""},
        {Verb::describe, {"--pictures", "p", "pitchstaff"}, ""},
        {Verb::describe, {}, "missing CLASS"},
        {Verb::describe, {"--trace", "pitchstaff"}, "unexpected argument --trace"},
        {Verb::serve, {}, ""},
        {Verb::serve, {"--port", "0", "--open", "a.plx"}, ""},
        {Verb::serve, {"--port", "65536"}, "--port needs a number from 0 to 65535: 65536"},
        {Verb::serve, {"--port", " 80"}, "--port needs a number from 0 to 65535:  80"},
        {Verb::serve, {"--port", "+80"}, "--port needs a number from 0 to 65535: +80"},
        {Verb::serve, {"--echo"}, "unexpected argument --echo"},
        {Verb::serve, {"--class", "pitchstaff"}, ""},
        {Verb::serve, {"--class"}, "unexpected argument --class"},
        {Verb::run, {"--class", "pitchstaff", "a.plx"}, "unexpected argument --class"},
    };
    for (const auto &c : cases) {
        std::string shown;
        // Joins the arguments into a label, since a mismatch alone would not tell which row
        // failed.
        for (const std::string &a : c.args) shown += " " + a;
        Read r = read(c.verb, c.args);
        // Success is derived from the expected complaint, so a refusal without a reason fails
        // here, and an accepted list that leaves a complaint fails on the next line.
        EXPECT_EQ(r.ok, c.complaint.empty()) << shown;
        EXPECT_EQ(r.complaint, c.complaint) << shown;
    }
}

TEST(CommandLine, ReadsTheValuesIntoTheOptions) {
    Read run = read(Verb::run, {"--echo", "--scale", "2.5", "--modules", "m1", "s.plx"});
    ASSERT_TRUE(run.ok) << run.complaint;
    EXPECT_TRUE(run.options.echo);
    EXPECT_FALSE(run.options.trace);
    // Exact comparison works because 2.5 has an exact binary form; a value such as 0.1 would
    // depend on rounding.
    EXPECT_EQ(run.options.scale, 2.5);
    EXPECT_EQ(run.options.modules, "m1");
    EXPECT_EQ(run.options.target, "s.plx");

    Read serve = read(Verb::serve, {"--port", "9000"});
    ASSERT_TRUE(serve.ok) << serve.complaint;
    EXPECT_EQ(serve.options.port, 9000);
    // The target is optional for serve and stays empty, whereas run and describe complain when
    // theirs is missing.
    EXPECT_EQ(serve.options.target, "");
    EXPECT_EQ(read(Verb::serve, {}).options.port, 8400);
}

// --help wins wherever it stands, even before a fault that follows it.
TEST(CommandLine, HelpAnywhereAsksForTheUsage) {
    for (Verb verb : {Verb::run, Verb::describe, Verb::serve}) {
        // The -h stands after a plain word and before an unknown option, so the reader must
        // neither stop at the first nor refuse the second.
        Read r = read(verb, {"x", "-h", "--bogus"});
        EXPECT_TRUE(r.ok) << r.complaint;
        EXPECT_TRUE(r.options.help);
    }
}

}  // namespace
