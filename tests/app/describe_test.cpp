// The reference page of a class: its tables from the class, its prose and
// examples from the docs source its module ships, and a refusal where the
// source and the class disagree. Each case registers a small class of its
// own, from a module whose resource folder holds the case's docs source.
#include "app_test_support.h"

#include "plexo/app/describe.hpp"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Small classes are registered at run time, and the Markdown page that plexo_app::describe_class
// builds from each is compared as text. class_with_docs writes the docs source into a temporary
// resource folder, then registers a module whose entry point creates the class. That entry point
// is handed no name, so it reads this global, which must be set before each registration. The
// pointer is borrowed: the string behind it has to live until the registration has made the class.
// Tests with scripts also need the pitchstaff box, which the fixture's modules supply.
const char *next_class_name = "";

// The step through void (*)() is the form compilers accept without a warning about mismatched
// function types. The cast checks nothing, so the argument types given to class_addmethod must
// match the function's real parameters.
template <typename F>
t_method as_method(F f) {
    return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f));
}

void does_nothing(void *) {}

// A class with one message and one attribute, and no constructor: the page
// has no box to ask for its inlets.
void make_small_class(void *) {
    // With a null constructor no box can be made to count inlets on, which is why the stale_inlet
    // case is refused even for inlet 0.
    t_class *c = class_new(next_class_name, nullptr, nullptr, sizeof(t_object), nullptr, ARGS_NONE, 0);
    // The docs sources below depend on these two names: blocks for bang and shine are accepted,
    // while blink and glow must stay absent for the refusal cases to hold.
    class_addmethod(c, as_method(&does_nothing), "bang", ARGS_NONE, 0);
    class_addattr(c, attribute_new("shine", gensym("long"), 0, nullptr, nullptr));
    class_register(gensym("box"), c);
}

// A class named `name` whose module ships `docs` (none when empty).
t_class *class_with_docs(const std::string &name, const std::string &docs) {
    fs::path dir = fs::temp_directory_path() / ("describe_test_" + name + ".resources");
    // A folder left by an earlier run could still hold a docs file, and a class meant to have none
    // would then pick it up.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // module is registered. Binary mode keeps each newline a single byte on Windows too.
    if (!docs.empty()) std::ofstream(dir / (name + "-docs.md"), std::ios::binary) << docs;
    next_class_name = name.c_str();
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value; callers check the returned class for null instead.
    EXPECT_EQ(plexo_module_register_static(name.c_str(), dir.string().c_str(), &make_small_class), ERR_NONE);
    return plexo_class_find(name.c_str());
}

void add_property(t_class *c, const char *attr, const char *property, const char *type, const char *text) {
    class_attr_addattr_parse(c, attr, property, gensym(type), 0, text);
}

// Attributes of every kind the synopsis writes, and the kinds it leaves out:
// one without a category (the box's own), a second name and a hidden one.
void make_synopsis_class(void *) {
    t_class *c = class_new(next_class_name, nullptr, nullptr, sizeof(t_object), nullptr, ARGS_NONE, 0);
    // A size above 1 makes an array attribute, and an empty category adds no category property at
    // all, which is what keeps "place" out of the synopsis.
    auto add = [c](const char *name, const char *type, long size, const char *category) {
        // no box of the class is made, so no field is ever read
        class_addattr(c, size > 1 ? attr_offset_array_new(name, gensym(type), size, 0, nullptr, nullptr, 0, 0)
                                  : attribute_new(name, gensym(type), 0, nullptr, nullptr));
        if (*category) add_property(c, name, "category", "symbol", category);
    };
    add("place", "float64", 4, "");
    add("lit", "long", 1, "Behavior");
    // The style decides how the value is written: this long becomes 0|1, and the rgba style below
    // turns four floats into R G B A, where the unstyled array "steps" gives N N N.
    add_property(c, "lit", "style", "symbol", "onoff");
    add("tint", "float32", 4, "Color");
    add_property(c, "tint", "style", "symbol", "rgba");
    add("shape", "long", 1, "Value");
    add_property(c, "shape", "style", "symbol", "enumindex");
    t_atom shapes[3];
    // All three values share one name, so the expected 0|1|2 can only come from their indexes.
    for (t_atom &a : shapes) atom_setsym(&a, gensym("any"));
    class_attr_addattr_atoms(c, "shape", "enumvals", gensym("atom"), 0, 3, shapes);
    add("glow", "long", 1, "Behavior");
    add_property(c, "glow", "style", "symbol", "onoff");
    add_property(c, "glow", "alias", "symbol", "lit");
    add("old", "long", 1, "Behavior");
    add_property(c, "old", "invisible", "long", "1");
    add("tune", "symbol", 1, "Value");
    add("brightness", "float64", 1, "Appearance");
    add("steps", "long", 3, "Appearance");
    class_register(gensym("box"), c);
}

class Describe : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so that ".new pitchstaff" in the example and
    // picture scripts finds its class.
    static void SetUpTestSuite() { app_test::load_build_modules(); }
};

TEST_F(Describe, TablesComeFromTheClassAndWordsFromTheDocsSource) {
    t_class *c = class_with_docs("lamp", "<!-- how to write this file -->\n"
                                         "## summary\n\nA lamp.\n\n"
                                         "## section Use\n\nSwitch it on.\n\n"
                                         "## message bang\n\nflashes\n\n"
                                         "## attribute shine\n\nhow bright\n\nUp to 11.\n");
    ASSERT_NE(c, nullptr);
    std::string page = plexo_app::describe_class(c);
    // rfind with position 0 can match only at the very start, so this checks how the page begins,
    // in order and with nothing ahead of it.
    EXPECT_EQ(page.rfind("# lamp\n\nA lamp.\n\n## Use\n\nSwitch it on.\n\n## Messages\n", 0), 0u) << page;
    EXPECT_NE(page.find("| `bang` | none | flashes |"), std::string::npos) << page;
    // the attribute's first paragraph in its row, the rest in a section below
    EXPECT_NE(page.find("| `shine` |  | integer |  |  |  | how bright |"), std::string::npos) << page;
    EXPECT_NE(page.find("### `shine`\n\nUp to 11.\n"), std::string::npos) << page;
    EXPECT_EQ(page.find("how to write"), std::string::npos) << "the opening comment is no page text";
}

TEST_F(Describe, AClassWithoutDocsSourceGetsItsTablesAlone) {
    t_class *c = class_with_docs("bare", "");
    ASSERT_NE(c, nullptr);
    std::string page = plexo_app::describe_class(c);
    EXPECT_EQ(page.rfind("# bare\n\nA box class of the host.\n\n## Messages\n", 0), 0u) << page;
    EXPECT_NE(page.find("| `bang` | none |  |"), std::string::npos) << page;
    EXPECT_NE(page.find("| `shine` |"), std::string::npos) << page;
}

TEST_F(Describe, AnExampleShowsWhatItsScriptSends) {
    t_class *c = class_with_docs("player", "## example Two notes\n\nBefore.\n\n"
                                           "```plexo\n.new pitchstaff\n61\nE4 100\n.paint x.png\n```\n\nAfter.\n");
    ASSERT_NE(c, nullptr);
    std::string page = plexo_app::describe_class(c);
    EXPECT_NE(page.find("### Two notes\n\nBefore.\n\n```\n.new pitchstaff\n61\nE4 100\n.paint x.png\n```\n\n"
                        "What comes out:\n\n```\nout 1 64\nout 0 61\nout 1 100\nout 0 64\n```\n\n"
                        "![Two notes](x.png)\n\nAfter.\n"),
              std::string::npos)
        << page;
    EXPECT_FALSE(fs::exists("x.png")) << "without a pictures folder nothing is painted";
}

TEST_F(Describe, ASelectorTheHostCallsHasATableOfItsOwn) {
    t_class *c = class_with_docs("caller", "## messages\n\n## calls\n\n## called bang\n\nwhen the host asks\n");
    ASSERT_NE(c, nullptr);
    std::string page = plexo_app::describe_class(c);
    size_t messages = page.find("## Messages\n"), called = page.find("## Called by the host\n");
    ASSERT_NE(called, std::string::npos) << page;
    size_t row = page.find("| `bang` | none | when the host asks |");
    EXPECT_GT(row, called) << page;
    // The row opens with a bar and a blank, so its name starts at row + 2. Finding that as the
    // first mention from the Messages heading on proves there is no earlier one.
    EXPECT_EQ(page.find("`bang`", messages), row + 2) << "not in the Messages table too:\n" << page;
    // without a "## called" block there is no such table
    EXPECT_EQ(plexo_app::describe_class(class_with_docs("plain", "## summary\n\nx\n")).find("Called by"),
              std::string::npos);
}

// Only what follows the contents block is listed, the generated tables included. Anchors are in
// lower case with the apostrophe dropped and blanks turned to hyphens. The "## " line inside the
// fence must neither start a block nor gain an entry.
TEST_F(Describe, ContentsLinkToTheSectionsAfterThem) {
    t_class *c = class_with_docs("contents", "## section Before\n\nx\n\n## contents\n\n"
                                             "## section A patcher's words\n\n```plexo\n## not a heading\n```\n\n"
                                             "## section Last one\n\ny\n");
    ASSERT_NE(c, nullptr);
    std::string page = plexo_app::describe_class(c);
    EXPECT_NE(page.find("## Contents\n\n- [A patcher's words](#a-patchers-words)\n- [Last one](#last-one)\n"
                        "- [Messages](#messages)\n- [Inlets](#inlets)\n- [Outlets](#outlets)\n- [Attributes](#attributes)\n\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("[Before]"), std::string::npos) << page;
}

// The synopsis names the class's own attributes with the values they take,
// wrapped under the name; the box's place, a second name and a hidden one
// are not among them.
TEST_F(Describe, TheSynopsisListsTheAttributesAPatcherTypes) {
    // Set by hand because class_with_docs would register the small class instead of the synopsis
    // one.
    next_class_name = "synopsis";
    fs::path dir = fs::temp_directory_path() / "describe_test_synopsis.resources";
    fs::create_directories(dir);
    std::ofstream(dir / "synopsis-docs.md", std::ios::binary) << "## synopsis\n\nGiven when made.\n";
    ASSERT_EQ(plexo_module_register_static("synopsis", dir.string().c_str(), &make_synopsis_class), ERR_NONE);
    std::string page = plexo_app::describe_class(plexo_class_find("synopsis"));
    // The first line is 63 columns long; adding [@brightness X] would make it 79, so this pins a
    // wrap before that width. The next line is indented by 9, the length of the name and its
    // blank.
    EXPECT_NE(page.find("## Synopsis\n\n```\n"
                        "synopsis [@lit 0|1] [@tint R G B A] [@shape 0|1|2] [@tune NAME]\n"
                        "         [@brightness X] [@steps N N N]\n```\n\nGiven when made.\n"),
              std::string::npos)
        << page;
}

TEST_F(Describe, APictureIsPaintedButItsScriptNotShown) {
    fs::path folder = fs::temp_directory_path() / "describe_test_picture";
    fs::remove_all(folder);
    fs::create_directories(folder);
    t_class *c = class_with_docs("pictured", "## summary\n\nA box.\n\n## picture A box with C#4\n\n"
                                             "```plexo\n.new pitchstaff\n61\n.paint p.png\n```\n");
    ASSERT_NE(c, nullptr);
    // The second argument is the folder the script's .paint writes into, while the page links the
    // bare file name. The title's # must survive in the picture's text.
    std::string page = plexo_app::describe_class(c, folder.string());
    EXPECT_EQ(page.rfind("# pictured\n\nA box.\n\n![A box with C#4](p.png)\n\n## Messages", 0), 0u) << page;
    EXPECT_TRUE(fs::exists(folder / "p.png"));
}

TEST_F(Describe, TheDocsSourceMayNotDescribeWhatTheClassLacks) {
    struct {
        const char *name;
        const char *docs;
        const char *reason;
    } cases[] = {
        {"stale_message", "## message blink\n\ngone\n",
         "the docs source describes a message the class lacks: blink"},
        {"stale_attribute", "## attribute glow\n\ngone\n",
         "the docs source describes an attribute the class lacks: glow"},
        {"unknown_kind", "## chapter One\n", "the docs source has a block of no known kind: ## chapter"},
        {"stale_called", "## called blink\n\ngone\n",
         "the docs source describes a message the class lacks: blink"},
        {"called_twice", "## message bang\n\nx\n\n## called bang\n\ny\n",
         "the docs source describes bang both as a message and as called by the host"},
        {"stale_inlet", "## inlet 0\n\nnumbers\n", "the docs source describes an inlet the box lacks: 0"},
        {"picture_without_script", "## picture Nothing\n\nno script\n",
         "picture \"Nothing\" has no script"},
        {"bad_example", "## example Broken\n\n```plexo\n.new pitchstaff\n.size 0 1\n```\n",
         "example \"Broken\", line 2: the width and height must be greater than 0"},
        {"loose_text", "A line before any block.\n## summary\n\nx\n",
         "the docs source has text before its first \"## \" line: A line before any block."},
    };
    for (const auto &k : cases) {
        t_class *c = class_with_docs(k.name, k.docs);
        ASSERT_NE(c, nullptr) << k.name;
        try {
            plexo_app::describe_class(c);
            // A non-fatal failure, so the remaining cases still run when one source is wrongly
            // accepted.
            ADD_FAILURE() << k.name << ": no refusal";
        } catch (const plexo_app::DescribeError &e) {
            EXPECT_EQ(std::string(e.what()), k.reason) << k.name;
        }
    }
}

}  // namespace
