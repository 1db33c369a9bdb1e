// bench_support.cpp: see bench_support.h.
#include "bench_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

namespace {
// Support shared by the benchmarks: it counts heap allocations, loads the modules, turns text into
// atoms and builds boxes from them. The replaced operator new bumps one process-wide counter,
// which allocation_meter samples along with the host allocator's request count. A meter takes its
// baseline when constructed, so make it after set-up and call report once the timed loop has
// ended. make_box loads the modules itself before it looks up the class.
std::atomic<std::uint64_t> heap_calls{0};
}

// Every operator new of the process comes through here, the runtime's too:
// the benchmarks count them to show that a path allocates nothing.
void *operator new(std::size_t size)
{
    heap_calls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhausted memory, so a zero size asks
    // for one byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace bench {

void load_modules()
{
    // The initializer of a function-local static runs once, so later calls return without loading
    // again.
    static const bool loaded = [] {
        char error[512] = "";
        const char *dir = std::getenv("PLEXO_MODULE_DIR");
        if (plexo_module_load_dir(dir ? dir : PLEXO_MODULE_DIR, error, sizeof error) != 0) {
            std::fprintf(stderr, "bench: cannot load the modules: %s\n", error);
            std::exit(1);
        }
        return true;
    }();
    (void)loaded;
}

std::vector<t_atom> atoms(const std::string &text)
{
    std::vector<t_atom> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        t_atom a{};
        char *end = nullptr;
        const long long n = std::strtoll(word.c_str(), &end, 10);
        // A number counts only if parsing reaches the word's end: "61" becomes an integer, "61.5"
        // stops at the point and becomes a float, and "C#4" fails both and becomes a symbol.
        if (*end == '\0') {
            atom_setlong(&a, n);
        } else {
            const double f = std::strtod(word.c_str(), &end);
            if (*end == '\0')
                atom_setfloat(&a, f);
            else
                atom_setsym(&a, gensym(word.c_str()));
        }
        out.push_back(a);
    }
    return out;
}

t_object *make_box(const std::vector<std::string> &saved)
{
    load_modules();
    t_dictionary *d = dictionary_new();
    for (const std::string &entry : saved) {
        const std::vector<t_atom> v = atoms(entry);
        // The first atom is the attribute's name and the rest its values, so "mode 1" stores one
        // atom under mode. An entry must therefore start with a word that does not parse as a
        // number.
        dictionary_appendatoms(d, v[0].a_w.w_sym, static_cast<t_atom_long>(v.size() - 1),
                               const_cast<t_atom *>(v.data() + 1));
    }
    t_object *box = plexo_box_new(plexo_class_find("pitchstaff"), d);
    object_free(d);
    if (!box) {
        std::fprintf(stderr, "bench: cannot make a pitchstaff box\n");
        std::exit(1);
    }
    return box;
}

std::uint64_t heap_allocations() { return heap_calls.load(std::memory_order_relaxed); }

allocation_meter::allocation_meter()
    : sysmem_at_start(plexo_sysmem_requests()), heap_at_start(heap_allocations())
{
}

// The counts at a pause are taken away, and added back at the resume, so
// that what came between counts as excluded.
void allocation_meter::pause()
{
    sysmem_paused -= plexo_sysmem_requests();
    // The unsigned total wraps below zero here and wraps back at the resume: pausing at 10 and
    // resuming at 14 leaves 4. Each pause needs its resume before report.
    heap_paused -= heap_allocations();
}

void allocation_meter::resume()
{
    sysmem_paused += plexo_sysmem_requests();
    heap_paused += heap_allocations();
}

void allocation_meter::report(benchmark::State &state) const
{
    const double n = static_cast<double>(state.iterations());
    state.counters["sysmem/op"] =
        static_cast<double>(plexo_sysmem_requests() - sysmem_at_start - sysmem_paused) / n;
    state.counters["heap/op"] =
        static_cast<double>(heap_allocations() - heap_at_start - heap_paused) / n;
}

void observe_quietly()
{
    plexo_observer o{};
    o.outlet_int = [](void *, t_object *, t_atom_long outlet, t_atom_long value) {
        benchmark::DoNotOptimize(outlet);
        benchmark::DoNotOptimize(value);
    };
    plexo_set_observer(&o);
}

}  // namespace bench
