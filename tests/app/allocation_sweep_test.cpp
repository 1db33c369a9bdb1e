// Allocation-failure sweeps: each scenario runs again and again with the
// host allocator refusing its n-th request (n = 1, 2, ...), once or from then
// on, until a run makes no request that is refused. After every run the box
// must be in a state its messages allow, every block must be back when the
// boxes are freed, and what came out must be what the object promises when
// memory runs out: less of the chord, a glyph reported missing, a value or
// a box refused; never another note, a wrong value or a lost block.
#include "app_test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using app_test::load_build_modules;
using app_test::recorded_session;

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One run of a scenario.
struct SweepRun {
    std::vector<std::string> armed;  // the transcript of each armed line run
    std::string reason;              // the bad line that stopped them, or ""
    std::size_t first_refused = 0;   // the armed line of the first refusal (size() when none)
    t_atom_long refusals = 0;
    std::string after;  // the check lines' transcript, "bad line: REASON" for one that failed

    std::string armed_text() const {
        std::string text;
        for (const std::string &t : armed) text += t;
        return text;
    }
};

// Whether a run is one the object allows, given the run without refusals:
// "" when it is, else what is wrong.
using Verdict = std::function<std::string(const SweepRun &run, const SweepRun &clean)>;

struct Scenario {
    std::string name;
    std::vector<std::string> setup;  // run with memory for all
    std::vector<std::string> armed;  // run with the n-th request refused
    std::vector<std::string> check;  // run with memory for all again
    Verdict verdict;
};

// n = 0: nothing refused.
SweepRun run_once(const Scenario &s, t_atom_long n, int from_then_on) {
    SweepRun run;
    recorded_session session;
    for (const std::string &line : s.setup) {
        std::string reason = session.run(line);
        EXPECT_EQ(reason, "") << s.name << ": setup line " << line;
    }
    std::size_t mark = session.transcript_text().size();
    const t_atom_long refused_before = plexo_sysmem_refusals();
    run.first_refused = s.armed.size();
    plexo_sysmem_fail_at(n, from_then_on);
    for (const std::string &line : s.armed) {
        run.reason = session.run(line);
        std::string text = session.transcript_text();
        run.armed.push_back(text.substr(mark));
        mark = text.size();
        if (plexo_sysmem_refusals() != refused_before && run.first_refused == s.armed.size())
            run.first_refused = run.armed.size() - 1;
        if (!run.reason.empty()) break;
    }
    plexo_sysmem_fail_at(0, 0);
    run.refusals = plexo_sysmem_refusals() - refused_before;
    for (const std::string &line : s.check) {
        std::string reason = session.run(line);
        if (!reason.empty()) {
            std::string text = session.transcript_text();
            run.after += text.substr(mark) + "bad line: " + reason + "\n";
        } else {
            std::string text = session.transcript_text();
            run.after += text.substr(mark);
        }
        mark = session.transcript_text().size();
    }
    return run;
}

// Runs the scenario for n = 1, 2, ... in both kinds of refusal until a run
// is refused nothing; every failure names the scenario, n and the kind.
void sweep(const Scenario &s) {
    load_build_modules();
    const t_atom_long live = plexo_sysmem_live_blocks();
    const SweepRun clean = run_once(s, 0, 0);
    ASSERT_EQ(clean.reason, "") << s.name << " fails with memory for all";
    ASSERT_EQ(plexo_sysmem_live_blocks(), live) << s.name << " leaks with memory for all";
    for (int from_then_on : {0, 1}) {
        for (t_atom_long n = 1;; ++n) {
            const std::string where = s.name + ", request " + std::to_string(n) +
                                      (from_then_on ? " and every one after it" : " alone") +
                                      " refused";
            const SweepRun run = run_once(s, n, from_then_on);
            EXPECT_EQ(plexo_sysmem_live_blocks(), live) << where << ": blocks leaked";
            const std::string wrong = s.verdict(run, clean);
            EXPECT_EQ(wrong, "") << where << "\narmed transcript:\n"
                                 << run.armed_text() << "bad line: " << run.reason
                                 << "\nafter:\n" << run.after;
            if (run.refusals == 0) {
                EXPECT_EQ(run.armed_text(), clean.armed_text()) << where;
                break;
            }
            if (n > 20000) {
                ADD_FAILURE() << where << ": no end of requests";
                break;
            }
        }
    }
}

// ---- what the verdicts share

// Whether `part` is `whole` with some whole pairs left out, order kept.
bool pairs_subsequence(const std::vector<std::string> &part, const std::vector<std::string> &whole) {
    if (part.size() % 2) return false;
    std::size_t j = 0;
    for (std::size_t i = 0; i < part.size(); i += 2) {
        while (j + 1 < whole.size() && !(whole[j] == part[i] && whole[j + 1] == part[i + 1])) j += 2;
        if (j + 1 >= whole.size()) return false;
        j += 2;
    }
    return true;
}

// The atoms of a "value ..." line ("value <empty>" has none).
std::vector<std::string> value_atoms(const std::string &line) {
    std::vector<std::string> w = words(line);
    if (w.empty() || w[0] != "value") return {"not a value line: " + line};
    w.erase(w.begin());
    if (w.size() == 1 && w[0] == "<empty>") w.clear();
    return w;
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix) {
    std::vector<std::string> out;
    for (const std::string &l : split_lines(text))
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// The reasons a line may stop for when memory runs out: the box's memory,
// or the host's own when it reads an attribute into an array.
bool says_no_memory(const std::string &reason) {
    return reason.find("memory") != std::string::npos ||
           reason.rfind("could not read the box's ", 0) == 0;
}

// A paint whose glyphs could not all be built: the clean paint with glyphs
// left out, each clef that is left out named on the console (heads and
// accidentals are left out silently), and glyphs that could not be
// recoloured kept in the fill they had (`kept_fill`). With `labels_may_go`,
// labels may be left out whole, the background cleared behind each too.
std::string glyphs_left_out(const std::string &painted, const std::string &clean_paint,
                            const std::string &kept_fill = "", bool labels_may_go = false) {
    // a glyph line without its fill, when the fill is the kept one
    auto recoloured = [&](const std::string &line) {
        const std::size_t blank = line.rfind(' ');
        if (kept_fill.empty() || line.rfind("glyph ", 0) != 0 || blank == std::string::npos ||
            line.substr(blank + 1) != kept_fill)
            return line;
        return line.substr(0, blank);
    };
    auto same = [&](const std::string &drawn, const std::string &wanted) {
        if (drawn == wanted) return true;
        const std::string kept = recoloured(drawn);
        return kept != drawn && wanted.rfind(kept + " ", 0) == 0;
    };
    std::vector<std::string> want = split_lines(clean_paint);
    std::vector<std::string> named = lines_starting(painted, "error pitchstaff: ");
    auto is_named = [&](const std::string &text) {
        return std::find(named.begin(), named.end(), "error pitchstaff: " + text) != named.end();
    };
    auto left_out = [&](std::size_t k) -> std::string {
        const std::string &line = want[k];
        if (labels_may_go && k > 0 && line.rfind("fill ", 0) == 0) return "";
        if (line.rfind("glyph ", 0) != 0) return "left out, and no glyph: " + line;
        if (line.rfind("glyph pitchstaff-gclef ", 0) == 0 && !is_named("can't find treble clef resource"))
            return "the treble clef left out unnamed";
        if (line.rfind("glyph pitchstaff-fclef ", 0) == 0 && !is_named("can't find bass clef resource"))
            return "the bass clef left out unnamed";
        return "";
    };
    std::size_t j = 0;
    for (const std::string &line : split_lines(painted)) {
        if (line.rfind("error pitchstaff: ", 0) == 0) continue;
        for (; j < want.size() && !same(line, want[j]); ++j)
            if (std::string why = left_out(j); !why.empty()) return why;
        if (j == want.size()) return "drawn but not in the clean paint: " + line;
        ++j;
    }
    for (; j < want.size(); ++j)
        if (std::string why = left_out(j); !why.empty()) return why;
    return "";
}

// A paint under refusal leaves glyphs out as above (or a colour getter
// falls back to the stored colours, which draws the same); the next paint,
// with memory, is the clean one again.
Verdict paint_verdict(const std::string &kept_fill = "", bool labels_may_go = false) {
    return [kept_fill, labels_may_go](const SweepRun &run, const SweepRun &clean) -> std::string {
        if (!run.reason.empty()) return "a paint became a bad line";
        if (std::string why = glyphs_left_out(run.armed_text(), clean.armed_text(), kept_fill, labels_may_go);
            !why.empty())
            return why;
        if (run.after != clean.after) return "the next paint differs from a clean one";
        return "";
    };
}

std::string chord_of(int pairs) {
    std::string message = "chord";
    for (int i = 0; i < pairs; ++i)
        message += " " + std::to_string(1 + i) + " " + std::to_string(1 + (i * 7) % 127);
    return message;
}

#if !defined(_WIN32)
// Runs `body` in a child process and gives back what it returned; "crashed"
// when the child did not end normally.
std::string in_child(const std::function<std::string()> &body) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "crashed: no pipe";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return "crashed: no fork";
    if (child == 0) {
        close(pipe_ends[0]);
        const std::string text = body();
        ssize_t written = write(pipe_ends[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "crashed";
}
#endif

}  // namespace

// The module itself, loaded in a child process of its own for each n (a
// module is loaded once per process): whatever refusal it meets, the class
// is there, a box of it is made and freed without a lost block, and its
// first paint leaves out only glyphs whose text could not be read, naming
// each clef among them.
TEST(AllocationSweep, LoadingTheModule) {
#if defined(_WIN32)
    GTEST_SKIP() << "each load needs a process of its own (fork)";
#else
    if (plexo_class_find("pitchstaff")) GTEST_SKIP() << "the module is loaded in this process already";
    const char *dir = std::getenv("PLEXO_MODULE_DIR");
    ASSERT_NE(dir, nullptr) << "PLEXO_MODULE_DIR is not set";
    // A load, then the paint of a new box with memory for all: "d" (done) or
    // "r" (a request was refused), then the transcript or what went wrong.
    auto load_and_paint = [dir](t_atom_long n, int from_then_on, const std::string &clean_paint) {
        const t_atom_long refused = plexo_sysmem_refusals();
        plexo_sysmem_fail_at(n, from_then_on);
        char error[512] = "";
        t_err status = plexo_module_load_dir(dir, error, sizeof error);
        plexo_sysmem_fail_at(0, 0);
        const std::string kind = plexo_sysmem_refusals() == refused ? "d" : "r";
        if (status != ERR_NONE) return kind + "the load failed: " + error;
        if (!plexo_class_find("pitchstaff")) return kind + "no class after the load";
        const t_atom_long live = plexo_sysmem_live_blocks();
        std::string text, wrong;
        {
            recorded_session session;
            wrong = session.run(".new pitchstaff");
            if (wrong.empty()) wrong = session.run(".draw");
            text = session.transcript_text();
        }
        if (wrong.empty() && plexo_sysmem_live_blocks() != live) wrong = "the box lost blocks";
        if (wrong.empty() && !clean_paint.empty()) wrong = glyphs_left_out(text, clean_paint);
        return kind + (clean_paint.empty() ? text : wrong);
    };
    const std::string clean_paint = in_child([&] { return load_and_paint(0, 0, ""); }).substr(1);
    ASSERT_NE(clean_paint.find("glyph pitchstaff-notehead"), std::string::npos) << clean_paint;
    for (int from_then_on : {0, 1}) {
        for (t_atom_long n = 1; n < 1000; ++n) {
            const std::string where = "loading the module, request " + std::to_string(n) +
                                      (from_then_on ? " and every one after it" : " alone") + " refused";
            const std::string message = in_child([&] { return load_and_paint(n, from_then_on, clean_paint); });
            ASSERT_TRUE(!message.empty() && message.rfind("crashed", 0) != 0) << where << ": " << message;
            EXPECT_EQ(message.substr(1), "") << where;
            if (message[0] == 'd') break;
        }
    }
#endif
}

TEST(AllocationSweep, MakingABox) {
    sweep({"making a box",
           {},
           {".new pitchstaff @mode 1 @fgcolor 1 0 0 1 @clefs 0"},
           {".getvalue", ".get mode", ".get fgcolor", ".get clefs"},
           [](const SweepRun &run, const SweepRun &clean) -> std::string {
               if (!run.reason.empty()) {
                   if (run.reason.find("no box made") == std::string::npos) return "refused for another reason";
                   if (run.after.find("no current box") == std::string::npos) return "a box after all";
                   return "";
               }
               if (run.after != clean.after) return "a box unlike its saved attributes";
               return "";
           }});
}

TEST(AllocationSweep, TheFirstPaint) {
    sweep({"the first paint", {".new pitchstaff", "61"}, {".draw"}, {".draw"}, paint_verdict()});
}

TEST(AllocationSweep, APaintAfterAColourChange) {
    sweep({"a paint after a colour change",
           {".new pitchstaff", "-63", ".draw", ".attr fgcolor 0 0.5 0 1"},
           {".draw"},
           {".draw"},
           paint_verdict("000000")});
}

// Labels and marked notes: the labels' characters and the marked glyphs
// are built at the first paint, and more than 64 heads take memory for
// their labels. Under refusal a paint leaves glyphs, or the labels, out; a
// marked glyph that could not be built is drawn in the foreground colour;
// the next paint is whole again.
TEST(AllocationSweep, AFirstPaintWithLabelsAndMarks) {
    std::string wide_chord = "setchord";
    for (int pitch = 30; pitch < 100; ++pitch) wide_chord += " " + std::to_string(pitch) + " 100";
    sweep({"labels and marks beside 70 heads",
           {".new pitchstaff @mode 1 @labels 2 @patching_rect 0 0 300 198", wide_chord, "highlight 60 -63 Bb4"},
           {".draw"},
           {".draw"},
           paint_verdict("000000", true)});
    sweep({"labels and marks, engraved",
           {".new pitchstaff @mode 1 @labels 1 @engrave 1 @patching_rect 0 0 150 198",
            "setchord 60 100 61 100 -63 100 64 100 67 100", "highlight 61 67"},
           {".draw"},
           {".draw"},
           paint_verdict("000000", true)});
}

// The pairs all go out (outlets take no memory); the chord holds those that
// got a block, in order, and flush ends exactly those.
TEST(AllocationSweep, AChordOf126Pairs) {
    sweep({"a chord of 126 pairs",
           {".new pitchstaff @mode 1"},
           {chord_of(126)},
           {".getvalue", "flush", ".getvalue"},
           [](const SweepRun &run, const SweepRun &clean) -> std::string {
               if (!run.reason.empty()) return "the chord became a bad line";
               if (run.armed_text() != clean.armed_text()) return "the pairs sent differ";
               std::vector<std::string> after = split_lines(run.after);
               std::vector<std::string> held = value_atoms(after.empty() ? "" : after[0]);
               std::vector<std::string> sent = words(chord_of(126));
               sent.erase(sent.begin());
               if (!pairs_subsequence(held, sent))
                   return "the chord holds what was not sent";
               std::vector<std::string> offs = lines_starting(run.after, "out 0 ");
               if (offs.size() != held.size() / 2) return "flush ended another number of notes";
               for (std::size_t i = 0; i < offs.size(); ++i)
                   if (offs[i] != "out 0 " + held[2 * i]) return "flush ended another note: " + offs[i];
               if (after.back() != "value <empty>") return "flush left a chord";
               return "";
           }});
}

TEST(AllocationSweep, GetvalueofAndSetvalueof) {
    const std::vector<std::string> old_pairs{"60", "100", "62", "90", "64", "80"};
    const std::vector<std::string> new_pairs{"65", "70", "67", "60", "69", "50"};
    sweep({"getvalueof and setvalueof",
           {".new pitchstaff @mode 1", "chord 60 100 62 90 64 80"},
           {".getvalue", ".setvalue 65 70 67 60 69 50"},
           {".getvalue"},
           [=](const SweepRun &run, const SweepRun &) -> std::string {
               if (!run.reason.empty()) return "a bad line: " + run.reason;
               const std::string got = run.armed[0];
               if (got != "value 60 100 62 90 64 80\n" &&
                   got.rfind("error plexo: getvalueof failed with status ", 0) != 0)
                   return "getvalueof gave " + got;
               std::vector<std::string> held = value_atoms(split_lines(run.after).at(0));
               if (!pairs_subsequence(held, new_pairs) && held != old_pairs)
                   return "the stored value is neither the old one nor part of the new one";
               return "";
           }});
}

// A store that gets no memory stores what it can; a recall restores a part
// of what was stored (or leaves the chord as the message before made it).
TEST(AllocationSweep, APresetStoreAndRecall) {
    sweep({"a preset store and recall",
           {".new pitchstaff @mode 1", "chord 60 100 62 90"},
           {".preset store 1", "chord 70 100", ".preset recall 1"},
           {".getvalue"},
           [](const SweepRun &run, const SweepRun &) -> std::string {
               if (!run.reason.empty() && !says_no_memory(run.reason) &&
                   run.reason.find("never stored") == std::string::npos)
                   return "a bad line: " + run.reason;
               for (const std::string &record : lines_starting(run.armed_text(), "preset 1: ")) {
                   std::vector<std::string> w = words(record);
                   std::vector<std::string> args(w.begin() + std::min<std::size_t>(4, w.size()), w.end());
                   if (w.size() < 4 || w[3] != "chord" || !pairs_subsequence(args, {"60", "100", "62", "90"}))
                       return "stored " + record;
               }
               std::vector<std::string> held = value_atoms(split_lines(run.after).at(0));
               if (!pairs_subsequence(held, {"60", "100", "62", "90"}) && !pairs_subsequence(held, {"70", "100"}))
                   return "the chord is neither what was stored nor what was sent";
               return "";
           }});
}

// A save refused keeps the box as it was; a load refused leaves either the
// patch before or none; whatever loaded is the box that was saved.
TEST(AllocationSweep, APatchSaveAndLoad) {
    const std::string file = (std::filesystem::temp_directory_path() / "pitchstaff_sweep_patch.json").string();
    sweep({"a patch save and load",
           {".new pitchstaff @mode 1 @fgcolor 0 0 1 1 @staffs 0", "chord 60 100 62 90"},
           {".save " + file, ".load " + file},
           {".get fgcolor", ".get staffs", ".get mode"},
           [](const SweepRun &run, const SweepRun &clean) -> std::string {
               if (run.reason.empty()) {
                   if (run.after != clean.after) return "the loaded box differs from the saved one";
                   return "";
               }
               if (run.armed.size() == 1) {  // the save refused
                   if (run.after != clean.after) return "a refused save changed the box";
                   return "";
               }
               if (run.after != clean.after && run.after.find("no current box") == std::string::npos)
                   return "a refused load left a box unlike the saved one";
               return "";
           }});
    std::remove(file.c_str());
}

// Until the line in which the first request is refused, the transcript is
// the clean one; a refusal may stop the script only with a reason that says
// memory ran out (or a box was not made); and nothing is lost either way.
TEST(AllocationSweep, AScriptOfMixedMessages) {
    sweep({"a script of mixed messages",
           {},
           {".new pitchstaff", "61", "-61", "E4 100", ".in 1 90", "bang", ".draw", ".attr mode 1",
            "chord 60 100 64 90 67 80", "D4 70", ".mousedown 30 100", ".mouseup 30 100", ".getvalue",
            ".preset store 1", "clear", ".preset recall 1", ".size 100 300", ".draw", ".setvalue 72 50",
            ".getvalue", "flush", ".attr fgcolor 1 0 0 1", ".draw", ".free", ".new pitchstaff @mode 1",
            "set C#5 20", "bang", ".getvalue"},
           {},
           [](const SweepRun &run, const SweepRun &clean) -> std::string {
               for (std::size_t i = 0; i < run.first_refused && i < run.armed.size(); ++i)
                   if (run.armed[i] != clean.armed[i]) return "line " + std::to_string(i + 1) + " before any refusal differs";
               if (!run.reason.empty() && !says_no_memory(run.reason)) return "stopped for another reason";
               return "";
           }});
}
