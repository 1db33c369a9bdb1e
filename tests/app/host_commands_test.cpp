// Host commands against a box class that has none of the optional
// handlers: each command that needs one stops the run with the handler's
// name, and a release of the mouse passes silently.
#include "app_test_support.h"

#include "plexo/app/describe.hpp"

#include <initializer_list>
#include <string>
#include <utility>

namespace {

// The smallest box class: a box header and nothing else.
struct bare_box {
    t_jbox box;
};

t_class *bare_class = nullptr;

// A box of class `c` that is its header alone.
void *header_box_new(t_class *c, int16_t argc, t_atom *argv) {
    auto *x = static_cast<bare_box *>(object_alloc(c));
    if (!x) return nullptr;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    jbox_ready(&x->box);
    return x;
}

void *bare_new(t_symbol *, int16_t argc, t_atom *argv) {
    return header_box_new(bare_class, argc, argv);
}

void bare_free(bare_box *x) { jbox_free(&x->box); }

// the host casts each handler back to its real signature
template <typename Function>
t_method as_method(Function *f) {
    return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f));
}

// A box class of header-only boxes, with the pointer handlers given (or
// none), registered.
t_class *header_box_class(const char *name, t_method constructor,
                          std::initializer_list<std::pair<const char *, t_method>> handlers) {
    t_class *c = class_new(name, constructor, as_method(bare_free), sizeof(bare_box), nullptr,
                           ARGS_MESSAGE, 0);
    c->c_flags |= CLASS_FLAG_DICTIONARY_ARG;
    jbox_initclass(c, 0);
    for (const auto &[message, handler] : handlers) class_addmethod(c, handler, message, ARGS_DIRECT, 0);
    class_register(gensym("box"), c);
    return c;
}

void bare_entry(void *) { bare_class = header_box_class("bare", as_method(bare_new), {}); }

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

// A box class whose pointer handlers keep the event they were last given,
// so that a script's modifier words can be read as the bits a box sees.
t_class *keys_class = nullptr;
std::string keys_seen;

void *keys_new(t_symbol *, int16_t argc, t_atom *argv) {
    return header_box_new(keys_class, argc, argv);
}

void keys_seen_as(const char *kind, t_pt point, t_atom_long modifiers) {
    keys_seen = std::string(kind) + " " + std::to_string(static_cast<int>(point.y)) + " " +
                std::to_string(modifiers);
}
void keys_mousedown(bare_box *, t_object *, t_pt point, t_atom_long modifiers) {
    keys_seen_as("down", point, modifiers);
}
void keys_mousedrag(bare_box *, t_object *, t_pt point, t_atom_long modifiers) {
    keys_seen_as("drag", point, modifiers);
}
void keys_mouseup(bare_box *, t_object *, t_pt point, t_atom_long modifiers) {
    keys_seen_as("up", point, modifiers);
}

void keys_entry(void *) {
    keys_class = header_box_class("keys", as_method(keys_new),
                                  {{"mousedown", as_method(keys_mousedown)},
                                   {"mousedrag", as_method(keys_mousedrag)},
                                   {"mouseup", as_method(keys_mouseup)}});
}

TEST(ModifierKeys, EachPointerCommandHandsItsKeysToTheBoxAsTheHostsBits) {
    if (!plexo_class_find("keys")) {
        ASSERT_EQ(plexo_module_register_static("keys", ".", keys_entry), ERR_NONE);
    }
    app_test::recorded_session session;
    ASSERT_EQ(session.run(".new keys"), "");
    struct {
        const char *line;
        const char *seen;
    } cases[] = {
        {".mousedown 1 2", "down 2 0"},
        {".mousedown 1 2 shift", "down 2 1"},
        {".mousedrag 1 3 control", "drag 3 2"},
        {".mousedrag 1 3 ctrl", "drag 3 2"},
        {".mouseup 1 4 alt", "up 4 4"},
        {".mouseup 1 4 option", "up 4 4"},
        {".mousedown 1 5 command", "down 5 8"},
        {".mousedown 1 5 cmd", "down 5 8"},
        {".mousedown 1 6 shift alt", "down 6 5"},
        {".mousedown 1 6 shift shift", "down 6 1"},
        {".mousedown 1 7 5", "down 7 5"},
        {".mousedown 1 7 0", "down 7 0"},
        {".mousedown 1 7 15", "down 7 15"},
        {".mousedrag 1 8 1 alt", "drag 8 5"},
    };
    for (const auto &c : cases) {
        keys_seen.clear();
        EXPECT_EQ(session.run(c.line), "") << c.line;
        EXPECT_EQ(keys_seen, c.seen) << c.line;
    }
    keys_seen.clear();
    EXPECT_NE(session.run(".mousedown 1 9 16"), "") << "a bit the host does not have";
    EXPECT_EQ(keys_seen, "") << "a refused line reaches no handler";
}

}  // namespace
