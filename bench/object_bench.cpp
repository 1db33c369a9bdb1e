// object_bench.cpp: the object on the host's message path and its painting
// path, as the host meets it: messages through dispatch to both outlets,
// chords, the mouse, paints on each back-end, and what a box holds.
#include "bench_support.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using bench::allocation_meter;

// "chord 1 100 2 100 ..." of `count` pairs from `first` up.
std::vector<t_atom> chord_atoms(int first, int count, int velocity = 100)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(first + i) + " " + std::to_string(velocity) + " ";
    return bench::atoms(text);
}

struct message {
    const char *name;
    t_atom_long inlet;
    const char *selector;
    const char *args;
};

// One message sent over and over to a monophonic or polyphonic box. In
// polyphonic mode a note message is followed by its note-off and the velocity
// again at the right inlet, so that the chord stays empty: the time is that of
// the three messages.
void send_message(benchmark::State &state, message m, bool poly)
{
    bench::observe_quietly();
    t_object *box = bench::make_box({poly ? "mode 1" : "mode 0"});
    t_symbol *selector = gensym(m.selector);
    std::vector<t_atom> args = bench::atoms(m.args);
    std::vector<t_atom> off = bench::atoms("61 0"), velocity = bench::atoms("64");
    t_symbol *list = gensym("list"), *int_selector = gensym("int");
    const bool pair = poly && m.inlet == 0 && std::string(m.selector) != "set";
    allocation_meter meter;
    for (auto _ : state) {
        plexo_send(box, m.inlet, selector, static_cast<int16_t>(args.size()), args.data());
        if (pair) {
            plexo_send(box, 0, list, 2, off.data());
            plexo_send(box, 1, int_selector, 1, velocity.data());
        }
    }
    meter.report(state);
    plexo_box_free(box);
}

void register_messages()
{
    static const message messages[] = {
        {"int", 0, "int", "61"},      {"float", 0, "float", "61.5"},
        {"list", 0, "list", "61 100"}, {"name", 0, "C#4", ""},
        {"set", 0, "set", "61 100"},  {"bang", 0, "bang", ""},
        {"in1", 1, "int", "90"},
    };
    for (const message &m : messages) {
        benchmark::RegisterBenchmark((std::string("msg_") + m.name).c_str(), send_message, m,
                                     false);
        benchmark::RegisterBenchmark((std::string("msg_") + m.name + "_poly").c_str(),
                                     send_message, m, true);
    }
}

// gensym of a name the table holds: a selector's three letters, a longer
// attribute name.
void symbol_lookup(benchmark::State &state, const char *text)
{
    bench::load_modules();
    gensym(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(gensym(text));
}

// A chord of `pairs` pairs replacing one of as many (the note-offs of the
// old chord go out first, as the message does).
void chord_replacing(benchmark::State &state)
{
    bench::observe_quietly();
    const int pairs = static_cast<int>(state.range(0));
    t_object *box = bench::make_box({"mode 1"});
    t_symbol *chord = gensym("chord");
    std::vector<t_atom> a = chord_atoms(1, pairs), b = chord_atoms(2, pairs);
    plexo_send(box, 0, chord, static_cast<int16_t>(a.size()), a.data());
    allocation_meter meter;
    bool flip = false;
    for (auto _ : state) {
        std::vector<t_atom> &v = flip ? a : b;
        plexo_send(box, 0, chord, static_cast<int16_t>(v.size()), v.data());
        flip = !flip;
    }
    meter.report(state);
    plexo_box_free(box);
}

// A polyphonic box holding `held` notes (MIDI 1 up) takes the timed
// message, then the untimed one that puts the chord back as it was. The
// timed message is timed by hand (the steady clock around it, about 20 ns
// of its own): pausing the benchmark's timer costs more than a note-off.
void timed_then_restored(benchmark::State &state, int held, const char *timed,
                         const std::vector<t_atom> &timed_args, const char *restore,
                         const std::vector<t_atom> &restore_args)
{
    bench::observe_quietly();
    t_object *box = bench::make_box({"mode 1"});
    std::vector<t_atom> chord = chord_atoms(1, held);
    if (held)
        plexo_send(box, 0, gensym("chord"), static_cast<int16_t>(chord.size()), chord.data());
    t_symbol *timed_selector = gensym(timed), *restore_selector = gensym(restore);
    std::vector<t_atom> t = timed_args, r = restore_args;
    allocation_meter meter;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        plexo_send(box, 0, timed_selector, static_cast<int16_t>(t.size()), t.data());
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        meter.pause();
        plexo_send(box, 0, restore_selector, static_cast<int16_t>(r.size()), r.data());
        meter.resume();
    }
    meter.report(state);
    plexo_box_free(box);
}

// A chord into an empty chord list (then cleared).
void chord_into_empty(benchmark::State &state)
{
    const int pairs = static_cast<int>(state.range(0));
    timed_then_restored(state, 0, "chord", chord_atoms(1, pairs), "clear", {});
}

// With notes held, the note-off of the one that arrived last (the search
// walks the whole chord), then the same note on again.
void noteoff_held(benchmark::State &state)
{
    const int held = static_cast<int>(state.range(0));
    timed_then_restored(state, held, "list", bench::atoms(std::to_string(held) + " 0"), "list",
                        bench::atoms(std::to_string(held) + " 100"));
}

// `flush` of a held chord: its note-offs and the list emptied (then the
// chord again).
void flush_held(benchmark::State &state)
{
    const int held = static_cast<int>(state.range(0));
    timed_then_restored(state, held, "flush", {}, "chord", chord_atoms(1, held));
}

// A press on the middle-C place, and a drag that moves between two notes.
void mouse(benchmark::State &state, bool drag, bool poly)
{
    bench::observe_quietly();
    t_object *box = bench::make_box({poly ? "mode 1" : "mode 0"});
    plexo_box_mouse(box, "mousedown", 30, 99, 0);
    double y = 90;
    allocation_meter meter;
    for (auto _ : state) {
        if (drag) {
            plexo_box_mouse(box, "mousedrag", 30, y, 0);
            y = y == 90 ? 80 : 90;
        } else {
            plexo_box_mouse(box, "mousedown", 30, 99, 0);
        }
    }
    meter.report(state);
    plexo_box_free(box);
}

// A box holding `notes` notes: a monophonic C#4 for one (the note the
// peer renders, with its sharp), otherwise a polyphonic chord from MIDI 40
// up (126 notes: from 1 up).
t_object *box_with_notes(int notes)
{
    if (notes == 1) {
        t_object *box = bench::make_box();
        std::vector<t_atom> c_sharp = bench::atoms("61");
        plexo_send(box, 0, gensym("int"), 1, c_sharp.data());
        return box;
    }
    t_object *box = bench::make_box({"mode 1"});
    std::vector<t_atom> a = chord_atoms(notes >= 126 ? 1 : 40, notes);
    plexo_send(box, 0, gensym("chord"), static_cast<int16_t>(a.size()), a.data());
    return box;
}

// Paints the box once on a view of `kind`, so that the timed paints find the
// glyphs built; null (and the case skipped) where this build has no such
// back-end.
plexo_view *first_paint(benchmark::State &state, t_object *box, int kind)
{
    plexo_view *view = plexo_view_new(kind, 1.0);
    if (view && plexo_box_paint(box, view) == 0)
        return view;
    state.SkipWithError("this build cannot paint on that back-end");
    plexo_view_free(view);
    return nullptr;
}

// One paint on a view of its own, made before it and freed after it, as a
// newly opened patcher window paints.
void paint_on_new_view(t_object *box, int kind)
{
    plexo_view *fresh = plexo_view_new(kind, 1.0);
    plexo_box_paint(box, fresh);
    plexo_view_free(fresh);
}

// The timed paints, each on a new view.
void paint_on_new_views(benchmark::State &state, t_object *box, int kind)
{
    allocation_meter meter;
    for (auto _ : state)
        paint_on_new_view(box, kind);
    meter.report(state);
}

// The box painted again and again on one view of `kind`; the box is freed.
void time_kept_view_paints(benchmark::State &state, t_object *box, int kind)
{
    if (plexo_view *view = first_paint(state, box, kind)) {
        allocation_meter meter;
        for (auto _ : state)
            plexo_box_paint(box, view);
        meter.report(state);
        plexo_view_free(view);
    }
    plexo_box_free(box);
}

// Paints as written, or with `engrave 1` beside them.
void paint(benchmark::State &state, int kind, bool engrave)
{
    plexo_set_observer(nullptr);
    t_object *box = box_with_notes(static_cast<int>(state.range(0)));
    std::vector<t_atom> on = bench::atoms("1");
    if (engrave)
        plexo_attr_set(box, gensym("engrave"), 1, on.data());
    time_kept_view_paints(state, box, kind);
}

// An eight-note chord of thirds and seconds over three staves, in a box
// wide enough for its labels, painted on a kept view with `labels` at
// `labels` (0: none) and `engrave` as given: the labels' cost is the
// difference from the case without them.
void paint_labelled(benchmark::State &state, int kind, int labels)
{
    plexo_set_observer(nullptr);
    t_object *box = bench::make_box({"mode 1", "patching_rect 0 0 150 198",
                                     "labels " + std::to_string(labels),
                                     "engrave " + std::to_string(state.range(0))});
    std::vector<t_atom> a = bench::atoms("C3 100 G3 100 C4 100 D4 100 E4 100 G4 100 B4 100 F#5 100");
    plexo_send(box, 0, gensym("chord"), static_cast<int16_t>(a.size()), a.data());
    time_kept_view_paints(state, box, kind);
}

// An eight-note chord of thirds in a box 150 wide, in no key or in C-sharp
// major (a seven-sharp signature on each staff), painted on a kept view
// (range 0) or on a new view each time (range 1). Without a key the chord
// is C4 E4 ... C6, in C-sharp major C#4 E#4 ... C#6: the same heads, none
// with a sign, so that the signature's cost is the difference.
void paint_keyed(benchmark::State &state, int kind, const char *key)
{
    plexo_set_observer(nullptr);
    t_object *box =
        bench::make_box({"mode 1", "patching_rect 0 0 150 198", std::string("key ") + key});
    std::vector<t_atom> a = bench::atoms(key[0] == 'C'
                                             ? "61 100 65 100 68 100 72 100 75 100 78 100 82 100 85 100"
                                             : "60 100 64 100 67 100 71 100 74 100 77 100 81 100 84 100");
    plexo_send(box, 0, gensym("chord"), static_cast<int16_t>(a.size()), a.data());
    if (state.range(0) == 0) {
        time_kept_view_paints(state, box, kind);
        return;
    }
    if (plexo_view *view = first_paint(state, box, kind)) {
        plexo_view_free(view);
        paint_on_new_views(state, box, kind);
    }
    plexo_box_free(box);
}

// The engraved repaint of the thirteen notes C4 to C5 in a box `range(0)`
// wide: 75 (the default) draws the chord smaller to fit between the clefs
// and the staff lines' end, 160 at full size.
void paint_engraved_cluster(benchmark::State &state, int kind)
{
    plexo_set_observer(nullptr);
    const std::string rect = "patching_rect 0 0 " + std::to_string(state.range(0)) + " 198";
    t_object *box = bench::make_box({"mode 1", "engrave 1", rect});
    std::vector<t_atom> a = chord_atoms(60, 13);
    plexo_send(box, 0, gensym("chord"), static_cast<int16_t>(a.size()), a.data());
    time_kept_view_paints(state, box, kind);
}

// Paints on a view of its own each time, as a newly opened patcher window
// does: nothing of this box's earlier paints helps, only what the process
// keeps of pictures of that size (the background, staves and clefs, known
// once the process has seen a box of the size paint two different notes;
// the warm-up paints another note first for that).
void paint_fresh(benchmark::State &state, int kind)
{
    plexo_set_observer(nullptr);
    const int notes = static_cast<int>(state.range(0));
    t_object *other = box_with_notes(notes == 1 ? 40 : 1);
    if (plexo_view *view = first_paint(state, other, kind))
        plexo_view_free(view);
    plexo_box_free(other);
    t_object *box = box_with_notes(notes);
    if (plexo_view *view = first_paint(state, box, kind)) {
        plexo_view_free(view);
        paint_on_new_views(state, box, kind);
    }
    plexo_box_free(box);
}

// ---- The named paint cases. Each starts by forgetting what the process
// keeps of earlier pictures, so that its figure does not depend on the
// cases run before it; each reports what it reuses as counters (a test
// reads them): `boxes_at_size`, the different boxes painted at the box's
// size in the case, and `documents/op`, the glyph documents made per timed
// paint.

// The counters of what a named case reused.
void report_reuse(benchmark::State &state, t_object *box, t_atom_long documents_before)
{
    t_rect rect{};
    plexo_view *view = plexo_view_new(PLEXO_VIEW_NONE, 1.0);
    jbox_get_rect_for_view(box, plexo_view_object(view), &rect);
    plexo_view_free(view);
    state.counters["boxes_at_size"] =
        static_cast<double>(plexo_boxes_painted_at(rect.width, rect.height));
    state.counters["documents/op"] =
        static_cast<double>(plexo_svg_documents_created() - documents_before) /
        static_cast<double>(state.iterations());
}

// A view kept open, the box unchanged since its last paint on it.
void paint_kept(benchmark::State &state, int kind)
{
    plexo_set_observer(nullptr);
    plexo_pictures_forget_kept();
    t_object *box = box_with_notes(static_cast<int>(state.range(0)));
    if (plexo_view *view = first_paint(state, box, kind)) {
        const t_atom_long documents = plexo_svg_documents_created();
        allocation_meter meter;
        for (auto _ : state)
            plexo_box_paint(box, view);
        meter.report(state);
        report_reuse(state, box, documents);
        plexo_view_free(view);
    }
    plexo_box_free(box);
}

// A new view of a lone box: the box was painted once before (its glyphs
// are built), and no other box of its size has been painted.
void paint_new_view(benchmark::State &state, int kind)
{
    plexo_set_observer(nullptr);
    plexo_pictures_forget_kept();
    t_object *box = box_with_notes(static_cast<int>(state.range(0)));
    if (plexo_view *view = first_paint(state, box, kind)) {
        plexo_view_free(view);
        const t_atom_long documents = plexo_svg_documents_created();
        paint_on_new_views(state, box, kind);
        report_reuse(state, box, documents);
    }
    plexo_box_free(box);
}

// A new box's first paint, on a new view, in a process that has made and
// painted boxes before: the box's glyph documents are built in the paint.
// Making and freeing the box are not timed.
void paint_new_box(benchmark::State &state, int kind)
{
    plexo_set_observer(nullptr);
    plexo_pictures_forget_kept();
    const int notes = static_cast<int>(state.range(0));
    t_object *warm = box_with_notes(notes);
    if (plexo_view *view = first_paint(state, warm, kind)) {
        plexo_view_free(view);
        const t_atom_long documents = plexo_svg_documents_created();
        allocation_meter meter;
        for (auto _ : state) {
            meter.pause();
            t_object *box = box_with_notes(notes);
            meter.resume();
            const auto start = std::chrono::steady_clock::now();
            paint_on_new_view(box, kind);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            meter.pause();
            plexo_box_free(box);
            meter.resume();
        }
        meter.report(state);
        report_reuse(state, warm, documents);
    }
    plexo_box_free(warm);
}

// A view opened on a lone box and kept open: after its first paint the
// note changes (C#4 to E4 and back), and the next paint is timed. Each
// round opens a view of its own, as a patcher window does, so the timed
// paint finds nothing of the view warm but what its first paint left.
void paint_kept_change(benchmark::State &state, int kind)
{
    plexo_set_observer(nullptr);
    plexo_pictures_forget_kept();
    t_object *box = box_with_notes(1);
    t_symbol *int_selector = gensym("int");
    std::vector<t_atom> notes[2] = {bench::atoms("64"), bench::atoms("61")};
    if (plexo_view *view = first_paint(state, box, kind)) {
        plexo_view_free(view);
        const t_atom_long documents = plexo_svg_documents_created();
        int which = 0;
        allocation_meter meter;
        for (auto _ : state) {
            meter.pause();
            plexo_view *opened = plexo_view_new(kind, 1.0);
            plexo_box_paint(box, opened);
            plexo_send(box, 0, int_selector, 1, notes[which].data());
            meter.resume();
            const auto start = std::chrono::steady_clock::now();
            plexo_box_paint(box, opened);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            meter.pause();
            plexo_view_free(opened);
            meter.resume();
            which ^= 1;
        }
        meter.report(state);
        report_reuse(state, box, documents);
    }
    plexo_box_free(box);
}

// A kept view of a box whose 126 notes change between paints (the chord
// message is not timed): `whole`, every note moves up or down a step (the
// chords MIDI 1 to 126 and 2 to 127 in turn); otherwise only the note that
// arrived last changes (126 or 127), as when one key of a held chord is
// played again.
void paint_chord_change(benchmark::State &state, int kind, bool whole)
{
    plexo_set_observer(nullptr);
    t_object *box = box_with_notes(126);
    std::vector<t_atom> chords[2] = {chord_atoms(1, 126), chord_atoms(whole ? 2 : 1, 126)};
    if (!whole)
        atom_setlong(&chords[1][chords[1].size() - 2], 127);
    t_symbol *chord = gensym("chord");
    if (plexo_view *view = first_paint(state, box, kind)) {
        int which = 1;
        allocation_meter meter;
        for (auto _ : state) {
            meter.pause();
            std::vector<t_atom> &c = chords[which];
            plexo_send(box, 0, chord, static_cast<int16_t>(c.size()), c.data());
            meter.resume();
            const auto start = std::chrono::steady_clock::now();
            plexo_box_paint(box, view);
            const auto stop = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
            which ^= 1;
        }
        meter.report(state);
        plexo_view_free(view);
    }
    plexo_box_free(box);
}

// A note that moves between two places at every paint, as while dragging.
void paint_moving(benchmark::State &state, int kind)
{
    bench::observe_quietly();
    t_object *box = bench::make_box();
    if (plexo_view *view = first_paint(state, box, kind)) {
        t_symbol *int_selector = gensym("int");
        std::vector<t_atom> notes[2] = {bench::atoms("61"), bench::atoms("64")};
        int which = 0;
        allocation_meter meter;
        for (auto _ : state) {
            meter.pause();
            plexo_send(box, 0, int_selector, 1, notes[which].data());
            meter.resume();
            plexo_box_paint(box, view);
            which ^= 1;
        }
        meter.report(state);
        plexo_view_free(view);
    }
    plexo_box_free(box);
}

// A change of foreground colour rebuilds the seven glyph documents at the
// next paint; the paint (on the recording back-end, or on cairo) is included.
void glyph_rebuild(benchmark::State &state, int kind)
{
    plexo_set_observer(nullptr);
    t_object *box = bench::make_box();
    if (plexo_view *view = first_paint(state, box, kind)) {
        std::vector<t_atom> red = bench::atoms("1. 0. 0. 1."),
                            black = bench::atoms("0. 0. 0. 1.");
        t_symbol *fgcolor = gensym("fgcolor");
        bool flip = false;
        allocation_meter meter;
        for (auto _ : state) {
            plexo_attr_set(box, fgcolor, 4, flip ? black.data() : red.data());
            plexo_box_paint(box, view);
            flip = !flip;
        }
        meter.report(state);
        plexo_view_free(view);
    }
    plexo_box_free(box);
}

// The host allocator's bytes that one box holds after its first paint.
void box_bytes(benchmark::State &state)
{
    plexo_set_observer(nullptr);
    bench::load_modules();
    const t_atom_long before = plexo_sysmem_live_bytes();
    t_object *box = box_with_notes(static_cast<int>(state.range(0)));
    plexo_view *view = plexo_view_new(PLEXO_VIEW_RECORDING, 1.0);
    plexo_box_paint(box, view);
    const t_atom_long held = plexo_sysmem_live_bytes() - before;
    for (auto _ : state)
        benchmark::DoNotOptimize(held);
    state.counters["bytes"] = static_cast<double>(held);
    plexo_view_free(view);
    plexo_box_free(box);
}

// The process's resident memory now, in bytes (0 where it cannot be read).
// Free memory is handed back first, so that what the measured objects take
// is not served from pages an earlier case left resident.
long long resident_bytes()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    long long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(f);
    return resident * 4096;
}

// Resident memory, and the host allocator's bytes, per box (`view` false: a
// box after its first paint on a recording view, the view freed) or per open
// cairo view of one painted box; averaged over many, since the resident set
// grows by whole pages.
void resident_per(benchmark::State &state, bool view)
{
    constexpr int count = 256;
    plexo_set_observer(nullptr);
    bench::load_modules();
    t_object *shared = box_with_notes(1);
    plexo_view *first = plexo_view_new(view ? PLEXO_VIEW_PNG : PLEXO_VIEW_RECORDING, 1.0);
    if (plexo_box_paint(shared, first) != 0) {
        state.SkipWithError("this build cannot paint on that back-end");
        plexo_view_free(first);
        plexo_box_free(shared);
        return;
    }
    plexo_view_free(first);
    std::vector<t_object *> boxes;
    std::vector<plexo_view *> views;
    const long long rss_before = resident_bytes();
    const t_atom_long sysmem_before = plexo_sysmem_live_bytes();
    for (int i = 0; i < count; ++i) {
        if (view) {
            views.push_back(plexo_view_new(PLEXO_VIEW_PNG, 1.0));
            plexo_box_paint(shared, views.back());
        } else {
            boxes.push_back(box_with_notes(1));
            plexo_view *v = plexo_view_new(PLEXO_VIEW_RECORDING, 1.0);
            plexo_box_paint(boxes.back(), v);
            plexo_view_free(v);
        }
    }
    const double rss = static_cast<double>(resident_bytes() - rss_before) / count;
    const double sysmem = static_cast<double>(plexo_sysmem_live_bytes() - sysmem_before) / count;
    for (auto _ : state)
        benchmark::DoNotOptimize(rss);
    state.counters["bytes"] = rss;
    state.counters["sysmem_bytes"] = sysmem;
    for (plexo_view *v : views)
        plexo_view_free(v);
    for (t_object *b : boxes)
        plexo_box_free(b);
    plexo_box_free(shared);
}

void register_all()
{
    register_messages();
    // eight marks, names and numbers alike, on a monophonic box: the message
    // alone (nothing goes out)
    static const message highlight = {"highlight", 0, "highlight", "60 E4 67 Bb4 72 D5 76 F#5"};
    benchmark::RegisterBenchmark("msg_highlight_8", send_message, highlight, false);
    benchmark::RegisterBenchmark("symbol_short", symbol_lookup, "int");
    benchmark::RegisterBenchmark("symbol_long", symbol_lookup, "patching_rect");
    benchmark::RegisterBenchmark("chord", chord_replacing)->Arg(1)->Arg(8)->Arg(126);
    benchmark::RegisterBenchmark("chord_into_empty", chord_into_empty)->Arg(126)->UseManualTime();
    benchmark::RegisterBenchmark("noteoff", noteoff_held)->Arg(126)->UseManualTime();
    benchmark::RegisterBenchmark("flush", flush_held)->Arg(126)->UseManualTime();
    benchmark::RegisterBenchmark("mousedown", mouse, false, false);
    benchmark::RegisterBenchmark("mousedown_poly", mouse, false, true);
    benchmark::RegisterBenchmark("mousedrag", mouse, true, false);
    const struct {
        const char *name;
        int kind;
    } backends[] = {{"paint_recording", PLEXO_VIEW_RECORDING},
                    {"paint_cairo", PLEXO_VIEW_PNG},
                    {"paint_svg", PLEXO_VIEW_SVG}};
    for (const auto &b : backends) {
        benchmark::RegisterBenchmark(b.name, paint, b.kind, false)
            ->Arg(1)
            ->Arg(8)
            ->Arg(40)
            ->Arg(126);
        benchmark::RegisterBenchmark((std::string(b.name) + "_engraved").c_str(), paint, b.kind,
                                     true)
            ->Arg(8)
            ->Arg(126);
        for (int labels : {0, 2})
            benchmark::RegisterBenchmark(
                (std::string(b.name) + "_chord8_labels" + std::to_string(labels)).c_str(),
                paint_labelled, b.kind, labels)
                ->Arg(0)
                ->Arg(1);
        for (const char *key : {"none", "C#"})
            benchmark::RegisterBenchmark(
                (std::string(b.name) + "_chord8_key_" + (key[0] == 'C' ? "C_sharp" : key)).c_str(),
                paint_keyed, b.kind, key)
                ->Arg(0)
                ->Arg(1);
        benchmark::RegisterBenchmark((std::string(b.name) + "_engraved_cluster").c_str(),
                                     paint_engraved_cluster, b.kind)
            ->Arg(75)
            ->Arg(160);
        benchmark::RegisterBenchmark((std::string(b.name) + "_fresh").c_str(), paint_fresh, b.kind)
            ->Arg(1)
            ->Arg(40)
            ->Arg(126);
        benchmark::RegisterBenchmark((std::string(b.name) + "_moving").c_str(), paint_moving, b.kind);
    }
    benchmark::RegisterBenchmark("paint_cairo_kept", paint_kept, PLEXO_VIEW_PNG)->Arg(1);
    benchmark::RegisterBenchmark("paint_cairo_new_view", paint_new_view, PLEXO_VIEW_PNG)->Arg(1);
    benchmark::RegisterBenchmark("paint_cairo_kept_change", paint_kept_change, PLEXO_VIEW_PNG)
        ->Arg(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark("paint_cairo_new_box", paint_new_box, PLEXO_VIEW_PNG)
        ->Arg(1)
        ->UseManualTime();
    benchmark::RegisterBenchmark("paint_svg_new_view", paint_new_view, PLEXO_VIEW_SVG)
        ->Arg(1)
        ->Arg(40);
    benchmark::RegisterBenchmark("paint_svg_kept", paint_kept, PLEXO_VIEW_SVG)->Arg(126);
    benchmark::RegisterBenchmark("glyph_rebuild", glyph_rebuild, PLEXO_VIEW_RECORDING);
    benchmark::RegisterBenchmark("glyph_rebuild_cairo", glyph_rebuild, PLEXO_VIEW_PNG);
    benchmark::RegisterBenchmark("paint_cairo_chord_change", paint_chord_change, PLEXO_VIEW_PNG,
                                 true)
        ->Arg(126)
        ->UseManualTime();
    benchmark::RegisterBenchmark("paint_cairo_last_note_change", paint_chord_change,
                                 PLEXO_VIEW_PNG, false)
        ->Arg(126)
        ->UseManualTime();
    benchmark::RegisterBenchmark("box_bytes", box_bytes)->Arg(1)->Arg(126)->Iterations(1);
    benchmark::RegisterBenchmark("box_rss_bytes", resident_per, false)->Iterations(1);
    benchmark::RegisterBenchmark("view_rss_bytes", resident_per, true)->Iterations(1);
}

}  // namespace

int main(int argc, char **argv)
{
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
