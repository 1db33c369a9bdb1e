// The session's typed operations, which the page server calls: each script
// command is read into one of them, so a line and the call it makes publish
// the same records (and refuse with the same reason); and each session
// hears only its own boxes, however many live side by side.
#include "app_test_support.h"

#include <filesystem>
#include <functional>

namespace {

using plexo_app::AttributeRecord;
using plexo_app::Atoms;
using plexo_app::ConsoleRecord;
using plexo_app::NotifyRecord;
using plexo_app::OutletRecord;
using plexo_app::PointerEvent;
using plexo_app::PresetRecord;
using plexo_app::PrintedRecord;
using plexo_app::RedrawRecord;
using plexo_app::Session;
using plexo_app::SessionEvent;
using plexo_app::SessionEvents;
using plexo_app::ValuesRecord;

// Makes integer atoms to pass as a message: atoms({60, 64}) gives two. A message mixing words and
// numbers is put together by hand, as in {word("E4"), atoms({100})[0]}.
std::vector<t_atom> atoms(std::initializer_list<t_atom_long> numbers) {
    std::vector<t_atom> out(numbers.size());
    size_t i = 0;
    for (t_atom_long n : numbers) atom_setlong(&out[i++], n);
    return out;
}

t_atom word(const char *text) {
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
}

// A session whose every record is kept as a line naming its kind and all
// its fields (a box by its place in the patch).
class Recorded {
public:
    // The subscriber captures this, so a Recorded has to stay where it was built: a copy or move
    // would leave the callback pointing at the old object. Each event is turned into owned text
    // inside the callback, so records_ holds nothing that refers back to the event.
    Recorded() {
        events_.watch_attributes(true);
        events_.subscribe([this](const SessionEvent &e) { records_.push_back(describe(e)); });
    }

    Session &session() { return session_; }
    // Hands over the lines gathered so far and leaves the list empty, so a second call returns
    // only what was published in between.
    std::vector<std::string> take() { return std::exchange(records_, {}); }

    // Runs `line`, or the call; "" or the reason it was refused.
    std::string attempt(const std::function<void(Session &)> &call) {
        // Only BadLine counts as a refusal; an exception of another type passes through and fails
        // the test.
        try {
            call(session_);
        } catch (const plexo_app::BadLine &e) {
            return e.what();
        }
        return "";
    }

private:
    // Pointers differ between two sessions, but places do not: the first box of either is "box 0",
    // which makes their lines comparable. A box that is not in this session's list when the record
    // arrives becomes "another box".
    std::string box_name(t_object *box) const {
        const auto &boxes = session_.boxes();
        auto at = std::find(boxes.begin(), boxes.end(), box);
        return at == boxes.end() ? "another box" : "box " + std::to_string(at - boxes.begin());
    }

    static std::string text(Atoms a) {
        return plexo_app::format_atoms(static_cast<t_atom_long>(a.size()), a.data());
    }

    // Tries the record types in turn and writes one line, so value 64 from outlet 1 of the first
    // box reads "outlet box 0 1 64". A console record without a class name gets "-" in its place.
    std::string describe(const SessionEvent &event) const {
        if (const auto *e = std::get_if<OutletRecord>(&event))
            return "outlet " + box_name(e->box) + " " + std::to_string(e->outlet) + " " + std::to_string(e->value);
        if (const auto *e = std::get_if<NotifyRecord>(&event)) return "notify " + box_name(e->box) + " " + std::string(e->what);
        if (const auto *e = std::get_if<RedrawRecord>(&event)) return "redraw " + box_name(e->box);
        if (const auto *e = std::get_if<ConsoleRecord>(&event))
            return std::string(e->is_error ? "error " : "post ") + std::string(e->class_name.value_or("-")) + " " +
                   std::string(e->text);
        if (const auto *e = std::get_if<ValuesRecord>(&event)) return "values " + std::string(e->name) + " " + text(e->atoms);
        if (const auto *e = std::get_if<PresetRecord>(&event)) return "preset " + std::to_string(e->slot) + " " + text(e->atoms);
        if (const auto *e = std::get_if<PrintedRecord>(&event)) return "printed " + std::string(e->text);
        // What is left must be an AttributeRecord: std::get throws on anything else, so a new kind
        // of record needs its own branch above this line.
        const auto &a = std::get<AttributeRecord>(event);
        return "attribute " + box_name(a.box) + " " + std::string(a.name) + " " + text(a.atoms);
    }

    // Declared before session_, which is constructed from it; members are destroyed in reverse
    // order, so the session also goes first.
    SessionEvents events_;
    Session session_{events_, 1.0};
    std::vector<std::string> records_;
};

// One command in two forms: line goes through run_line, call straight to the typed method, and
// both are expected to have the same effect after the same preparation.
struct Case {
    const char *name;
    std::vector<std::string> before;  // lines played first on both
    std::string line;
    std::function<void(Session &)> call;
    // Keeps two empty lists from passing as agreement where records are due. False does not mean
    // refused: ".in 1 90" is accepted and publishes nothing.
    bool records;  // whether the line publishes any record at all
};

std::string temporary_file(const char *name) {
    return (std::filesystem::temp_directory_path() / (std::string("plexo-typed-") + name)).string();
}

class TypedSession : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite; the class lookup and the ".new" lines below
    // come after it.
    static void SetUpTestSuite() { app_test::load_build_modules(); }
};

TEST_F(TypedSession, EachCommandAndItsTypedCallPublishTheSameRecords) {
    const std::string saved = temporary_file("saved.json");
    const std::string loaded = temporary_file("loaded.json");
    const std::string picture = temporary_file("picture.svg");
    {
        // Writes the file that the load case reads, in a scope of its own so that this session has
        // ended before the cases start.
        app_test::recorded_session maker;
        ASSERT_EQ(maker.run(".new pitchstaff @mode 1"), "");
        ASSERT_EQ(maker.run("chord 60 64 67"), "");
        ASSERT_EQ(maker.run(".save " + loaded), "");
    }
    t_class *pitchstaff = plexo_class_find("pitchstaff");
    ASSERT_NE(pitchstaff, nullptr);
    const std::vector<std::string> box = {".new pitchstaff"};
    const std::vector<std::string> poly = {".new pitchstaff", ".attr mode 1", "chord 60 64"};
    // A plain line such as "61" corresponds to send on inlet 0, while ".in 1 90" names its inlet.
    // Refused commands are listed too, since the reason has to match as well as the records.
    const Case cases[] = {
        {"a note", box, "61", [](Session &s) { s.send(0, atoms({61})); }, true},
        {"a name and a velocity", box, "E4 100", [](Session &s) { s.send(0, {word("E4"), atoms({100})[0]}); }, true},
        {"a word the box refuses", box, "H4", [](Session &s) { s.send(0, {word("H4")}); }, true},
        {"the velocity inlet, then a note", {".new pitchstaff", ".in 1 90"}, "bang", [](Session &s) { s.send(0, {word("bang")}); }, true},
        {"the right inlet, which only stores", box, ".in 1 90", [](Session &s) { s.send(1, atoms({90})); }, false},
        {"an inlet the box lacks", box, ".in 5 61", [](Session &s) { s.send(5, atoms({61})); }, false},
        {"a press with shift", box, ".mousedown 40 99 shift", [](Session &s) { s.mouse(PointerEvent::down, 40, 99, MODIFIER_SHIFT); }, true},
        {"a drag", {".new pitchstaff", ".mousedown 40 99"}, ".mousedrag 40.5 93", [](Session &s) { s.mouse(PointerEvent::drag, 40.5, 93, 0); }, true},
        {"a release", {".new pitchstaff", ".attr noteoffs 1", ".mousedown 40 99"}, ".mouseup 40 99", [](Session &s) { s.mouse(PointerEvent::up, 40, 99, 0); }, true},
        {"a press in a chord", poly, ".mousedown 40 99", [](Session &s) { s.mouse(PointerEvent::down, 40, 99, 0); }, true},
        {"a resize", box, ".size 90 264", [](Session &s) { s.resize(90, 264); }, true},
        {"a size of nothing", box, ".size 0 264", [](Session &s) { s.resize(0, 264); }, false},
        {"an attribute", box, ".attr mode 1", [](Session &s) { s.set_attribute(gensym("mode"), atoms({1})); }, true},
        {"a place and size beyond the rule", box, ".attr patching_rect 0 0 5000 10", [](Session &s) { s.set_attribute(gensym("patching_rect"), atoms({0, 0, 5000, 10})); }, false},
        {"a colour", box, ".attr fgcolor 1 0 0 1", [](Session &s) { s.set_attribute(gensym("fgcolor"), atoms({1, 0, 0, 1})); }, true},
        {"a preset stored", poly, ".preset store 2", [](Session &s) { s.store_preset(2); }, true},
        {"a preset recalled", {".new pitchstaff", "C4", ".preset store 2", "D4"}, ".preset recall 2", [](Session &s) { s.recall_preset(2); }, true},
        {"an empty slot recalled", box, ".preset recall 7", [](Session &s) { s.recall_preset(7); }, false},
        {"a new box", {}, ".new pitchstaff @mode 1 @nosuch 3", [pitchstaff](Session &s) { s.new_box(pitchstaff, {{gensym("mode"), atoms({1})}, {gensym("nosuch"), atoms({3})}}); }, true},
        {"a save", poly, ".save " + saved, [saved](Session &s) { s.save(saved); }, false},
        {"a load", box, ".load " + loaded, [loaded](Session &s) { s.load(loaded); }, true},
        {"a missing file loaded", box, ".load " + loaded + ".none", [loaded](Session &s) { s.load(loaded + ".none"); }, false},
        {"a picture", poly, ".paint " + picture, [picture](Session &s) { s.paint_file(picture); }, false},
    };
    for (const Case &c : cases) {
        // A fresh pair for each case, so boxes and stored presets do not carry over into the next
        // one.
        Recorded by_line, by_call;
        for (const std::string &line : c.before) {
            // Preparation goes through run_line on both sides, leaving the command under test as
            // the only difference. A refusal here ends the whole test, as the comparison would
            // mean nothing.
            ASSERT_EQ(by_line.attempt([&](Session &s) { s.run_line(line); }), "") << c.name << ": " << line;
            ASSERT_EQ(by_call.attempt([&](Session &s) { s.run_line(line); }), "") << c.name << ": " << line;
        }
        // Drops what the preparation published. Otherwise the records of ".new pitchstaff" would
        // still be there when "an empty slot recalled" expects none.
        by_line.take();
        by_call.take();
        std::string line_refused = by_line.attempt([&](Session &s) { s.run_line(c.line); });
        // Runs second, so where a case writes a file both sides use the same path in turn; the
        // contents are not compared, only refusals, records and box counts.
        std::string call_refused = by_call.attempt(c.call);
        EXPECT_EQ(line_refused, call_refused) << c.name;
        // Kept in a variable because two checks need it and take() empties the list.
        std::vector<std::string> records = by_line.take();
        EXPECT_EQ(records, by_call.take()) << c.name;
        EXPECT_EQ(!records.empty(), c.records) << c.name;
        EXPECT_EQ(by_line.session().boxes().size(), by_call.session().boxes().size()) << c.name;
    }
    // Removing a file that does not exist is no error for std::filesystem::remove.
    for (const std::string &file : {saved, loaded, picture}) std::filesystem::remove(file);
}

// Two sessions alive at once, each with its box: what a box does reaches
// its own session's subscribers alone, whichever session was made last.
TEST_F(TypedSession, EachSessionHearsOnlyItsOwnBoxes) {
    Recorded first, second;
    ASSERT_EQ(first.attempt([](Session &s) { s.run_line(".new pitchstaff"); }), "");
    ASSERT_EQ(second.attempt([](Session &s) { s.run_line(".new pitchstaff"); }), "");
    first.take();
    second.take();
    first.session().send(0, atoms({61}));
    // The full sequence for a lone 61: outlet 1 sends the velocity, 64 although none was given,
    // before outlet 0 sends the pitch. The lists are compared whole, so a changed order or an
    // extra record fails.
    const std::vector<std::string> note = {"notify box 0 modified", "outlet box 0 1 64", "outlet box 0 0 61", "redraw box 0"};
    EXPECT_EQ(first.take(), note);
    EXPECT_EQ(second.take(), std::vector<std::string>{});
    // Now the other direction. The exact records of a press do not matter here, only that they
    // reach the second session and not the first.
    second.session().mouse(PointerEvent::down, 40, 99, 0);
    EXPECT_EQ(first.take(), std::vector<std::string>{});
    EXPECT_NE(second.take(), std::vector<std::string>{});
    // a session made and ended meanwhile takes nothing of the first's with it
    {
        Recorded inner;
        ASSERT_EQ(inner.attempt([](Session &s) { s.run_line(".new pitchstaff"); }), "");
    }
    // The inner session ended at the brace above, so the same four lines show that the first one's
    // subscription outlived it.
    first.session().send(0, atoms({61}));
    EXPECT_EQ(first.take(), note);
}

}  // namespace
