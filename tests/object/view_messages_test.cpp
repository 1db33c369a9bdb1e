// The pointer handlers: what presses and drags send, toggle and repaint.
#include "object_test_support.h"

#include <string>
#include <utility>
#include <vector>

using namespace box_test;

namespace {

/* One pointer event: "mousedown" or "mousedrag" at a height. */
struct pointer_event {
    const char *kind;
    double y;
};

struct gesture_case {
    const char *title;
    double height;
    bool polyphonic;
    std::vector<std::string> setup;   // messages sent first, output dropped
    std::vector<pointer_event> events;
    lines_t expected;
    std::string note;                 // current note's name afterwards
    int32_t velocity;
    std::vector<int64_t> chord;       // chord numbers afterwards
};

std::vector<int64_t> chord_numbers(pitchstaff_instance *x)
{
    std::vector<int64_t> out;
    for (chord_entry *e = chord_first(x->chord); e; e = chord_next(x->chord, e))
        out.push_back(e->note.number);
    return out;
}

class mouse : public box_fixture {};

TEST_F(mouse, presses_and_drags_send_toggle_and_repaint)
{
    const gesture_case cases[] = {
        {"a monophonic press sends 64 and the number", 198, false, {},
         {{"mousedown", 100}}, {N, out(1, 64), out(0, 60), R}, "C4", 64, {}},
        {"a monophonic press leaves the chord alone", 198, false, {"mode 1", "60", "mode 0"},
         {{"mousedown", 100}}, {N, out(1, 64), out(0, 60), R}, "C4", 64, {60}},
        {"a press on the drawn middle-C line picks C#4", 198, false, {},
         {{"mousedown", 99}}, {N, out(1, 64), out(0, 61), R}, "C#4", 64, {}},
        {"the centre of a 64-high box picks C4", 64, false, {},
         {{"mousedown", 32}}, {N, out(1, 64), out(0, 60), R}, "C4", 64, {}},
        {"a polyphonic press adds the note", 198, true, {},
         {{"mousedown", 100}}, {N, out(1, 64), out(0, 60), R}, "C4", 64, {60}},
        {"a polyphonic press on a held note removes it with a note-off", 198, true,
         {"62", "60", "60"}, {{"mousedown", 100}}, {N, out(1, 0), out(0, 60), R}, "C4", 0,
         {62, 60}},
        {"a pitch held only as a flat is not matched", 198, true, {"-61"},
         {{"mousedown", 99}}, {N, out(1, 64), out(0, 61), R}, "C#4", 64, {-61, 61}},
        {"a monophonic drag on the same note sends nothing", 198, false, {},
         {{"mousedown", 100}, {"mousedrag", 99.5}, {"mousedrag", 100}},
         {N, out(1, 64), out(0, 60), R, N, R, N, R}, "C4", 64, {}},
        {"a monophonic drag to another note sends it once", 198, false, {},
         {{"mousedown", 100}, {"mousedrag", 97}, {"mousedrag", 97}},
         {N, out(1, 64), out(0, 60), R, N, out(1, 64), out(0, 62), R, N, R}, "D4", 64, {}},
        {"a polyphonic drag that stays on one note leaves it held", 198, true, {},
         {{"mousedown", 100}, {"mousedrag", 100}, {"mousedrag", 99.5}, {"mousedrag", 100}},
         {N, out(1, 64), out(0, 60), R, N, R, N, R, N, R}, "C4", 64, {60}},
        {"a polyphonic drag that stays on a note it took out leaves it out", 198, true, {"60"},
         {{"mousedown", 100}, {"mousedrag", 100}, {"mousedrag", 100}},
         {N, out(1, 0), out(0, 60), R, N, R, N, R}, "C4", 0, {}},
        {"a polyphonic drag back onto a note toggles it with a note-off", 198, true, {},
         {{"mousedown", 100}, {"mousedrag", 97}, {"mousedrag", 97}, {"mousedrag", 100}},
         {N, out(1, 64), out(0, 60), R, N, out(1, 64), out(0, 62), R, N, R, N, out(1, 0),
          out(0, 60), R},
         "C4", 0, {62}},
        {"a polyphonic drag to another note sends its toggle", 198, true, {"62"},
         {{"mousedown", 100}, {"mousedrag", 97}, {"mousedrag", 93}},
         {N, out(1, 64), out(0, 60), R, N, out(1, 0), out(0, 62), R, N, out(1, 64),
          out(0, 64), R},
         "E4", 64, {60, 64}},
        {"dragging above the box keeps rising", 198, false, {},
         {{"mousedown", 100}, {"mousedrag", -100}},
         {N, out(1, 64), out(0, 60), R, N, out(1, 64), out(0, 174), R}, "F#13", 64, {}},
        {"dragging below the box goes negative and is sent as a magnitude", 198, false, {},
         {{"mousedown", 198}, {"mousedrag", 218}, {"mousedrag", 219}, {"mousedrag", 240}},
         {N, out(1, 64), out(0, 4), R, N, R, N, out(1, 64), out(0, 8), R, N, out(1, 64),
          out(0, 20), R},
         "Ab0", 64, {}},
    };
    for (const gesture_case &c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::pair<std::string, std::string>> saved = {{"patching_rect", "0 0 75 " + std::to_string(c.height)}};
        if (c.polyphonic)
            saved.push_back({"mode", "1"});
        t_object *box = make_box(saved);
        ASSERT_NE(box, nullptr);
        for (const std::string &m : c.setup)
            send(box, m);
        clear_lines();
        for (const pointer_event &e : c.events)
            ASSERT_EQ(plexo_box_mouse(box, e.kind, 30, e.y, 0), 0);
        EXPECT_EQ(lines(), c.expected);
        pitchstaff_instance *x = instance(box);
        EXPECT_STREQ(x->note.name->s_name, c.note.c_str());
        EXPECT_EQ(x->velocity, c.velocity);
        EXPECT_EQ(chord_numbers(x), c.chord);
        EXPECT_EQ(x->last_note.name, x->note.name);
        EXPECT_EQ(x->last_note.number, x->note.number);
    }
}

// Every note-on a polyphonic gesture sends is held in the chord, so flush
// ends it; bang repeats what the gesture left as the current note.
TEST_F(mouse, every_note_a_polyphonic_drag_sounds_is_ended_by_flush)
{
    t_object *box = make_box({{"mode", "1"}});
    ASSERT_EQ(plexo_box_mouse(box, "mousedown", 30, 100, 0), 0);   // C4 on
    ASSERT_EQ(plexo_box_mouse(box, "mousedrag", 30, 100, 0), 0);
    ASSERT_EQ(plexo_box_mouse(box, "mousedrag", 30, 97, 0), 0);    // D4 on
    ASSERT_EQ(plexo_box_mouse(box, "mousedrag", 30, 97, 0), 0);
    clear_lines();
    send(box, "bang");
    send(box, "flush");
    EXPECT_EQ(lines(), (lines_t{out(1, 64), out(0, 62), out(1, 0), out(0, 60), out(1, 0),
                                out(0, 62), N, R}));
}

TEST_F(mouse, the_horizontal_position_plays_no_part)
{
    t_object *box = make_box();
    for (double px : {-500.0, 0.0, 37.5, 1e9}) {
        SCOPED_TRACE(px);
        clear_lines();
        ASSERT_EQ(plexo_box_mouse(box, "mousedown", px, 97, 0), 0);
        EXPECT_EQ(lines(), (lines_t{N, out(1, 64), out(0, 62), R}));
    }
}

TEST_F(mouse, a_chord_entry_that_gets_no_memory_is_not_added_but_the_press_goes_on)
{
    t_object *box = make_box({{"mode", "1"}});
    clear_lines();
    plexo_sysmem_fail_next(1);
    ASSERT_EQ(plexo_box_mouse(box, "mousedown", 30, 100, 0), 0);
    plexo_sysmem_fail_next(0);
    EXPECT_EQ(lines(), (lines_t{N, out(1, 64), out(0, 60), R}));
    EXPECT_TRUE(chord_numbers(instance(box)).empty());
}

TEST_F(mouse, bang_after_a_pick_sends_the_picked_note_again)
{
    t_object *box = make_box({{"mode", "1"}});
    send(box, "60");
    ASSERT_EQ(plexo_box_mouse(box, "mousedown", 30, 100, 0), 0);   // removes C4
    clear_lines();
    send(box, "bang");
    EXPECT_EQ(lines(), (lines_t{out(1, 0), out(0, 60)}));
}

}  // namespace

namespace {

/* Every operation of a view's last paint as `.draw` prints it. */
std::vector<std::string> drawn(plexo_view *view)
{
    std::vector<std::string> out;
    char line[512];
    for (t_atom_long i = 0; i < plexo_view_op_count(view); ++i) {
        plexo_draw_op_format(plexo_view_op(view, i), line, sizeof line);
        out.push_back(line);
    }
    return out;
}

class layers : public box_fixture {};

/* A host that keeps no layers offers no layer calls: a box made there draws
 * its staves, clefs and signature at every paint, the same operations as a
 * box that keeps them in the host's layer. */
TEST_F(layers, a_host_without_layers_gets_the_same_paints)
{
    ASSERT_NE(pitchstaff_globals.layer_calls, nullptr) << "the stand-in keeps layers";
    const std::vector<std::pair<std::string, std::string>> saved = {{"mode", "1"},
                                                                    {"key", "Eb"}};
    plexo_view *view = plexo_view_new(PLEXO_VIEW_RECORDING, 1);
    ASSERT_NE(view, nullptr);
    std::vector<std::vector<std::string>> paints[2];
    for (int without = 0; without < 2; ++without) {
        const t_layer_calls *kept = pitchstaff_globals.layer_calls;
        if (without)
            pitchstaff_globals.layer_calls = nullptr;
        t_object *box = make_box(saved);
        pitchstaff_globals.layer_calls = kept;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(reinterpret_cast<pitchstaff_instance *>(box)->layer.calls,
                  without ? nullptr : kept);
        for (const char *message : {"chord 63 100 67 100 70 100", "chord 61 100", "clear"}) {
            send(box, message);
            ASSERT_EQ(plexo_box_paint(box, view), 0) << message;
            paints[without].push_back(drawn(view));
        }
    }
    plexo_view_free(view);
    EXPECT_EQ(paints[0], paints[1]);
}

}  // namespace
