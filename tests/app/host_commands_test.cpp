// Host commands against a box class that has none of the optional
// handlers: each command that needs one stops the run with the handler's
// name, and a release of the mouse passes silently.
#include "app_test_support.h"

#include "plexo/app/describe.hpp"

namespace {

// The smallest box class: a box header and nothing else.
struct bare_box {
    t_jbox box;
};

t_class *bare_class = nullptr;

void *bare_new(t_symbol *, int16_t argc, t_atom *argv) {
    auto *x = static_cast<bare_box *>(object_alloc(bare_class));
    if (!x) return nullptr;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    jbox_ready(&x->box);
    return x;
}

void bare_free(bare_box *x) { jbox_free(&x->box); }

void bare_entry(void *) {
    // the host casts each handler back to its real signature
    auto as_method = [](auto f) { return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f)); };
    bare_class = class_new("bare", as_method(bare_new), as_method(bare_free), sizeof(bare_box),
                           nullptr, ARGS_MESSAGE, 0);
    bare_class->c_flags |= CLASS_FLAG_DICTIONARY_ARG;
    jbox_initclass(bare_class, 0);
    class_register(gensym("box"), bare_class);
}

class BareBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!plexo_class_find("bare")) {
            ASSERT_EQ(plexo_module_register_static("bare", ".", bare_entry), ERR_NONE);
        }
    }

    void SetUp() override { ASSERT_EQ(reason_of(".new bare"), ""); }

    std::string reason_of(const std::string &line) { return session_.run(line); }

    app_test::recorded_session session_;
};

TEST_F(BareBox, CommandsNameTheHandlerTheBoxLacks) {
    struct {
        const char *line;
        const char *reason;
    } cases[] = {
        {".draw", "box has no paint handler"},
        {".paint box.svg", "box has no paint handler"},
        {".mousedown 1 2", "box has no mousedown handler"},
        {".mousedrag 1 2", "box has no mousedrag handler"},
        {".mouseup 1 2", ""},
        {".getvalue", "box has no getvalueof handler"},
        {".setvalue 60 100", "box has no setvalueof handler"},
        {".assist in 0", "box has no assist handler"},
        {".inletinfo 0", "box has no inletinfo handler"},
        {".legacy bare 10 20 30 40", "class bare has no stdargs handler"},
    };
    for (const auto &c : cases) EXPECT_EQ(reason_of(c.line), c.reason) << c.line;
}

TEST_F(BareBox, AMessageWithoutAHandlerIsRefusedOnTheConsoleAndTheRunGoesOn) {
    EXPECT_EQ(reason_of("60"), "");
    EXPECT_EQ(reason_of(".get patching_rect"), "");
    EXPECT_EQ(session_.transcript_text().substr(0, 37), "error bare: doesn't understand \"int\"\n");
}

TEST_F(BareBox, AReferencePageOfAClassWithoutNotesListsWhatTheClassHas) {
    std::string page = plexo_app::describe_class(bare_class);
    EXPECT_EQ(page.rfind("# bare\n\nA box class of the host.\n", 0), 0u) << page;
    EXPECT_NE(page.find("| `patching_rect` |"), std::string::npos) << page;
    // its one inlet has no help text to show, nor words of a docs source
    EXPECT_NE(page.find("## Inlets\n\n| Inlet | Help | What it takes |\n|---|---|---|\n| 0 |  |  |\n\n"),
              std::string::npos)
        << page;
}

}  // namespace
