// layout_bench.cpp: the display's two layouts on their own, with no box and
// no drawing: a chord laid out into a list whose items go nowhere, written
// and engraved, at 8 notes and at 131,072 (2^17, MIDI 1 up, so that every
// note is a written note of its own). The engraved layout must stay within
// a small factor of the written one as the chord grows (n log n, not n^2).
#include "display/layout.h"

#include "plexo/runtime/plexo_host.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

void discard(placed_list *list, void *)
{
    benchmark::DoNotOptimize(list->items);
}

// Lays the box out at every iteration: polyphonic, `width` by 198,
// holding `chord`, written or engraved, in `key`.
void time_layouts(benchmark::State &state, t_linklist *chord, char engrave, int32_t key,
                  double width)
{
    char stand_ins[GLYPH_COUNT] = {};
    t_jsvg *documents[GLYPH_COUNT];
    for (int slot = 0; slot < GLYPH_COUNT; ++slot)
        documents[slot] = reinterpret_cast<t_jsvg *>(&stand_ins[slot]);
    note_record current{};
    note_from_number(60, &current);
    staff_view view{nullptr, 1, 1, 1, &current, chord, documents, engrave, nullptr, nullptr, 0};
    view.key = key;
    const staff_geometry geo = staff_geometry_for({0, 0, width, 198});
    std::array<placed_item, 256> items;
    for (auto _ : state) {
        placed_list list{items.data(), 0, items.size(), discard, nullptr};
        layout_box(&view, geo, {0, 0, width, 198}, &list);
    }
}

void layout(benchmark::State &state, char engrave)
{
    t_linklist *chord = linklist_new();
    linklist_flags(chord, LINKLIST_FLAG_BLOCKS);
    for (int64_t i = 0; i < state.range(0); ++i) {
        note_record note{};
        note_from_number(static_cast<int32_t>(1 + i), &note);
        chord_append_note(chord, &note, 100);
    }
    time_layouts(state, chord, engrave, NOTE_KEY_NONE, 75);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(chord);
}

// The whole box (staves, clefs, signature and notes) laid out, in no key or
// in C-sharp major: an eight-note chord of thirds that draws the same heads
// and no sign in either (C4 E4 ... C6, and C#4 E#4 ... C#6 in the key), so
// that the difference is the signature's seven sharps on four staves.
void layout_keyed(benchmark::State &state, const char *key_name)
{
    const int32_t key = note_key_from_name(key_name);
    t_linklist *chord = linklist_new();
    linklist_flags(chord, LINKLIST_FLAG_BLOCKS);
    for (int32_t n : {60, 64, 67, 71, 74, 77, 81, 84}) {
        note_record note{};
        note_from_number_in_key(key == NOTE_KEY_NONE ? n : n + 1, key, &note);
        chord_append_note(chord, &note, 100);
    }
    time_layouts(state, chord, 0, key, 150);
    object_free(chord);
}

}  // namespace

BENCHMARK_CAPTURE(layout_keyed, none, "none");
BENCHMARK_CAPTURE(layout_keyed, C_sharp, "C#");
BENCHMARK_CAPTURE(layout, written, '\0')->Arg(8)->Arg(131072)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layout, engraved, '\1')->Arg(8)->Arg(131072)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
