// note_bench.cpp: the note model alone: spelling a MIDI number to its
// interned name, with or without a key, and parsing a name given as text.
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

// Every MIDI number in turn spelled in a key, the key changing each round
// through all thirty (no key never comes up): beside `spell`, what reading
// in a key adds to a number's spelling.
void spell_in_key(benchmark::State &state)
{
    note_record note{};
    int32_t n = 0;
    int32_t key = 1;
    for (auto _ : state) {
        note_from_number_in_key(n, key, &note);
        benchmark::DoNotOptimize(note.name);
        if (n == 127) {
            n = 0;
            key = key == NOTE_KEY_COUNT - 1 ? 1 : key + 1;
        } else {
            ++n;
        }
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
BENCHMARK(spell_in_key);
BENCHMARK(parse);
BENCHMARK_MAIN();
