// patch_bench.cpp: loading a patch file's text at the largest size a load
// reads (4 MiB), in the shapes that cost a parser most (fuzz/large_patches.h:
// many short keys in each place an object may stand, many values, many
// boxes), and the largest patch that loads. Each is refused or loaded whole;
// the boxes a load makes are freed outside the timing.
#include "bench_support.h"
#include "fuzz/large_patches.h"
#include "plexo/app/patch_file.hpp"

#include <string>
#include <vector>

namespace {

// The most boxes a patch may hold, each with its saved attributes given, as
// a save writes them.
std::string largest_loaded()
{
    t_object *box = bench::make_box({"mode 1", "fgcolor 0.25 0.5 0.75 1", "bgcolor 1 1 0.9 1",
                                     "patching_rect 10 20 160 300"});
    std::string one = plexo_app::patch_text("one.json", {box});
    plexo_box_free(box);
    // the box alone, between the list's brackets
    size_t from = one.find('[') + 1, to = one.rfind(']');
    std::string saved = one.substr(from, to - from), boxes;
    for (int i = 0; i < 4096; ++i)
        boxes += (i ? "," : "") + saved;
    return large_patches::patch_of(boxes);
}

void load(benchmark::State &state, const std::string &text)
{
    bench::load_modules();
    if (text.size() > large_patches::most_bytes) {
        state.SkipWithError("the text is larger than a load reads");
        return;
    }
    size_t made = 0;
    for (auto _ : state) {
        std::vector<t_object *> boxes;
        try {
            boxes = plexo_app::load_patch_text("p.json", text);
        } catch (const plexo_app::PatchError &) {
        }
        state.PauseTiming();
        made = boxes.size();
        for (t_object *b : boxes)
            plexo_box_free(b);
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(text.size());
    state.counters["boxes"] = static_cast<double>(made);
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::load_modules();
    // the texts live as long as the run
    static std::vector<std::pair<std::string, std::string>> shapes = large_patches::shapes();
    shapes.emplace_back("boxes_loaded", largest_loaded());
    for (const auto &[name, text] : shapes)
        benchmark::RegisterBenchmark(("load/" + name).c_str(), load, text)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
