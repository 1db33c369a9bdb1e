/*
 * object_test_support.h: what the object shell's tests share beyond the box
 * fixture: reading a box's current note and chord as text, and cases of
 * messages with the transcript they must give.
 */
#ifndef PITCHSTAFF_TESTS_OBJECT_SUPPORT_H
#define PITCHSTAFF_TESTS_OBJECT_SUPPORT_H

#include "support/box_fixture.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace box_test {

/* "C#4" for a note from a number, "name:c#4" for one from a name, with the
 * sign-keeping number: "Db4 -61". */
inline std::string note_text(const note_record &note)
{
    std::string out = note.kind == NOTE_KIND_NAME ? "name:" : "";
    out += note.name ? note.name->s_name : "<null>";
    return out + " " + std::to_string(note.number);
}

/* The chord in list order: "C4 60/100 E4 64/90". */
inline std::string chord_text(pitchstaff_instance *x)
{
    std::string out;
    for (chord_entry *entry = chord_first(x->chord); entry; entry = chord_next(x->chord, entry)) {
        if (!out.empty())
            out += ", ";
        out += note_text(entry->note) + "/" + std::to_string(entry->velocity);
    }
    return out;
}

/* An attribute of a box, read through its getter, as text ("0 0 75 198");
 * "<absent>" when the box has no such attribute. */
inline std::string attribute_value(t_object *box, const char *name)
{
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_get(box, gensym(name), &argc, &argv) != 0)
        return "<absent>";
    std::string text = atoms_text(argc, argv);
    sysmem_freeptr(argv);
    return text;
}

/* One step of a case: a message as box_fixture::send reads it, at an inlet. */
struct step {
    std::string message;
    t_atom_long inlet = 0;
};

/* Messages sent to a new box (monophonic unless `polyphonic`), first the
 * `setup` ones, whose output is dropped, then `messages`, whose transcript
 * must be `expected`; afterwards the current note, velocity and chord must
 * read as given (empty texts are not checked). */
struct message_case {
    const char *title;
    bool polyphonic;
    std::vector<step> setup;
    std::vector<step> messages;
    lines_t expected;
    std::string note = "";
    std::string velocity = "";
    std::string chord = "";
};

inline std::ostream &operator<<(std::ostream &out, const message_case &c)
{
    return out << c.title;
}

/* A case's title as a test name: "a float is truncated" gives
 * a_float_is_truncated. */
inline std::string title_as_test_name(const char *title)
{
    std::string name;
    for (const char *p = title; *p; ++p) {
        const bool word = std::isalnum(static_cast<unsigned char>(*p));
        if (word)
            name += *p;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

inline std::string message_case_name(const ::testing::TestParamInfo<message_case> &info)
{
    return title_as_test_name(info.param.title);
}

class message_case_test : public box_fixture,
                          public ::testing::WithParamInterface<message_case> {
protected:
    void run_case(const message_case &c)
    {
        t_object *box = make_box(c.polyphonic
                                     ? std::vector<std::pair<std::string, std::string>>{{"mode",
                                                                                         "1"}}
                                     : std::vector<std::pair<std::string, std::string>>{});
        ASSERT_NE(box, nullptr);
        for (const step &s : c.setup)
            send(box, s.message, s.inlet);
        clear_lines();
        for (const step &s : c.messages)
            send(box, s.message, s.inlet);
        EXPECT_EQ(lines(), c.expected);
        pitchstaff_instance *x = instance(box);
        if (!c.note.empty()) {
            EXPECT_EQ(note_text(x->note), c.note);
        }
        if (!c.velocity.empty()) {
            EXPECT_EQ(std::to_string(x->velocity), c.velocity);
        }
        if (!c.chord.empty()) {
            EXPECT_EQ(chord_text(x), c.chord == "-" ? "" : c.chord);
        }
    }
};

}  // namespace box_test

#endif
