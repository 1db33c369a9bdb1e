// The page server's request handling, without sockets: what a page may ask
// of the host, and that every bad request is refused with a 4xx answer,
// leaves the patch as it was, and leaves the server working.
#include "app_test_support.h"

#include "plexo/app/page_server.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <map>
#include <thread>

namespace {

using plexo_app::HttpRequest;
using plexo_app::HttpResponse;
using plexo_app::PageServer;
using json = nlohmann::json;

// No socket is opened in these tests, so the port is plain text: it has to agree between
// `set_port` and the Host and Origin headers. The bad request table writes 8400 out once more,
// beside a foreign name, so that this row is wrong in its name and not in its port.
constexpr int port = 8400;
const std::string host = "127.0.0.1:" + std::to_string(port);

// Host is the one header given, because a request without it is answered 421 before its path
// matters. A GET needs no Origin or Content-Type to be served.
HttpRequest get(const std::string &path) {
    HttpRequest r;
    r.method = "GET";
    r.path = path;
    r.headers = {{"Host", host}};
    return r;
}

// Carries what a browser sends from our own page. The refusal rows drop or change one of these
// headers at a time: a foreign Origin gives 403, another content type 415. `type` is a parameter
// for the sake of the latter.
HttpRequest post(const std::string &path, const std::string &body,
                  const std::string &type = "application/json") {
    HttpRequest r;
    r.method = "POST";
    r.path = path;
    r.headers = {{"Host", host}, {"Content-Type", type}, {"Origin", "http://" + host}};
    r.body = body;
    return r;
}

// `dump()` escapes control characters, so a line end or a NUL in `line` still travels inside
// well-formed JSON and has to be refused by the check of the line itself. It throws on text that
// is no UTF-8, so tests that need raw bytes write their body by hand.
HttpRequest message(const std::string &line, int inlet = 0) {
    return post("/api/message", json{{"inlet", inlet}, {"line", line}}.dump());
}

// Gives each test a new server with a box of its own. The tests share one pattern: take
// `last_event()` as a mark, ask something, then read what came after the mark, so that events of
// the setting-up are not counted.
class PageRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }

    void SetUp() override {
        pages_ = std::make_unique<PageServer>();
        // The port comes before the first request, as the Host header is compared with it: the
        // same name with another port is answered 421.
        pages_->set_port(port);
        pages_->ensure_box();
    }

    // Calls the handler directly on the test's thread, so the events a request raised can be read
    // without waiting as soon as it returns.
    HttpResponse ask(const HttpRequest &r) { return pages_->handle(r); }

    // Everything a refused request must leave alone.
    std::string snapshot() {
        // Joins the state, the picture, the patch text and the id of the last event. The id
        // catches a request that raised an event while changing nothing else. It also means that
        // these three GETs must raise none themselves, or two snapshots of an untouched box would
        // differ.
        return ask(get("/api/state")).body + ask(get("/api/box.svg")).body +
               ask(get("/api/patch")).body + std::to_string(pages_->last_event());
    }

    // The events' data since `after`, without waiting.
    std::vector<json> events_after(uint64_t after) {
        // A timeout of zero returns what is there at once. `json::parse` throws on malformed data,
        // so reading events this way also checks that they are JSON.
        std::vector<json> found;
        for (const auto &e : pages_->events_after(after, std::chrono::milliseconds(0)))
            found.push_back(json::parse(e.data));
        return found;
    }

    // The outlet values sent since `after`, as "outlet value" words.
    std::vector<std::string> outlets_after(uint64_t after) {
        // Keeps the order of sending, which the tests compare too: after "C#4 100" the result is
        // "1 100", "0 61". The right outlet goes first, so that a receiver has the velocity when
        // the pitch arrives.
        std::vector<std::string> found;
        for (const json &e : events_after(after))
            if (e["kind"] == "out")
                found.push_back(std::to_string(e["outlet"].get<int>()) + " " +
                                std::to_string(e["value"].get<long long>()));
        return found;
    }

    // A note still goes in and out after whatever came before.
    void expect_working() {
        // Checks the pitch alone, as the velocity sent before it depends on what the test stored
        // earlier. The size is asserted before `sent[1]` is read. A failed ASSERT leaves this
        // helper and not the test that called it.
        uint64_t mark = pages_->last_event();
        HttpResponse r = ask(message("61"));
        ASSERT_EQ(r.status, 200) << r.body;
        std::vector<std::string> sent = outlets_after(mark);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1], "0 61");
    }

    // Held by pointer so that a test can destroy the server and make another with a transcript, as
    // the pick test does for each of its cases.
    std::unique_ptr<PageServer> pages_;
};

TEST_F(PageRequests, ServesThePageFilesAndTheBoxPicture) {
    // `holds` is a piece of text that tells the file apart from the others, so that a path
    // answered with the wrong file fails even when the content type is right.
    struct Asset {
        const char *path, *type, *holds;
    };
    for (const Asset &a : {Asset{"/", "text/html; charset=utf-8", "<title>"},
                           Asset{"/index.html", "text/html; charset=utf-8", "main.js"},
                           Asset{"/main.js", "text/javascript; charset=utf-8", "./stream.js"},
                           Asset{"/stream.js", "text/javascript; charset=utf-8", "EventSource"},
                           Asset{"/events-worker.js", "text/javascript; charset=utf-8", "onconnect"},
                           Asset{"/page.css", "text/css; charset=utf-8", ".box"}}) {
        HttpResponse r = ask(get(a.path));
        EXPECT_EQ(r.status, 200) << a.path;
        EXPECT_EQ(r.content_type, a.type) << a.path;
        EXPECT_NE(r.body.find(a.holds), std::string::npos) << a.path;
    }
    // the page itself reaches nothing but this server
    for (const char *path : {"/", "/page.css", "/main.js", "/api.js", "/queue.js", "/stream.js",
                             "/events-worker.js", "/box.js", "/inspector.js", "/presets.js",
                             "/midi.js", "/sound.js", "/piano.js", "/keyboard.js", "/pitch.js",
                             "/notes.js", "/colour.js", "/history.js", "/log.js", "/prefs.js"}) {
        HttpResponse r = ask(get(path));
        EXPECT_EQ(r.status, 200) << path;
        // A plain search for the four letters, wherever they stand: a comment or a namespace
        // address in one of these files fails it as much as a real request elsewhere would.
        EXPECT_EQ(r.body.find("http"), std::string::npos) << path;
    }

    // The box has not been resized here, so the picture has the size that the state reports as
    // `defaultSize`, 75 by 198.
    HttpResponse svg = ask(get("/api/box.svg"));
    EXPECT_EQ(svg.status, 200);
    EXPECT_EQ(svg.content_type, "image/svg+xml");
    EXPECT_NE(svg.body.find("width=\"75\" height=\"198\""), std::string::npos);
    EXPECT_NE(svg.body.find("class=\"pitchstaff-notehead\""), std::string::npos);
}

TEST_F(PageRequests, TheStateListsTheInspectorsAttributesFromTheClass) {
    json state = json::parse(ask(get("/api/state")).body);
    EXPECT_EQ(state["class"], "pitchstaff");
    // The JSON library compares numbers by value, so 75 and 75.0 are equal here; the comparison
    // pins the size and not how it is spelled.
    EXPECT_EQ(state["size"], json::parse("[75.0, 198.0]"));
    EXPECT_EQ(state["value"], "60 64");
    EXPECT_EQ(state["inlets"], json::parse(R"(["Note Value In", "Velocity Value In"])"));
    // The state lists attributes as an array. Keying them by name lets the checks below ignore the
    // order of that array.
    std::map<std::string, json> by_name;
    for (const json &a : state["attributes"]) by_name[a["name"]] = a;
    // labelled attributes only: no patching_rect, no hidden ones, no second names
    for (const char *absent : {"patching_rect", "style", "bordercolor", "rounded", "staves"})
        EXPECT_EQ(by_name.count(absent), 0u) << absent;
    // Has to come before the lookups: `operator[]` of a map adds an empty entry for a name it
    // lacks, after which a count would say 1. An attribute missing further down therefore shows as
    // a null that differs from the expected text.
    ASSERT_EQ(by_name.count("mode"), 1u);
    EXPECT_EQ(by_name["mode"]["label"], "Display Mode");
    EXPECT_EQ(by_name["mode"]["style"], "enumindex");
    EXPECT_EQ(by_name["mode"]["enum"], json::parse(R"(["Monophonic", "Polyphonic"])"));
    EXPECT_EQ(by_name["fgcolor"]["style"], "rgba");
    EXPECT_EQ(by_name["fgcolor"]["category"], "Color");
    EXPECT_EQ(by_name["clefs"]["style"], "onoff");
    EXPECT_EQ(by_name["clefs"]["values"], json::parse("[1]"));
    EXPECT_EQ(by_name["engrave"]["label"], "Engrave Chords");
    EXPECT_EQ(by_name["engrave"]["category"], "Appearance");
    EXPECT_EQ(by_name["engrave"]["style"], "onoff");
}

// What the page learns of the box from its class: the outlets that carry a
// note (found by sending a copy one, which no page hears), the size a new
// box has, and what the right inlet last took, for every page.
TEST_F(PageRequests, TheStateTellsTheNotesOutletsTheDeclaredSizeAndWhatAnInletTook) {
    // The resize makes the present size, 90 by 264, differ from the declared 75 by 198; with a box
    // left as made, a server that mixed the two up would pass.
    ASSERT_EQ(ask(post("/api/size", R"({"width":90,"height":264})")).status, 200);
    // Taken before the state is asked for, so that the empty list expected below shows that
    // finding the note outlets raised no event. The stored value is still "60 64" afterwards for
    // the same reason.
    uint64_t mark = pages_->last_event();
    json state = json::parse(ask(get("/api/state")).body);
    // The numbers are outlet indices: the pitch leaves at outlet 0 and the velocity at outlet 1,
    // as in the "1 100", "0 61" pairs of the other tests.
    EXPECT_EQ(state["notes"], json::parse(R"({"pitch": 0, "velocity": 1})"));
    EXPECT_EQ(state["defaultSize"], json::parse("[75, 198]"));
    EXPECT_EQ(state["size"], json::parse("[90.0, 264.0]"));
    EXPECT_EQ(state["taken"], json::object());
    EXPECT_EQ(events_after(mark), std::vector<json>{});
    EXPECT_EQ(state["value"], "60 64");
    ASSERT_EQ(ask(message("100", 1)).status, 200);
    // The mark is still the one from before the state was read. That this event is the first after
    // it shows again that reading the state put nothing in the queue.
    EXPECT_EQ(events_after(mark)[0], json::parse(R"({"kind":"taken","inlet":1,"values":[100]})"));
    // The inlet is a text key, "1", because JSON objects have no other kind of key, while the
    // event above carries it as a number.
    EXPECT_EQ(json::parse(ask(get("/api/state")).body)["taken"], json::parse(R"({"1": [100]})"));
}

TEST_F(PageRequests, AMessageLineReachesTheBoxAndItsOutletsComeBackAsEvents) {
    uint64_t mark = pages_->last_event();
    HttpResponse r = ask(message("C#4 100"));
    ASSERT_EQ(r.status, 200) << r.body;
    // the answer says what the line did: what went out, what the console heard
    EXPECT_EQ(json::parse(r.body)["sent"], json::parse(R"([{"outlet":1,"value":100},{"outlet":0,"value":61}])"));
    EXPECT_EQ(json::parse(r.body)["console"], json::array());
    EXPECT_EQ(json::parse(r.body)["value"], "C#4 100");
    std::vector<json> events = events_after(mark);
    // One note makes four events in a fixed order: velocity out, pitch out, redraw, stored value.
    // The count is asserted before the indexing below.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], json::parse(R"({"kind":"out","outlet":1,"value":100,"line":"out 1 100"})"));
    EXPECT_EQ(events[1]["value"], 61);
    EXPECT_EQ(events[2]["kind"], "redraw");
    // the stored value, for every page
    EXPECT_EQ(events[3], json::parse(R"({"kind":"value","value":"C#4 100"})"));

    // the right inlet stores the velocity, then bang sends both
    mark = pages_->last_event();
    // A number at the right inlet sends nothing by itself: the list below covers both messages and
    // holds one pair. Its pitch, 61, is still the C#4 of the first message.
    ASSERT_EQ(ask(message("90", 1)).status, 200);
    ASSERT_EQ(ask(message("bang")).status, 200);
    EXPECT_EQ(outlets_after(mark), (std::vector<std::string>{"1 90", "0 61"}));

    // a console error of the box is an event too
    mark = pages_->last_event();
    r = ask(message("H4"));
    // The request was well formed, so the answer is 200 although the box refused the word. The
    // refusal is told in `console`, and 4xx answers stay for requests the server itself turns
    // down.
    ASSERT_EQ(r.status, 200);
    json console = json::parse(r.body)["console"];
    ASSERT_EQ(console.size(), 1u) << r.body;
    EXPECT_EQ(console[0]["error"], true);
    EXPECT_EQ(console[0]["class"], "pitchstaff");
    EXPECT_EQ(json::parse(r.body)["sent"], json::array());
    std::vector<json> errors = events_after(mark);
    // A single event means that the refused word caused no output, no repaint and no change of the
    // stored value.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["kind"], "error");
    EXPECT_EQ(errors[0]["line"].get<std::string>().rfind("error pitchstaff: ", 0), 0u);
}

TEST_F(PageRequests, APressIsTheHostsMousedownInBoxUnits) {
    uint64_t mark = pages_->last_event();
    // on the middle-C line of a 198-high box the pick is C#4
    ASSERT_EQ(ask(post("/api/mouse", R"({"kind":"mousedown","x":40,"y":99})")).status, 200);
    // The press at 99 is halfway down the 198-high box. The velocity of 64 is the one a new box
    // stores, as seen in its first value, "60 64".
    EXPECT_EQ(outlets_after(mark), (std::vector<std::string>{"1 64", "0 61"}));
    // the keys held travel with the press, as the host's bits
    mark = pages_->last_event();
    // The bits are those of the pointer commands: shift 1, control 2, alt 4 and command 8, so 15
    // is all four held and the largest value accepted; 16 is refused with 400.
    ASSERT_EQ(ask(post("/api/mouse", R"({"kind":"mousedown","x":40,"y":99,"modifiers":15})")).status, 200);
    ASSERT_EQ(ask(post("/api/mouse", R"({"kind":"mouseup","x":40,"y":99,"modifiers":1})")).status, 200);
    // Leaves open which notes the keys lead to, and pins that velocity and pitch go out in pairs.
    EXPECT_EQ(outlets_after(mark).size() % 2, 0u);
    mark = pages_->last_event();
    // A fractional x is accepted. Six units higher than the press above, the pick rises from 61 to
    // 64.
    ASSERT_EQ(ask(post("/api/mouse", R"({"kind":"mousedrag","x":40.5,"y":93})")).status, 200);
    ASSERT_EQ(ask(post("/api/mouse", R"({"kind":"mouseup","x":40.5,"y":93})")).status, 200);
    // One pair for two requests: the drag and the release together send the note once.
    EXPECT_EQ(outlets_after(mark), (std::vector<std::string>{"1 64", "0 64"}));
}

// What a press would pick, asked without pressing: the answer is what the
// press then sends, for either mapping, the keys held, any size and a
// chord's toggle, and asking changes nothing and is heard by no page and
// no transcript.
TEST_F(PageRequests, APickIsWhatAPressThereWouldSendAndChangesNothing) {
    // `press` is the inside of a JSON object without its braces, so that the very same text can go
    // into the pick's body and, behind a `kind`, into the mouse's.
    struct Case {
        const char *name;
        std::vector<std::string> lines;  // made ready first
        std::string press;               // x, y and modifiers
    };
    // The cases vary one thing at a time around the middle line. For the box twice as high, y 198
    // of 396 is the same middle as y 99 of 198. The two chord cases differ in whether 61 is
    // already in the chord, so that the press takes it out or adds it.
    const std::vector<Case> cases = {
        {"the middle-C line, as written", {}, R"("x":40,"y":99)"},
        {"high above the box", {}, R"("x":40,"y":-50)"},
        {"the written mapping ignores the keys", {}, R"("x":40,"y":99,"modifiers":5)"},
        {"snap: the natural drawn", {"snap 1"}, R"("x":40,"y":99)"},
        {"snap with Shift: its sharp", {"snap 1"}, R"("x":40,"y":93.5,"modifiers":1)"},
        {"snap with Alt: its flat", {"snap 1"}, R"("x":40,"y":93.5,"modifiers":4)"},
        {"snap far below: the lowest", {"snap 1"}, R"("x":40,"y":5000)"},
        {"a box twice as high", {"patching_rect 0 0 75 396"}, R"("x":10,"y":198)"},
        {"snap in a low box", {"snap 1", "patching_rect 0 0 75 40"}, R"("x":10,"y":12)"},
        {"a chord's note toggles out", {"mode 1", "chord 61 90 64 90"}, R"("x":40,"y":99)"},
        {"a chord gains a note", {"mode 1", "chord 64 90"}, R"("x":40,"y":99)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A transcript that is a real file lets its position serve as a count of what was printed.
        // It has to exist before the server that is given it.
        std::FILE *transcript = std::tmpfile();
        ASSERT_NE(transcript, nullptr);
        pages_.reset();  // one server at a time is the host's observer
        pages_ = std::make_unique<PageServer>(transcript);
        pages_->set_port(port);
        pages_->ensure_box();
        // The preparing lines run before the snapshot and the transcript position are taken, so
        // that their own output is not held against the pick.
        for (const std::string &line : c.lines) ASSERT_EQ(ask(message(line)).status, 200) << line;
        std::string before = snapshot();
        // `ftell` counts output still in the stream's buffer, so no flush is needed before the two
        // positions are compared.
        long printed = std::ftell(transcript);

        // The pick has to come before the press. The press changes the box, and in a chord a
        // second press on the same note would do the opposite of the first.
        HttpResponse r = ask(post("/api/pick", "{" + c.press + "}"));
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(std::ftell(transcript), printed);
        std::vector<std::string> picked;
        // The parsed answer has a name because a range-for over `json::parse(...)["sent"]` would
        // walk a member of a temporary already destroyed.
        const json answer = json::parse(r.body);
        for (const json &out : answer["sent"])
            picked.push_back(std::to_string(out["outlet"].get<int>()) + " " +
                             std::to_string(out["value"].get<long long>()));

        uint64_t mark = pages_->last_event();
        ASSERT_EQ(ask(post("/api/mouse", R"({"kind":"mousedown",)" + c.press + "}")).status, 200);
        // Compares values and order as words such as "1 64", "0 61".
        EXPECT_EQ(picked, outlets_after(mark));
        // Keeps the comparison above from passing with two empty lists. A note toggled out of a
        // chord also counts two values.
        EXPECT_EQ(picked.size(), 2u);
        // The server holds the transcript's stream, so it goes before the stream is closed.
        pages_.reset();
        std::fclose(transcript);
    }
}

TEST_F(PageRequests, AttributesSizesPresetsAndThePatch) {
    uint64_t mark = pages_->last_event();
    HttpResponse r = ask(post("/api/attribute", R"({"name":"fgcolor","values":[1,0,0,1]})"));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["values"], json::parse("[1.0,0.0,0.0,1.0]"));
    // every page hears of the change; a drawn attribute is repainted by the
    // host, as after an inspector edit
    EXPECT_EQ(events_after(mark),
              (std::vector<json>{
                  json::parse(R"({"kind":"attribute","name":"fgcolor","values":[1.0,0.0,0.0,1.0]})"),
                  json::parse(R"({"kind":"redraw"})")}));
    // The colour's parts run from 0 to 1 in the attribute and from 00 to ff in the picture, so 1,
    // 0, 0 becomes `#ff0000`.
    EXPECT_NE(ask(get("/api/box.svg")).body.find("fill=\"#ff0000\""), std::string::npos);

    // a part of the values, the rest as the box holds them
    r = ask(post("/api/attribute", R"({"name":"fgcolor","values":[0.5],"at":3})"));
    ASSERT_EQ(r.status, 200) << r.body;
    // `at` counts from 0, so 3 is the fourth value, the alpha: [1, 0, 0, 1] becomes [1, 0, 0,
    // 0.5].
    EXPECT_EQ(json::parse(r.body)["values"], json::parse("[1.0,0.0,0.0,0.5]"));
    r = ask(post("/api/attribute", R"({"name":"fgcolor","values":[0,0,1],"at":0})"));
    // Three values from place 0 replace the colour and keep the alpha of 0.5 that the request
    // before left.
    EXPECT_EQ(json::parse(r.body)["values"], json::parse("[0.0,0.0,1.0,0.5]"));
    ASSERT_EQ(ask(post("/api/attribute", R"({"name":"fgcolor","values":[1,0,0,1]})")).status, 200);

    ASSERT_EQ(ask(post("/api/size", R"({"width":90,"height":264})")).status, 200);
    EXPECT_EQ(json::parse(ask(get("/api/state")).body)["size"], json::parse("[90.0, 264.0]"));

    // The mode is set first, so that the chord and the preset stored from it are those of a
    // polyphonic box.
    ASSERT_EQ(ask(post("/api/attribute", R"({"name":"mode","values":[1]})")).status, 200);
    ASSERT_EQ(ask(message("chord 60 100 64 100")).status, 200);
    r = ask(post("/api/preset", R"({"action":"store","slot":3})"));
    ASSERT_EQ(r.status, 200);
    // A record is the class name followed by the message that brings the value back, here `chord`
    // with pitch and velocity in turn.
    EXPECT_EQ(json::parse(r.body)["records"], json::parse(R"([["pitchstaff", "chord", 60, 100, 64, 100]])"));
    // The state shows the same record as one line of text, under the slot's number as a text key.
    EXPECT_EQ(json::parse(ask(get("/api/state")).body)["presets"],
              json::parse(R"({"3": "pitchstaff chord 60 100 64 100"})"));
    // Empties the box so that the recall has something to restore. The mark is taken after it, so
    // that anything the clearing sends is not counted.
    ASSERT_EQ(ask(message("clear")).status, 200);
    mark = pages_->last_event();
    ASSERT_EQ(ask(post("/api/preset", R"({"action":"recall","slot":3})")).status, 200);
    // Recalling 60 100 64 100 plays it note by note, each velocity ahead of its pitch, which makes
    // four values.
    EXPECT_EQ(outlets_after(mark), (std::vector<std::string>{"1 100", "0 60", "1 100", "0 64"}));

    // the patch goes out as text and comes back from it
    HttpResponse saved = ask(get("/api/patch"));
    ASSERT_EQ(saved.status, 200);
    EXPECT_NE(saved.body.find("\"mode\": [1]"), std::string::npos) << saved.body;
    // Moves the mode away from what was saved; without it, a load that did nothing would still
    // give back the same patch text.
    ASSERT_EQ(ask(post("/api/attribute", R"({"name":"mode","values":[0]})")).status, 200);
    mark = pages_->last_event();
    r = ask(post("/api/patch", saved.body));
    ASSERT_EQ(r.status, 200) << r.body;
    // `at(0)` throws on an empty list, so a load that raised no event fails the test cleanly. The
    // load's own event comes ahead of any other it raises.
    EXPECT_EQ(events_after(mark).at(0)["kind"], "patch");
    // Saving again gives the same text to the byte, so the colour, the size and the mode set above
    // all survive the trip.
    EXPECT_EQ(ask(get("/api/patch")).body, saved.body);
    // a load forgets the preset slots, as the session does
    EXPECT_EQ(json::parse(ask(get("/api/state")).body)["presets"], json::object());
    // Slot 3 was recalled with success before the load. Now it is refused with the same 400 as a
    // slot never stored.
    EXPECT_EQ(ask(post("/api/preset", R"({"action":"recall","slot":3})")).status, 400);
}

// Declared ahead because the request tables of the tests below use both helpers, while their
// definitions stand further down beside the table of bad requests.
HttpRequest with_headers(HttpRequest r, std::vector<std::pair<std::string, std::string>> headers);
std::string repeated(const std::string &word, size_t times);

TEST_F(PageRequests, ASizeFromTheMessageFieldIsTakenAndThePictureRefreshed) {
    uint64_t mark = pages_->last_event();
    ASSERT_EQ(ask(message("patching_rect 0 0 90 264")).status, 200);
    std::vector<json> events = events_after(mark);
    ASSERT_FALSE(events.empty());
    // Looks at the last event and leaves room for others before it, as a changed `patching_rect`
    // is also told as an attribute event.
    EXPECT_EQ(events.back()["kind"], "redraw");
    EXPECT_NE(ask(get("/api/box.svg")).body.find("width=\"90\" height=\"264\""),
              std::string::npos);
    // the picture's own press mapping goes with it: the middle of a 264-high box
    mark = pages_->last_event();
    // 132 is half of 264, as 99 is half of 198, so the press picks 61 again. Were the old height
    // still in use, the same y would lie below the middle and pick something else.
    ASSERT_EQ(ask(post("/api/mouse", R"({"kind":"mousedown","x":40,"y":132})")).status, 200);
    std::vector<std::string> sent = outlets_after(mark);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "0 61");
}

// Bytes that are no UTF-8, in every place text comes from: every answer and
// event is still valid JSON (the parser below refuses invalid UTF-8), no
// answer is the library's 500, and the box keeps working.
TEST_F(PageRequests, TextThatIsNotUtf8NeverBreaksAnAnswerOrAnEvent) {
    // The literal is split in two because a hex escape takes in every hex digit that follows:
    // written together, the 4 would become part of the escape.
    const std::string latin1_name = "\xE9" "4";  // é4 in Latin-1
    const std::string cut = "\xC3";            // the first byte of a two-byte character
    HttpRequest bad_param = get("/api/events");
    // Parameters are given here as decoded bytes. An `after` that is no number is not refused: the
    // stream is answered with 200.
    bad_param.params = {{"after", "\xFF\xFE"}};
    HttpRequest bad_event_id = get("/api/events");
    bad_event_id.headers.emplace_back("Last-Event-ID", cut);
    // a body is JSON text, so raw bytes that are no UTF-8 stay outside it
    HttpRequest bad_body =
        post("/api/message", "{\"inlet\":0,\"line\":\"" + latin1_name + "\"}");
    // Written by hand, like the body above, since `dump()` throws on bytes that are no UTF-8 and
    // the request would never be made.
    HttpRequest bad_attribute =
        post("/api/attribute", "{\"name\":\"\xFF\",\"values\":[\"" + cut + "\"]}");
    // a console line is cut at the host's length, inside a character for one
    // of the two
    std::string e_acute_run = repeated("\xC3\xA9", 1500);
    // `status` differs between rows because the bad bytes meet different checks: a path nobody
    // serves gives 404, a foreign Host 421, a content type 415, a body that cannot be parsed 400.
    struct Case {
        const char *name;
        HttpRequest request;
        int status;
    };
    // The run is 1500 characters of two bytes each. With an "x" in front, each character starts
    // one byte later, so a cut at any fixed length falls inside a character in one of the two
    // rows. The attribute name is valid text, escaped in JSON, and is refused merely as unknown.
    const Case cases[] = {
        {"a path", get("/%FF\xFF" + cut), 404},
        {"an api path", get("/api/\xFF"), 404},
        {"a Host", with_headers(get("/api/state"), {{"Host", "\xFF" + host}}), 421},
        {"an Origin", with_headers(message("61"), {{"Host", host}, {"Content-Type", "application/json"}, {"Origin", "http://\xFF"}}), 403},
        {"a content type", post("/api/message", "{}", "application/\xFFjson"), 415},
        {"a query", bad_param, 200},
        {"a last event id", bad_event_id, 200},
        {"a raw body", bad_body, 400},
        {"a raw attribute", bad_attribute, 400},
        {"a long name the box refuses", message(e_acute_run), 200},
        {"a long name the box refuses, one byte on", message("x" + e_acute_run), 200},
        {"a name at the right inlet", message(e_acute_run, 1), 200},
        {"an attribute name", post("/api/attribute", R"({"name":"\u00e9","values":[1]})"), 404},
        {"a patch", post("/api/patch", "{\"format\":\"" + latin1_name + "\"}"), 422},
    };
    for (const Case &c : cases) {
        uint64_t mark = pages_->last_event();
        HttpResponse r = ask(c.request);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        // An event stream's answer is not a JSON document, so its body is left out of this check.
        if (!r.event_stream) {
            EXPECT_TRUE(json::accept(r.body)) << c.name << ": " << r.body;
        }
        // Reads the events directly, not through the fixture's helper: `accept` returns false
        // where `parse` would throw, so a bad event is reported with its case and the loop goes
        // on.
        for (const auto &e : pages_->events_after(mark, std::chrono::milliseconds(0)))
            EXPECT_TRUE(json::accept(e.data)) << c.name << ": " << e.data;
        // Both answers repeat text that the box holds, so bad bytes let in by one request would
        // show here even when that request's own answer was well formed.
        for (const char *path : {"/api/state", "/api/patch"}) {
            HttpResponse after = ask(get(path));
            EXPECT_EQ(after.status, 200) << c.name << " then " << path << ": " << after.body;
            EXPECT_TRUE(json::accept(after.body)) << c.name << " then " << path;
        }
    }
    // the refused name came back as a console line, never lost
    for (const std::string &name : {e_acute_run, "x" + e_acute_run}) {
        uint64_t mark = pages_->last_event();
        ASSERT_EQ(ask(message(name)).status, 200);
        std::vector<json> events = events_after(mark);
        // The 3000 bytes of the one name and the 3001 of the other each give a single event, an
        // error: the name is neither split over several lines nor dropped.
        ASSERT_EQ(events.size(), 1u) << name.size();
        EXPECT_EQ(events[0]["kind"], "error");
    }
    expect_working();

    // a script that held a Latin-1 name leaves the page answering
    PageServer scripted;
    scripted.set_port(port);
    scripted.run_script_line(".new pitchstaff");
    // A script line does not pass through the JSON of a request, so the raw byte reaches the host
    // as it is. What the server later says of it must still be valid JSON.
    scripted.run_script_line(latin1_name);
    scripted.ensure_box();
    for (const HttpRequest &r : {get("/api/state"), message("62")}) {
        HttpResponse answer = scripted.handle(r);
        EXPECT_EQ(answer.status, 200) << r.path << ": " << answer.body;
        EXPECT_TRUE(json::accept(answer.body)) << r.path;
    }
}

// Whatever changes an attribute, every page hears of it as an event: the
// message field, the inspector, a preset recall, a patch load, a script.
TEST_F(PageRequests, EveryAttributeChangeReachesThePagesAsAnEvent) {
    // The values are compared as dumped text, so here the spelling counts: an integer attribute
    // reads "[1]" and a rectangle "[0.0,0.0,80.0,200.0]". An event list without attribute changes
    // gives an empty result.
    auto attribute_events = [&](uint64_t after) {
        std::vector<std::string> found;
        for (const json &e : events_after(after))
            if (e["kind"] == "attribute") found.push_back(e["name"].get<std::string>() + " " + e["values"].dump());
        return found;
    };
    struct Case {
        const char *name;
        HttpRequest request;
        std::vector<std::string> changes;
    };
    ASSERT_EQ(ask(post("/api/preset", R"({"action":"store","slot":1})")).status, 200);
    // The patch is saved with `engrave` at 1 and the box then put back to 0, so that loading it
    // later really changes an attribute.
    ASSERT_EQ(ask(message("engrave 1")).status, 200);
    HttpResponse saved = ask(get("/api/patch"));
    ASSERT_EQ(ask(message("engrave 0")).status, 200);
    // The rows run in order on one box and lean on each other: "the same value again" expects
    // nothing because the row before it set the mode to 1. The patch load changes `mode`, `clefs`
    // and `engrave` at once and still gives no attribute event.
    const Case cases[] = {
        {"the message field", message("mode 1"), {"mode [1]"}},
        {"the same value again", message("mode 1"), {}},
        {"the inspector", post("/api/attribute", R"({"name":"clefs","values":[0]})"), {"clefs [0]"}},
        // the object's presets hold its notes, not its attributes
        {"a preset recall", post("/api/preset", R"({"action":"recall","slot":1})"), {}},
        {"a resize", post("/api/size", R"({"width":80,"height":200})"), {"patching_rect [0.0,0.0,80.0,200.0]"}},
        {"a note", message("62"), {}},
        {"a patch load", post("/api/patch", saved.body), {}},
    };
    for (const Case &c : cases) {
        uint64_t mark = pages_->last_event();
        HttpResponse r = ask(c.request);
        ASSERT_EQ(r.status, 200) << c.name << ": " << r.body;
        EXPECT_EQ(attribute_events(mark), c.changes) << c.name;
    }
    // a load is its own event, and the page reads the new box whole; the
    // next change is heard against the loaded box's values
    uint64_t mark = pages_->last_event();
    // `engrave` was 0 before the load and 1 in the loaded patch. Setting 0 is thus a change
    // against the loaded box alone; a comparison with the values from before the load would find
    // none and stay silent.
    ASSERT_EQ(ask(message("engrave 0")).status, 200);
    EXPECT_EQ(attribute_events(mark), (std::vector<std::string>{"engrave [0]"}));
}

TEST_F(PageRequests, StoredValuesAndPresetSlotsReachThePagesAsEvents) {
    uint64_t mark = pages_->last_event();
    ASSERT_EQ(ask(message("C#4 100")).status, 200);
    ASSERT_EQ(ask(post("/api/preset", R"({"action":"store","slot":2})")).status, 200);
    std::vector<json> events;
    // Leaves out the outlet and redraw events that the note also raises, so that the two kinds
    // compared here can be checked as a whole list.
    for (const json &e : events_after(mark))
        if (e["kind"] == "value" || e["kind"] == "presets") events.push_back(e);
    // The event carries the whole table of slots, so a page can replace what it shows. The
    // monophonic record holds the pitch, "pitchstaff C#4", and not the velocity of 100.
    EXPECT_EQ(events, (std::vector<json>{json::parse(R"({"kind":"value","value":"C#4 100"})"),
                                         json::parse(R"({"kind":"presets","presets":{"2":"pitchstaff C#4"}})")}));
    // nothing changed, nothing said
    mark = pages_->last_event();
    ASSERT_EQ(ask(get("/api/state")).status, 200);
    // Equal ids mean that no event at all was added, of whatever kind.
    EXPECT_EQ(pages_->last_event(), mark);
}

TEST_F(PageRequests, ThePageServesTheClassItIsGivenOrTheOnlyOne) {
    PageServer named;
    named.set_port(port);
    named.ensure_box("pitchstaff");
    json state = json::parse(named.handle(get("/api/state")).body);
    EXPECT_EQ(state["class"], "pitchstaff");
    EXPECT_EQ(state["outlets"].size(), 2u);
    // the download is named after the class
    HttpResponse saved = named.handle(get("/api/patch"));
    // Asserted before the first header is read below; the download's file name is expected in that
    // first place.
    ASSERT_NE(saved.headers.size(), 0u);
    EXPECT_EQ(saved.headers[0].second, "attachment; filename=\"pitchstaff-patch.json\"");
    PageServer unknown;
    // Caught by hand, since the test looks at the message's text as well as at the throw. Coming
    // back from `ensure_box` without one is itself the failure.
    try {
        unknown.ensure_box("pitchstuff");
        ADD_FAILURE() << "an unknown class is served";
    } catch (const plexo_app::BadLine &e) {
        EXPECT_NE(std::string(e.what()).find("did you mean pitchstaff?"), std::string::npos) << e.what();
    }
    // each run of the server has its own name, which a page compares
    EXPECT_NE(named.instance(), unknown.instance());
    EXPECT_EQ(state["server"], named.instance());
}

// The inspector's menu of keys sets the key; a value that is no key's is
// refused as the box refuses it anywhere, with its console line, and the
// key stays as it was.
TEST_F(PageRequests, TheKeyIsSetFromItsMenuAndAValueOfNoKeyRefused) {
    HttpResponse r = ask(post("/api/attribute", R"({"name":"key","values":["Eb"]})"));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["values"], json::parse(R"(["Eb"])"));
    // Taken after the key was set to Eb, so that the events searched below are those of the
    // refused value.
    const uint64_t mark = pages_->last_event();
    r = ask(post("/api/attribute", R"({"name":"key","values":["H"]})"));
    // 422 and not 400: the request is well formed and names a known attribute, and it is the box
    // that turns the value down.
    EXPECT_EQ(r.status, 422) << r.body;
    EXPECT_EQ(json::parse(r.body)["error"], "the box refused the value of key");
    // Named so that it outlives the loop over its member, as with the pick's answer.
    const json state = json::parse(ask(get("/api/state")).body);
    for (const json &a : state["attributes"])
        if (a["name"] == "key") {
            EXPECT_EQ(a["values"], json::parse(R"(["Eb"])"));
        }
    bool refused = false;
    // Searches all events since the mark, which leaves the place of the console line among them
    // open.
    for (const json &e : events_after(mark))
        refused = refused || (e["kind"] == "error" &&
                              e["line"].get<std::string>().find("key: no key H") != std::string::npos);
    EXPECT_TRUE(refused);
    // The same attribute sent as `text`: the word needs no quotes of its own, and it comes back as
    // one text value.
    EXPECT_EQ(json::parse(ask(post("/api/attribute", R"({"name":"key","text":"G#m"})")).body)["values"],
              json::parse(R"(["G#m"])"));
}

// A field of the inspector is sent as text, read by the host's grammar; the
// answer of a request that made the box repaint names the repaint's event.
TEST_F(PageRequests, AttributesAsTextAndTheRepaintInTheAnswer) {
    // Mixes the spellings "1", "0." and "0.5" on purpose; all are numbers to the host's grammar,
    // and four words become the four parts of the colour.
    HttpResponse r = ask(post("/api/attribute", R"({"name":"fgcolor","text":"1 0. 0 0.5"})"));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["values"], json::parse("[1.0,0.0,0.0,0.5]"));
    // A missing member reads as 0, which the next check takes as no repaint told.
    uint64_t redraw = json::parse(r.body).value("redraw", uint64_t(0));
    // Stops the test before `redraw - 1` is formed, which would wrap round to the largest number
    // for an id of 0.
    ASSERT_NE(redraw, 0u) << r.body;
    // with the new picture, so that the page need not ask for it
    EXPECT_EQ(json::parse(r.body)["picture"], ask(get("/api/box.svg")).body);
    bool found = false;
    // Asking for events after an id leaves out that id, so the search starts one below the
    // repaint's own.
    for (const auto &e : pages_->events_after(redraw - 1, std::chrono::milliseconds(0)))
        found = found || (e.id == redraw && json::parse(e.data)["kind"] == "redraw");
    EXPECT_TRUE(found);
    // no repaint, no such member
    EXPECT_FALSE(json::parse(ask(post("/api/preset", R"({"action":"store","slot":1})")).body).contains("redraw"));
    HttpResponse icon = ask(get("/favicon.ico"));
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.content_type, "image/svg+xml");
}

TEST_F(PageRequests, TheLoopbackNameAndOurOwnOriginAreWelcome) {
    HttpRequest r = message("62");
    // Header names in small letters, a content type in mixed case with a charset behind it, and
    // the other loopback name: none of these may matter to the checks of host, origin and type.
    r.headers = {{"host", "localhost:" + std::to_string(port)},
                 {"content-type", "Application/JSON; charset=utf-8"},
                 {"origin", "http://localhost:" + std::to_string(port)},
                 {"sec-fetch-site", "same-origin"}};
    // The second `ask` stands in the failure message, which gtest evaluates when the check fails,
    // so normally the request is made once.
    EXPECT_EQ(ask(r).status, 200) << ask(r).body;
}

// A link on another site's page, followed (or that page reloaded): the
// browser says the navigation is cross-site, and the page opens.
TEST_F(PageRequests, ALinkFromAnotherSiteOpensThePage) {
    for (const char *path : {"/", "/index.html"}) {
        HttpRequest r = get(path);
        // All of this together is what opens the page: a cross-site navigation to a whole
        // document. The table of bad requests changes one part at a time, to an API path, a POST,
        // a frame or a script, and expects 403 for each.
        r.headers = {{"Host", host}, {"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}};
        HttpResponse answer = ask(r);
        EXPECT_EQ(answer.status, 200) << path << answer.body;
        EXPECT_EQ(answer.content_type.rfind("text/html", 0), 0u) << path;
    }
}

// `name` also becomes part of the test's name, with `_` for what is no letter or digit, so two
// rows must still differ after that change.
struct BadRequestCase {
    const char *name;
    HttpRequest request;
    int status;
};

// Zero times gives an empty text. 40 times "[" followed by 40 times "]" gives the deeply nested
// body of the table.
std::string repeated(const std::string &word, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += word;
    return text;
}

// Replaces the whole list and adds nothing of its own, so a row has to name Host again unless its
// absence is the point. Taking the request by value leaves the caller's untouched.
HttpRequest with_headers(HttpRequest r, std::vector<std::pair<std::string, std::string>> headers) {
    r.headers = std::move(headers);
    return r;
}

// Runs while the tests are being registered, before any fixture is set up, so the rows are built
// from text and constants and must not need a server or a loaded class.
std::vector<BadRequestCase> bad_requests() {
    const std::string big_line = repeated("60 ", 350000);  // a 1 MB line
    // 2000 pairs make 4000 numbers in 14,000 bytes, far less than the 1 MB line above.
    const std::string thousands = repeated("60 100 ", 2000);
    std::string nul_line = "61";
    // The NUL is added as a character because a literal holding it would end there when turned
    // into a string. Sent through `message`, it is escaped, so the JSON is valid and the line
    // itself is at fault.
    nul_line += '\0';
    nul_line += " 100";
    HttpRequest with_nul = message("x");
    // The counterpart of the line above: here the NUL stands raw in the body, which makes the JSON
    // malformed. The request is built with a line of "x" first for its headers alone.
    with_nul.body = std::string("{\"inlet\":0,\"line\":\"61") + '\0' + "\"}";
    // The brackets balance, so the body is well-formed JSON and is not refused for a missing end.
    HttpRequest deep = post("/api/message", repeated("[", 40) + repeated("]", 40));
    // A path that exists but takes another method is answered 405, which tells it apart from the
    // 404 of an unknown path.
    HttpRequest wrong_method = get("/api/message");
    HttpRequest delete_state = get("/api/state");
    delete_state.method = "DELETE";
    const std::string mine = "http://" + host;
    // The status tells which check refuses: 421 the Host, 403 the origin or fetch site, 415 the
    // content type, 413 a length, 400 the content, 404 and 405 the route, 422 a patch. Rows at a
    // limit are built from the server's own constants, such as `max_line_bytes + 1`, and so follow
    // them when they change. Two rows name a file to save, which the test then looks for.
    return {
        {"unknown path", get("/nothing"), 404},
        {"unknown api path", get("/api/nothing"), 404},
        {"a path that climbs", get("/../etc/passwd"), 404},
        {"GET of a POST Route", wrong_method, 405},
        {"POST of a page file", post("/index.html", "{}"), 405},
        {"DELETE", delete_state, 405},
        {"no Host", with_headers(get("/"), {}), 421},
        {"another host", with_headers(get("/api/state"), {{"Host", "evil.example:8400"}}), 421},
        {"another host by rebinding", with_headers(get("/"), {{"Host", "attacker.example"}}), 421},
        {"another port", with_headers(get("/"), {{"Host", "127.0.0.1:9999"}}), 421},
        {"no port", with_headers(get("/"), {{"Host", "127.0.0.1"}}), 421},
        {"a longer name", with_headers(get("/"), {{"Host", host + ".evil.example"}}), 421},
        {"another origin", with_headers(message("61"), {{"Host", host}, {"Content-Type", "application/json"}, {"Origin", "http://evil.example"}}), 403},
        {"origin null", with_headers(message("61"), {{"Host", host}, {"Content-Type", "application/json"}, {"Origin", "null"}}), 403},
        {"our host on another port", with_headers(message("61"), {{"Host", host}, {"Content-Type", "application/json"}, {"Origin", "http://127.0.0.1:1"}}), 403},
        {"a cross-site fetch", with_headers(message("61"), {{"Host", host}, {"Content-Type", "application/json"}, {"Sec-Fetch-Site", "cross-site"}}), 403},
        {"two Host headers", with_headers(get("/api/state"), {{"Host", host}, {"host", "evil.example"}}), 400},
        {"two Host headers, both ours", with_headers(get("/"), {{"Host", host}, {"Host", host}}), 400},
        {"a cross-site navigation to the API", with_headers(get("/api/state"), {{"Host", host}, {"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}}), 403},
        {"a cross-site form posted by navigation", with_headers(message("61"), {{"Host", host}, {"Content-Type", "application/json"}, {"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}}), 403},
        {"the page in another site's frame", with_headers(get("/"), {{"Host", host}, {"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "iframe"}}), 403},
        {"a cross-site fetch of the page's module", with_headers(get("/main.js"), {{"Host", host}, {"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "cors"}, {"Sec-Fetch-Dest", "script"}}), 403},
        {"a form post", post("/api/message", "inlet=0&line=61", "application/x-www-form-urlencoded"), 415},
        {"plain text", post("/api/message", R"({"inlet":0,"line":"61"})", "text/plain"), 415},
        {"no content type", with_headers(message("61"), {{"Host", host}}), 415},
        {"a body over the limit", message(repeated("6", PageServer::max_body_bytes)), 413},
        {"a 1 MB line", message(big_line), 413},
        {"malformed JSON", post("/api/message", R"({"inlet":0,"line":"61")"), 400},
        {"JSON that is no object", post("/api/message", R"(["61"])"), 400},
        {"JSON nested deeply", deep, 400},
        {"a raw NUL byte in the body", with_nul, 400},
        {"no line", post("/api/message", R"({"inlet":0})"), 400},
        {"a line that is no text", post("/api/message", R"({"inlet":0,"line":61})"), 400},
        {"no inlet", post("/api/message", R"({"line":"61"})"), 400},
        {"an inlet the box lacks", message("61", 2), 400},
        {"a negative inlet", message("61", -1), 400},
        {"an inlet beyond 64 bits", post("/api/message", R"({"inlet":99999999999999999999,"line":"61"})"), 400},
        {"a NUL in the line", message(nul_line), 400},
        {"a second line smuggled in", message("61\n.save /tmp/page-server-test.json"), 400},
        {"a line over the limit", message(repeated("6", PageServer::max_line_bytes + 1)), 413},
        {"thousands of atoms", message("chord " + thousands), 413},
        {"more atoms than a chord of every note", message("chord" + repeated(" 60", PageServer::max_atoms)), 413},
        {"a host command", message(".save /tmp/page-server-test.json"), 400},
        {"a comment", message("# nothing"), 400},
        {"an empty line", message("   "), 400},
        {"an integer beyond 64 bits", message("99999999999999999999"), 400},
        {"an unknown mouse event", post("/api/mouse", R"({"kind":"mouseover","x":1,"y":1})"), 400},
        {"a pointer far away", post("/api/mouse", R"({"kind":"mousedown","x":1,"y":1e300})"), 400},
        {"a pointer that is no number", post("/api/mouse", R"({"kind":"mousedown","x":"1","y":1})"), 400},
        {"keys the host has no bit for", post("/api/mouse", R"({"kind":"mousedown","x":40,"y":99,"modifiers":16})"), 400},
        {"keys that are no number", post("/api/mouse", R"({"kind":"mousedown","x":40,"y":99,"modifiers":"shift"})"), 400},
        {"a pick far away", post("/api/pick", R"({"x":1,"y":-1e300})"), 400},
        {"a pick without its height", post("/api/pick", R"({"x":1})"), 400},
        {"a pick with keys the host has no bit for", post("/api/pick", R"({"x":1,"y":1,"modifiers":32})"), 400},
        {"a GET of the pick", get("/api/pick"), 405},
        {"an unknown attribute", post("/api/attribute", R"({"name":"nosuch","values":[1]})"), 404},
        {"an attribute the inspector hides", post("/api/attribute", R"({"name":"bordercolor","values":[1]})"), 404},
        {"patching_rect by the inspector", post("/api/attribute", R"({"name":"patching_rect","values":[0,0,1,1]})"), 404},
        {"no values", post("/api/attribute", R"({"name":"mode","values":[]})"), 400},
        {"values placed beyond the box's", post("/api/attribute", R"({"name":"fgcolor","values":[1],"at":5})"), 400},
        {"values placed before the first", post("/api/attribute", R"({"name":"fgcolor","values":[1],"at":-1})"), 400},
        {"a place that is no integer", post("/api/attribute", R"({"name":"fgcolor","values":[1],"at":"3"})"), 400},
        {"a text of no words", post("/api/attribute", R"({"name":"mode","text":"  "})"), 400},
        {"a text with a line end", post("/api/attribute", R"({"name":"mode","text":"1\n.save x"})"), 400},
        {"a text beyond 64-bit integers", post("/api/attribute", R"({"name":"mode","text":"99999999999999999999"})"), 400},
        {"a text that is no text", post("/api/attribute", R"({"name":"mode","text":1})"), 400},
        {"a value that is an object", post("/api/attribute", R"({"name":"mode","values":[{"a":1}]})"), 400},
        {"a value with a NUL", post("/api/attribute", R"({"name":"mode","values":["a\u0000b"]})"), 400},
        {"too many values", post("/api/attribute", R"({"name":"mode","values":[)" + repeated("1,", 300) + "1]}"), 400},
        {"a box too large from the message field", message("patching_rect 0 0 100000 100000"), 400},
        {"a height of 0 from the message field", message("patching_rect 0 0 75 0"), 400},
        {"a height below 1 from the message field", message("patching_rect 0 0 75 1e-300"), 400},
        {"a height that is no number", message("patching_rect 0 0 75 nan"), 400},
        {"an endless height", message("patching_rect 0 0 75 inf"), 400},
        {"a width that is a word", message("patching_rect 0 0 wide 198"), 400},
        {"a position far away", message("patching_rect 1e9 0 75 198"), 400},
        {"three numbers for a rect", message("patching_rect 0 0 75"), 400},
        {"a size of 0", post("/api/size", R"({"width":0,"height":198})"), 400},
        {"a size beyond the limit", post("/api/size", R"({"width":75,"height":1e6})"), 400},
        {"an unknown preset action", post("/api/preset", R"({"action":"delete","slot":1})"), 400},
        {"preset slot 0", post("/api/preset", R"({"action":"store","slot":0})"), 400},
        {"a slot never stored", post("/api/preset", R"({"action":"recall","slot":5})"), 400},
        {"a patch that is no JSON", post("/api/patch", "not a patch"), 422},
        {"a patch of no box", post("/api/patch", R"({"format":"plexo-patch","version":1,"boxes":[]})"), 422},
        {"a patch of two boxes", post("/api/patch", R"({"format":"plexo-patch","version":1,"boxes":[{"class":"pitchstaff","attributes":{}},{"class":"pitchstaff","attributes":{}}]})"), 422},
        {"a patch of an unknown class", post("/api/patch", R"({"format":"plexo-patch","version":1,"boxes":[{"class":"nosuch","attributes":{}}]})"), 422},
        {"a patch of a box too large for the page", post("/api/patch", R"({"format":"plexo-patch","version":1,"boxes":[{"class":"pitchstaff","attributes":{"patching_rect":[0,0,75,1e9]}}]})"), 422},
        {"a patch as plain text", post("/api/patch", R"({"format":"plexo-patch","version":1,"boxes":[]})", "text/plain"), 415},
    };
}

// gtest finds this by the argument's type, so it has to stay in the same namespace as the struct.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const BadRequestCase &bad, std::ostream *out) { *out << bad.name; }

// The fixture comes from `PageRequests`, so each row starts on a new server with a new box; the
// second base adds `GetParam()`.
class BadRequest : public PageRequests, public ::testing::WithParamInterface<BadRequestCase> {};

TEST_P(BadRequest, IsRefusedAndChangesNothing) {
    const BadRequestCase &bad = GetParam();
    // some state worth keeping: a polyphonic chord and a stored preset
    ASSERT_EQ(ask(post("/api/attribute", R"({"name":"mode","values":[1]})")).status, 200);
    ASSERT_EQ(ask(message("chord 62 90 65 90")).status, 200);
    ASSERT_EQ(ask(post("/api/preset", R"({"action":"store","slot":1})")).status, 200);
    // Taken after the chord and the preset are in place, so that a request that cleared either of
    // them would show as a difference.
    std::string before = snapshot();

    HttpResponse r = ask(bad.request);
    EXPECT_EQ(r.status, bad.status) << r.body;
    // Refusals are JSON with an `error` member on page paths such as "/" too, where a success
    // would be HTML.
    EXPECT_EQ(r.content_type, "application/json");
    EXPECT_TRUE(json::parse(r.body).contains("error")) << r.body;
    // Includes the id of the last event, so a refused request must not be heard by other pages
    // either.
    EXPECT_EQ(snapshot(), before);
    // The file that the two `.save` rows name; its absence shows that the command inside the line
    // was not run. A copy left there by something else would fail the check as well.
    EXPECT_FALSE(std::filesystem::exists("/tmp/page-server-test.json"));
    // The box is polyphonic by now, and a 61 must still give one pair ending in "0 61".
    expect_working();
}

// The last argument makes a test name of each row, as gtest accepts letters, digits and
// underscores there: "a 1 MB line" becomes "a_1_MB_line".
INSTANTIATE_TEST_SUITE_P(Requests, BadRequest, ::testing::ValuesIn(bad_requests()),
                         [](const ::testing::TestParamInfo<BadRequestCase> &row) {
                             std::string name;
                             // The cast is needed because `isalnum` is undefined for negative
                             // values, which a plain `char` can hold.
                             for (char c : std::string(row.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// An upload's fault is told as a load tells it, the patch named once: it
// once read "the patch: the patch: unknown member".
TEST_F(PageRequests, AnUploadsFaultNamesThePatchOnce) {
    // The patch also has no box, which is refused by itself elsewhere; the message expected below
    // shows that the unknown member is the fault reported.
    HttpResponse r = ask(post("/api/patch", R"({"format":"plexo-patch","version":1,"boxes":[],"x":1})"));
    EXPECT_EQ(r.status, 422);
    EXPECT_EQ(json::parse(r.body).value("error", ""), "the patch: unknown member \"x\"") << r.body;
}

TEST_F(PageRequests, AnEventStreamStartsAfterWhatThePageSaw) {
    ASSERT_EQ(ask(message("61")).status, 200);
    uint64_t seen = pages_->last_event();
    HttpResponse r = ask(get("/api/events"));
    EXPECT_TRUE(r.event_stream);
    // With no id given, the stream starts at the present end, so a page that has just read the
    // state is not sent the events that led to it.
    EXPECT_EQ(r.first_event, seen);
    HttpRequest again = get("/api/events");
    again.params = {{"after", "1"}};
    EXPECT_EQ(ask(again).first_event, 1u);
    again.headers.emplace_back("Last-Event-ID", "2");
    // The header wins over the `after` parameter, which is still 1 in this request. A browser that
    // reconnects repeats the address it first used and gives the last id it received in this
    // header.
    EXPECT_EQ(ask(again).first_event, 2u);
    // an id from the future starts now
    again.headers.back().second = "999999999";
    // The fallback is the present end and not the `after` of 1, which the request still carries.
    EXPECT_EQ(ask(again).first_event, seen);
}

TEST_F(PageRequests, StoppingEndsEveryWaitForEvents) {
    // Nothing makes sure that the thread is already waiting when `stop()` is called. Both orders
    // have to end with an empty list: a wait under way must be woken, and one begun later must
    // return at once.
    std::thread waiter([&] {
        EXPECT_TRUE(pages_->events_after(pages_->last_event(), std::chrono::hours(1)).empty());
    });
    pages_->stop();
    // Returns once the waiter has come back; if stopping did not end the wait, the test would hang
    // here for the hour asked for.
    waiter.join();
    // and no later wait finds anything either
    ASSERT_EQ(ask(message("61")).status, 200);
    // Asks from 0 although earlier events exist, so the empty answer comes from the stop and not
    // from a lack of events. Requests themselves are still answered, as the line before shows.
    EXPECT_TRUE(pages_->events_after(0, std::chrono::hours(1)).empty());
}

TEST_F(PageRequests, AScriptRunsFirstAndThePageMakesABoxWhereNoneIsLeft) {
    PageServer scripted;
    // Script lines go straight to the session and need no port; it is set further down, before the
    // first request is handled.
    scripted.run_script_line(".new pitchstaff @mode 1");
    scripted.run_script_line("chord 60 100");
    scripted.run_script_line(".preset store 2");
    scripted.ensure_box();
    // Still one box: `ensure_box` keeps the one the script made, and the state read below has that
    // box's mode and preset.
    ASSERT_EQ(scripted.patch().boxes().size(), 1u);
    // the page shows the slots the script stored
    scripted.set_port(port);
    json state = json::parse(scripted.handle(get("/api/state")).body);
    EXPECT_EQ(state["presets"], json::parse(R"({"2": "pitchstaff chord 60 100"})"));
    // Relies on `mode` being the first attribute listed; its 1 is the `@mode 1` of the script's
    // first line.
    EXPECT_EQ(state["attributes"][0]["values"], json::parse("[1]"));
    PageServer emptied;
    emptied.run_script_line(".new pitchstaff");
    emptied.run_script_line(".free");
    emptied.ensure_box();  // the page makes its own box
    // The script made a box and freed it again, so the one counted here was made by `ensure_box`.
    EXPECT_EQ(emptied.patch().boxes().size(), 1u);
}

}  // namespace
