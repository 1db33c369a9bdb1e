// chord_walks_bench.cpp: walks of a polyphonic box's chord at two sizes. Each
// reads every entry once, so the time per entry ("items_per_second") stays
// the same from the small chord to the large one.
#include "bench_support.h"

namespace {

constexpr int64_t small_chord = 2'000;
constexpr int64_t large_chord = 200'000;

void fill_chord(t_object *box, int64_t entries)
{
    t_symbol *int_symbol = gensym("int");
    for (int64_t i = 0; i < entries; ++i) {
        t_atom note{};
        atom_setlong(&note, 36 + i % 60);
        plexo_send(box, 0, int_symbol, 1, &note);
    }
}

t_object *chord_box(int64_t entries)
{
    t_object *box = bench::make_box({"mode 1"});
    fill_chord(box, entries);
    return box;
}

void per_entry(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void getvalueof(benchmark::State &state)
{
    t_object *box = chord_box(state.range(0));
    for (auto _ : state) {
        int32_t argc = 0;
        t_atom *argv = nullptr;
        plexo_box_getvalueof(box, &argc, &argv);
        benchmark::DoNotOptimize(argv);
        sysmem_freeptr(argv);
    }
    per_entry(state);
    plexo_box_free(box);
}

void paint(benchmark::State &state)
{
    t_object *box = chord_box(state.range(0));
    plexo_view *view = plexo_view_new(PLEXO_VIEW_RECORDING, 1);
    for (auto _ : state)
        plexo_box_paint(box, view);
    per_entry(state);
    plexo_view_free(view);
    plexo_box_free(box);
}

// The note-off of a note the chord does not hold searches all of it.
void note_off_search(benchmark::State &state)
{
    t_object *box = chord_box(state.range(0));
    std::vector<t_atom> absent = bench::atoms("35 0");
    t_symbol *list = gensym("list");
    for (auto _ : state)
        plexo_send(box, 0, list, 2, absent.data());
    per_entry(state);
    plexo_box_free(box);
}

// Note-offs that flush sent (velocity 0 at the left outlet's partner),
// counted by the observer while the flush runs.
int64_t note_offs = 0;

void count_note_offs()
{
    plexo_observer o{};
    o.outlet_int = [](void *, t_object *, t_atom_long outlet, t_atom_long value) {
        if (outlet == 1 && value == 0)
            ++note_offs;
    };
    plexo_set_observer(&o);
}

// flush sends a note-off for every entry and empties the chord, which is
// filled again outside the timing. Flush leaves the box's velocity at 0, so
// the refill sets it back first: notes at velocity 0 would be note-offs that
// join nothing, and the next flush would have nothing to do.
void flush(benchmark::State &state)
{
    t_object *box = chord_box(0);
    t_atom none{}, velocity{};
    atom_setlong(&velocity, 100);
    t_symbol *int_symbol = gensym("int"), *flush_symbol = gensym("flush");
    int64_t flushed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::observe_quietly();
        plexo_send(box, 1, int_symbol, 1, &velocity);
        fill_chord(box, state.range(0));
        count_note_offs();
        note_offs = 0;
        state.ResumeTiming();
        plexo_send(box, 0, flush_symbol, 0, &none);
        state.PauseTiming();
        flushed += note_offs;
        state.ResumeTiming();
    }
    bench::observe_quietly();
    per_entry(state);
    int32_t count = 0;
    t_atom *value = nullptr;
    if (plexo_box_getvalueof(box, &count, &value) == 0 && count != 1)
        state.SkipWithError("flush left notes in the chord");
    else if (flushed != state.iterations() * state.range(0))
        state.SkipWithError("flush sent fewer note-offs than the chord held");
    sysmem_freeptr(value);
    plexo_box_free(box);
}

}  // namespace

int main(int argc, char **argv)
{
    bench::load_modules();
    bench::observe_quietly();
    struct walk {
        const char *name;
        void (*run)(benchmark::State &);
    };
    for (const walk &w : {walk{"chord_getvalueof", getvalueof}, walk{"chord_paint", paint},
                          walk{"chord_note_off_search", note_off_search}})
        benchmark::RegisterBenchmark(w.name, w.run)
            ->Arg(small_chord)->Arg(large_chord)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("chord_flush", flush)
        ->Arg(small_chord)->Arg(large_chord)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
