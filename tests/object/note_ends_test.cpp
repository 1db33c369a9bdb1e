// Ending notes in monophonic mode (`noteoffs`): each note-on a sequence of
// numbers, names, presses, drags, releases, bangs and flushes sends is ended
// by exactly one note-off, in order; with `noteoffs 0` nothing is added.
#include "object_test_support.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace box_test;

namespace {

/* A step: a message as box_fixture::send reads it, or a pointer event
 * "down Y", "drag Y", "up Y" at height Y, or "value A..." written back as the
 * host's parameter storage does. */
using steps = std::vector<std::string>;

struct ends_case {
    const char *title;
    steps setup; /* sent first, their output dropped */
    steps sequence;
    const char *with;    /* what the outlets send with noteoffs 1: "velocity pitch, ..." */
    const char *without; /* ... and with noteoffs 0 */
    bool balanced = true; /* every note-on ended once, the last by a flush */
};

std::ostream &operator<<(std::ostream &out, const ends_case &c)
{
    return out << c.title;
}

class note_ends : public box_fixture, public ::testing::WithParamInterface<ends_case> {
protected:
    void play(t_object *box, const std::string &step)
    {
        std::istringstream words(step);
        std::string kind;
        words >> kind;
        if (kind == "down" || kind == "drag" || kind == "up") {
            double y = 0;
            words >> y;
            ASSERT_EQ(plexo_box_mouse(box, ("mouse" + kind).c_str(), 30, y, 0), 0) << step;
        } else if (kind == "value") {
            std::vector<t_atom> v = atoms(step.substr(kind.size()));
            ASSERT_EQ(plexo_box_setvalueof(box, static_cast<int32_t>(v.size()), v.data()), 0);
        } else {
            send(box, step);
        }
    }

    /* The outlets' pairs, "velocity pitch" each, joined by ", ". */
    std::string sent()
    {
        std::string text;
        std::string velocity;
        for (const std::string &line : lines()) {
            if (line.rfind("out 1 ", 0) == 0) {
                velocity = line.substr(6);
            } else if (line.rfind("out 0 ", 0) == 0) {
                text += (text.empty() ? "" : ", ") + velocity + " " + line.substr(6);
            }
        }
        return text;
    }

    std::string run(const ends_case &c, const char *noteoffs)
    {
        t_object *box = make_box({{"noteoffs", noteoffs}});
        for (const std::string &step : c.setup)
            play(box, step);
        clear_lines();
        for (const std::string &step : c.sequence)
            play(box, step);
        return sent();
    }
};

/* Every note-on is followed by the note-off of its pitch before another
 * note-on goes out, and nothing sounds at the end. */
std::string unbalanced(const std::string &pairs)
{
    std::istringstream in(pairs);
    std::string pair;
    bool sounding = false;
    long long sounding_pitch = 0;
    while (std::getline(in, pair, ',')) {
        long long velocity = 0;
        long long pitch = 0;
        std::istringstream(pair) >> velocity >> pitch;
        if (velocity != 0) {
            if (sounding)
                return "a note-on while " + std::to_string(sounding_pitch) + " sounds:" + pair;
            sounding = true;
            sounding_pitch = pitch;
        } else {
            if (!sounding || pitch != sounding_pitch)
                return "a note-off for no sounding note:" + pair;
            sounding = false;
        }
    }
    return sounding ? "still sounding: " + std::to_string(sounding_pitch) : "";
}

TEST_P(note_ends, each_note_on_is_ended_once_in_order)
{
    const ends_case &c = GetParam();
    const std::string with = run(c, "1");
    EXPECT_EQ(with, c.with);
    if (c.balanced) {
        EXPECT_EQ(unbalanced(with), "");
    }
}

TEST_P(note_ends, without_noteoffs_the_outlets_send_as_before)
{
    const ends_case &c = GetParam();
    EXPECT_EQ(run(c, "0"), c.without);
}

const ends_case ends_cases[] = {
    {"numbers end the note before", {}, {"60", "62", "62", "flush"},
     "64 60, 0 60, 64 62, 0 62, 64 62, 0 62", "64 60, 64 62, 64 62"},
    {"names and floats end the note before", {}, {"C4", "D#4 100", "Eb4", "60.7", "flush"},
     "64 60, 0 60, 100 63, 0 63, 100 63, 0 63, 100 60, 0 60", "64 60, 100 63, 100 63, 100 60"},
    {"a list ends the note before", {}, {"60", "list 62 90", "flush"},
     "64 60, 0 60, 90 62, 0 62", "64 60, 90 62"},
    {"set sends nothing and the next note ends the one sounding", {},
     {"60", "set 72", "bang", "flush"}, "64 60, 0 60, 64 72, 0 72", "64 60, 64 72"},
    {"bang ends the note before it sends it again", {}, {"60", "bang", "bang", "flush"},
     "64 60, 0 60, 64 60, 0 60, 64 60, 0 60", "64 60, 64 60, 64 60"},
    {"flush ends the sounding note once", {}, {"60", "flush", "flush"}, "64 60, 0 60",
     "64 60"},
    {"flush with nothing sent ends nothing", {}, {"flush"}, "", ""},
    {"a note's own note-off is not doubled", {}, {"60", "list 60 0", "list 62 64", "flush"},
     "64 60, 0 60, 64 62, 0 62", "64 60, 0 60, 64 62"},
    {"a name's own note-off is not doubled", {}, {"C4 100", "C4 0", "flush"}, "100 60, 0 60",
     "100 60, 0 60"},
    {"a velocity 0 of another pitch still ends the note sounding", {}, {"60", "list 62 0"},
     "64 60, 0 60, 0 62", "64 60, 0 62", false},
    {"the release ends the pressed note", {}, {"down 100", "up 100"}, "64 60, 0 60", "64 60"},
    {"a drag ends each note it leaves and the release the last", {},
     {"down 100", "drag 97", "drag 97", "drag 93", "up 93"},
     "64 60, 0 60, 64 62, 0 62, 64 64, 0 64", "64 60, 64 62, 64 64"},
    {"the release ends what the drag picked wherever it happens", {},
     {"down 100", "drag 97", "up 150"}, "64 60, 0 60, 64 62, 0 62", "64 60, 64 62"},
    {"press, release, press, release", {}, {"down 100", "up 100", "down 97", "up 97"},
     "64 60, 0 60, 64 62, 0 62", "64 60, 64 62"},
    {"a release after a note that came meanwhile leaves that note", {},
     {"down 100", "67", "up 100", "flush"}, "64 60, 0 60, 64 67, 0 67", "64 60, 64 67"},
    {"a release with nothing pressed ends nothing", {"60"}, {"up 100", "flush"}, "0 60", "",
     false},
    {"a release after flush ends nothing", {}, {"down 100", "flush", "up 100"}, "64 60, 0 60",
     "64 60"},
    {"a press ends a note that came as a number", {}, {"60", "down 97", "up 97"},
     "64 60, 0 60, 64 62, 0 62", "64 60, 64 62"},
    {"a stored value ends the note before", {}, {"60", "value 62 100", "flush"},
     "64 60, 0 60, 100 62, 0 62", "64 60, 100 62"},
    {"a sounding note is kept across polyphonic mode", {"60"},
     {"mode 1", "64", "flush", "mode 0", "list 62 64", "flush"}, "64 64, 0 64, 0 60, 64 62, 0 62",
     "64 64, 0 64, 64 62", false},
};

INSTANTIATE_TEST_SUITE_P(monophonic, note_ends, ::testing::ValuesIn(ends_cases),
                         [](const ::testing::TestParamInfo<ends_case> &param) {
                             return title_as_test_name(param.param.title);
                         });

class polyphonic_note_ends : public box_fixture {};

/* The chord ends its own notes; noteoffs adds nothing to it, and a release
 * there does nothing. */
TEST_F(polyphonic_note_ends, noteoffs_changes_nothing_in_polyphonic_mode)
{
    std::vector<lines_t> transcripts;
    for (const char *noteoffs : {"0", "1"}) {
        t_object *box = make_box({{"mode", "1"}, {"noteoffs", noteoffs}});
        clear_lines();
        send(box, "60");
        send(box, "62");
        ASSERT_EQ(plexo_box_mouse(box, "mousedown", 30, 93, 0), 0);
        ASSERT_EQ(plexo_box_mouse(box, "mouseup", 30, 93, 0), 0);
        send(box, "bang");
        send(box, "flush");
        send(box, "flush");
        transcripts.push_back(lines());
    }
    EXPECT_EQ(transcripts[1], transcripts[0]);
    EXPECT_EQ(transcripts[0], (lines_t{N,          out(1, 64), out(0, 60), R, N,
                                       out(1, 64), out(0, 62), R,          N, out(1, 64),
                                       out(0, 64), R,          out(1, 64), out(0, 64),
                                       out(1, 0),  out(0, 60), out(1, 0),  out(0, 62),
                                       out(1, 0),  out(0, 64), N,          R, N, R}));
}

/* The note-offs neither notify nor redraw, and leave the current note and
 * velocity as they were, so that bang sounds the note again. */
class monophonic_note_ends : public note_ends {};

/* The box follows the sounding note whatever noteoffs is, so that switching
 * it on ends the note sent while it was off, and only that one. */
TEST_F(monophonic_note_ends, a_note_sent_while_noteoffs_was_off_is_ended_once_it_is_on)
{
    t_object *box = make_box();
    send(box, "60");
    send(box, "62");
    clear_lines();
    send(box, "noteoffs 1");
    send(box, "64");
    send(box, "flush");
    EXPECT_EQ(sent(), "0 62, 64 64, 0 64");
}

TEST_F(monophonic_note_ends, a_release_or_flush_sends_the_note_off_alone)
{
    t_object *box = make_box({{"noteoffs", "1"}});
    ASSERT_EQ(plexo_box_mouse(box, "mousedown", 30, 100, 0), 0);
    clear_lines();
    ASSERT_EQ(plexo_box_mouse(box, "mouseup", 30, 100, 0), 0);
    EXPECT_EQ(lines(), (lines_t{out(1, 0), out(0, 60)}));
    pitchstaff_instance *x = instance(box);
    EXPECT_EQ(note_text(x->note), "C4 60");
    EXPECT_EQ(x->velocity, 64);
    send(box, "62");
    clear_lines();
    send(box, "flush");
    EXPECT_EQ(lines(), (lines_t{out(1, 0), out(0, 62)}));
    EXPECT_EQ(x->velocity, 64);
}

}  // namespace
