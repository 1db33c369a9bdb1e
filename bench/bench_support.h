// bench_support.h: what the benchmarks share: the module loaded once, boxes
// made from saved attributes, messages sent as a message box sends them, and
// the allocations an operation makes.
#pragma once

#include "host/plexo_api.h"
#include "plexo/runtime/plexo_host.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Loads the build's modules once; aborts the run if they cannot be loaded.
void load_modules();

// A pitchstaff box with these saved attributes ("mode 1", "fgcolor 1 0 0 1").
t_object *make_box(const std::vector<std::string> &saved = {});

// Atoms of a message line: integers, floats (with a point) and symbols.
std::vector<t_atom> atoms(const std::string &text);

// The operator-new calls of this process so far (the host's own included).
std::uint64_t heap_allocations();

// Reports allocations per iteration (the host allocator's and the heap's)
// since it was made, as the counters "sysmem/op" and "heap/op"; what happens
// between pause() and resume() (untimed set-up) is left out.
struct allocation_meter {
    std::int64_t sysmem_at_start;
    std::uint64_t heap_at_start;
    std::int64_t sysmem_paused = 0;
    std::uint64_t heap_paused = 0;
    allocation_meter();
    void pause();
    void resume();
    void report(benchmark::State &state) const;
};

// An observer whose outlets cost what a connected number box would: the
// values are kept, nothing is printed.
void observe_quietly();

}  // namespace bench
