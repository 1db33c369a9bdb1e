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

void layout(benchmark::State &state, char engrave)
{
    t_linklist *chord = linklist_new();
    linklist_flags(chord, LINKLIST_FLAG_BLOCKS);
    for (int64_t i = 0; i < state.range(0); ++i) {
        note_record note{};
        note_from_number(static_cast<int32_t>(1 + i), &note);
        chord_append_note(chord, &note, 100);
    }
    char stand_ins[GLYPH_COUNT] = {};
    t_jsvg *documents[GLYPH_COUNT];
    for (int slot = 0; slot < GLYPH_COUNT; ++slot)
        documents[slot] = reinterpret_cast<t_jsvg *>(&stand_ins[slot]);
    note_record current{};
    note_from_number(60, &current);
    const staff_view view{nullptr, 1, 1, 1, &current, chord, documents, engrave, nullptr, nullptr, 0};
    const staff_geometry geo = staff_geometry_for({0, 0, 75, 198});
    std::array<placed_item, 256> items;
    for (auto _ : state) {
        placed_list list{items.data(), 0, items.size(), discard, nullptr};
        layout_box(&view, geo, {0, 0, 75, 198}, &list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    object_free(chord);
}

}  // namespace

BENCHMARK_CAPTURE(layout, written, '\0')->Arg(8)->Arg(131072)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layout, engraved, '\1')->Arg(8)->Arg(131072)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
