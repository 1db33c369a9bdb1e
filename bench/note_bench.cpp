// note_bench.cpp: the note model alone: spelling a MIDI number to its
// interned name, and parsing a name given as text.
#include "note/note.h"

#include <benchmark/benchmark.h>

namespace {

// Every MIDI number in turn, sharps for positive, flats for negative.
void spell(benchmark::State &state)
{
    note_record note{};
    int32_t n = 0;
    for (auto _ : state) {
        note_from_number(n, &note);
        benchmark::DoNotOptimize(note.name);
        n = n == 127 ? -127 : n + 1;
    }
}

// A name as text: interned, then parsed (as a message box's word arrives).
void parse(benchmark::State &state)
{
    note_record note{};
    for (auto _ : state) {
        note_from_name(nullptr, gensym("C#4"), &note);
        benchmark::DoNotOptimize(note.number);
    }
}

}  // namespace

BENCHMARK(spell);
BENCHMARK(parse);
BENCHMARK_MAIN();
