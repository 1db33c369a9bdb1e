// page_server.cpp: what the patch page may ask of the host, and the checks
// before it reaches the box. A request is refused with a 4xx status before
// anything is touched when it comes from elsewhere (a Host other than the
// loopback address and our port, which is how a DNS-rebinding page would
// reach us; an Origin other than ours), when it names no route, or when its
// body is too long, malformed, or asks for what the host would choke on
// (control characters, overlong lines, too many atoms). What the page asks
// of the box goes through the session's typed operations, the ones a
// script's lines call, so that a click on the page does what a `.mousedown`
// line does. No request reads or writes a file: a patch travels in the
// request and answer bodies.
#include "plexo/app/page_server.hpp"

#include "plexo/app/page_assets.hpp"
#include "plexo/app/patch_file.hpp"
#include "plexo/app/script.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace plexo_app {
namespace {

using Json = nlohmann::ordered_json;

// A refused request: its status and the reason the page shows.
struct Refusal : std::runtime_error {
    Refusal(int s, const std::string &why) : std::runtime_error(why), status(s) {}
    int status;
};

[[noreturn]] void refuse(int status, const std::string &why) { throw Refusal(status, why); }

bool same_text_any_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const std::string *find_pair(const std::vector<std::pair<std::string, std::string>> &pairs,
                             std::string_view name, bool any_case) {
    for (const auto &[key, value] : pairs)
        if (any_case ? same_text_any_case(key, name) : key == name) return &value;
    return nullptr;
}

// Text from the box, a script or a request may hold bytes that are no
// UTF-8 (a Latin-1 note name, a console line cut inside a character): they
// become U+FFFD, so that every answer and event is valid JSON.
std::string json_text(const Json &value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

HttpResponse answer(int status, const Json &body) {
    HttpResponse r;
    r.status = status;
    r.body = json_text(body);
    return r;
}

HttpResponse refused(int status, const std::string &why) {
    return answer(status, Json{{"error", why}});
}

// A host symbol ends at a zero byte and a script line at a line end: text
// from the page holds no control character at all (a tab separates words).
bool has_control_character(std::string_view text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

// The body as a JSON object, nested no deeper than a request needs.
Json body_object(const HttpRequest &request) {
    const std::string *type = request.header("Content-Type");
    std::string media = type ? type->substr(0, type->find(';')) : "";
    while (!media.empty() && media.back() == ' ') media.pop_back();
    if (!same_text_any_case(media, "application/json"))
        refuse(415, "the body must be application/json");
    if (request.body.size() > PageServer::max_body_bytes)
        refuse(413,
               "the body is longer than " + std::to_string(PageServer::max_body_bytes) + " bytes");
    constexpr int max_depth = 6;
    Json::parser_callback_t guard = [](int depth, Json::parse_event_t, Json &) {
        if (depth > max_depth) throw std::length_error("depth");
        return true;
    };
    Json value;
    try {
        value = Json::parse(request.body, guard);
    } catch (const Json::exception &) {
        refuse(400, "the body is not valid JSON");
    } catch (const std::length_error &) {
        refuse(400, "the body is nested too deeply");
    }
    if (!value.is_object()) refuse(400, "the body must be a JSON object");
    return value;
}

const Json &member(const Json &object, const char *key) {
    auto found = object.find(key);
    if (found == object.end()) refuse(400, std::string("missing \"") + key + "\"");
    return *found;
}

// As std::to_string writes a double in the C locale, whatever the program's.
std::string fixed_text(double x) {
    char text[400];
    return {text, std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6).ptr};
}

double number_member(const Json &object, const char *key, double low, double high) {
    const Json &v = member(object, key);
    if (!v.is_number()) refuse(400, std::string("\"") + key + "\" must be a number");
    double x = v.get<double>();
    if (!(x >= low && x <= high))
        refuse(400, std::string("\"") + key + "\" must lie from " + fixed_text(low) + " to " +
                        fixed_text(high));
    return x;
}

int64_t integer_member(const Json &object, const char *key, int64_t low, int64_t high) {
    const Json &v = member(object, key);
    if (!v.is_number_integer()) refuse(400, std::string("\"") + key + "\" must be an integer");
    int64_t x = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)
                    ? INT64_MAX
                    : v.get<int64_t>();
    if (x < low || x > high)
        refuse(400, std::string("\"") + key + "\" must lie from " + std::to_string(low) + " to " +
                        std::to_string(high));
    return x;
}

const std::string &text_member(const Json &object, const char *key) {
    const Json &v = member(object, key);
    if (!v.is_string()) refuse(400, std::string("\"") + key + "\" must be a string");
    return v.get_ref<const std::string &>();
}

Json json_of_atoms(t_atom_long argc, const t_atom *argv) {
    Json values = Json::array();
    for (t_atom_long i = 0; i < argc; ++i) {
        const t_atom &a = argv[i];
        if (a.a_type == ATOM_LONG)
            values.push_back(a.a_w.w_long);
        else if (a.a_type == ATOM_FLOAT && std::isfinite(a.a_w.w_float))
            values.push_back(a.a_w.w_float);
        else
            values.push_back(format_atom(a));
    }
    return values;
}

// A property's atoms, or an empty array when the attribute lacks it.
Json property_of(t_object *attr, const char *property) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_property(attr, property, &argc, &argv) != ERR_NONE) return Json::array();
    return json_of_atoms(argc, argv);
}

bool flag_of(t_object *attr, const char *property) {
    Json v = property_of(attr, property);
    return !v.empty() && v[0].is_number() && v[0].get<double>() != 0;
}

std::string text_of(t_object *attr, const char *property) {
    Json v = property_of(attr, property);
    std::string text;
    for (const Json &item : v) {
        if (!text.empty()) text += ' ';
        text += item.is_string() ? item.get<std::string>() : json_text(item);
    }
    return text;
}

// What the inspector shows: the attributes that carry a label, neither
// hidden nor a second name of another.
bool inspected(t_object *attr) {
    return !text_of(attr, "label").empty() && !flag_of(attr, "invisible") &&
           property_of(attr, "alias").empty();
}

Json attribute_values(t_object *box, const char *name) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    t_err status = plexo_attr_get(box, gensym(name), &argc, &argv);
    Json values = status == ERR_NONE ? json_of_atoms(argc, argv) : Json::array();
    sysmem_freeptr(argv);
    return values;
}

// `patching_rect X Y W H` from the message field is held to the sizes the
// resize handle keeps to: a box the page cannot show or load again, or of a
// height no pick can divide by, is refused before it reaches the host.
void check_box_rect(const std::vector<std::string> &words) {
    const int most = static_cast<int>(PageServer::max_box_side);
    const std::string rule = "patching_rect takes X Y WIDTH HEIGHT: four numbers, the width and "
                             "height from 1 to " +
                             std::to_string(most);
    if (words.size() != 5) refuse(400, rule);
    for (size_t i = 1; i < words.size(); ++i) {
        WordValue v = classify_word(words[i]);
        double x = v.kind == WordKind::integer ? static_cast<double>(v.integer) : v.real;
        if (v.kind != WordKind::integer && v.kind != WordKind::real)
            refuse(400, rule + " (" + words[i] + " is no number)");
        bool within = i < 3 ? std::abs(x) <= PageServer::max_mouse_distance
                            : x >= 1 && x <= PageServer::max_box_side;
        if (!within) refuse(400, rule + " (" + words[i] + " is beyond it)");
    }
}

// {"values": [numbers or short texts]}: JSON's numbers, an integer when it
// has no point (JSON cannot say 60. from 60).
std::vector<t_atom> atoms_of_values(const Json &values) {
    if (!values.is_array() || values.empty() || values.size() > PageServer::max_atoms)
        refuse(400, "\"values\" must be an array of 1 to " + std::to_string(PageServer::max_atoms) +
                        " values");
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const Json &v = values[i];
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) {
            refuse(400, "an integer beyond the 64-bit range");
        } else if (v.is_number_integer()) {
            atom_setlong(&atoms[i], v.get<int64_t>());
        } else if (v.is_number()) {
            atom_setfloat(&atoms[i], v.get<double>());
        } else if (v.is_string() && v.get_ref<const std::string &>().size() <= 256 &&
                   !has_control_character(v.get_ref<const std::string &>())) {
            atom_setsym(&atoms[i], gensym(v.get_ref<const std::string &>().c_str()));
        } else {
            refuse(400, "a value is a number or a short text without control characters");
        }
    }
    return atoms;
}

// {"text": "words"}: read by the host's word grammar, as a script's words
// are, so that the page need not read them itself.
std::vector<t_atom> atoms_of_text(const std::string &text) {
    if (text.size() > PageServer::max_line_bytes || has_control_character(text))
        refuse(400, "\"text\" is at most " + std::to_string(PageServer::max_line_bytes) +
                        " bytes without control characters");
    std::vector<std::string> words = split_words(text);
    if (words.empty() || words.size() > PageServer::max_atoms)
        refuse(400, "\"text\" holds 1 to " + std::to_string(PageServer::max_atoms) + " words");
    std::vector<t_atom> atoms;
    std::string bad;
    if (!atoms_from_words(words, 0, atoms, bad))
        refuse(400, "an integer beyond the 64-bit range: " + bad);
    return atoms;
}

// The class a page serves when none is named: the only one, else the first
// whose boxes paint (the page shows a box's picture).
t_class *default_class() {
    if (plexo_class_count() == 1) return plexo_class_at(0);
    for (t_atom_long i = 0; t_class *c = plexo_class_at(i); ++i)
        if (plexo_class_method(c, "paint", nullptr)) return c;
    return nullptr;
}

// A file name made of the class's name: letters, digits, '-', '_' and '.'.
std::string download_name(const char *class_name) {
    std::string name;
    for (const char *p = class_name; p && *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '_' || *p == '.'
                    ? *p
                    : '_';
    return (name.empty() ? "box" : name) + "-patch.json";
}

std::string new_instance_name() {
    std::random_device random;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

}  // namespace

const std::string *HttpRequest::header(std::string_view name) const {
    return find_pair(headers, name, true);
}

const std::string *HttpRequest::param(std::string_view name) const {
    return find_pair(params, name, false);
}

PageServer::PageServer(std::FILE *echo) : instance_(new_instance_name()) {
    if (echo)
        echo_ = std::make_unique<Transcript>(
            events_,
            [echo](const std::string &line) {
                std::fputs(line.c_str(), echo);
                std::fputc('\n', echo);
                std::fflush(echo);
            },
            true);
    events_.watch_attributes(true);
    events_.subscribe([this](const SessionEvent &e) { on_event(e); });
    patch_ = std::make_unique<Session>(events_, 1.0);
}

PageServer::~PageServer() {
    stop();
    patch_.reset();
    echo_.reset();
}

void PageServer::on_events(std::function<void()> listener) {
    std::lock_guard lock(events_mutex_);
    on_events_ = std::move(listener);
}

void PageServer::set_port(int port) { port_ = port; }
int PageServer::port() const { return port_; }

void PageServer::run_script_line(std::string_view line) {
    std::lock_guard lock(host_mutex_);
    patch_->run_line(line);
}

void PageServer::ensure_box(const std::string &class_name) {
    std::lock_guard lock(host_mutex_);
    if (!patch_->current_box()) {
        t_class *c = class_name.empty() ? default_class() : plexo_class_find(class_name.c_str());
        if (!c && class_name.empty())
            throw BadLine("no class to serve: the modules hold none whose boxes paint");
        if (!c) throw BadLine(unknown_class_reason(class_name));
        SessionEvents::Reporting reporting(events_);
        patch_->new_box(c);
    }
    t_object *box = patch_->current_box();
    if (!class_name.empty() && box->o_class != plexo_class_find(class_name.c_str()))
        throw BadLine("the current box is a " + std::string(plexo_box_class_name(box)) +
                      " box, not a " + class_name + " box");
    last_value_ = stored_value();
}

// What the session reports: outlets, console errors and repaint requests
// are events for every page, and the outlets and console lines are also
// the answer to the request that made them, as preset records are; a
// changed attribute is an event, and a drawn one (or the box's size) a
// repaint too, as a patcher view repaints after an inspector edit.
void PageServer::on_event(const SessionEvent &event) {
    if (const auto *e = std::get_if<OutletRecord>(&event)) {
        std::string line;
        transcript_line(event, true, line);
        did_["sent"].push_back(Json{{"outlet", e->outlet}, {"value", e->value}});
        return push_event(json_text(
            Json{{"kind", "out"}, {"outlet", e->outlet}, {"value", e->value}, {"line", line}}));
    }
    if (std::holds_alternative<RedrawRecord>(event)) return push_redraw();
    if (const auto *e = std::get_if<ConsoleRecord>(&event)) {
        did_["console"].push_back(Json{{"error", e->is_error},
                                       {"class", e->class_name ? Json(*e->class_name) : Json()},
                                       {"text", e->text}});
        std::string line;
        if (transcript_line(event, true, line))
            return push_event(json_text(Json{{"kind", "error"}, {"line", line}}));
        return push_event(json_text(Json{{"kind", "post"}, {"line", std::string(e->text)}}));
    }
    if (const auto *e = std::get_if<PresetRecord>(&event)) {
        did_["records"].push_back(
            json_of_atoms(static_cast<t_atom_long>(e->atoms.size()), e->atoms.data()));
        return;
    }
    if (const auto *e = std::get_if<AttributeRecord>(&event)) {
        t_object *attr = class_attr_get(e->box->o_class, gensym(std::string(e->name).c_str()));
        if (!attr) return;
        bool rect = e->name == "patching_rect";
        if (inspected(attr) || rect)
            push_event(
                json_text(Json{{"kind", "attribute"},
                               {"name", std::string(e->name)},
                               {"values", json_of_atoms(static_cast<t_atom_long>(e->atoms.size()),
                                                        e->atoms.data())}}));
        if (rect || flag_of(attr, "paint")) push_redraw();
    }
}

std::string PageServer::preset_slots_json() const {
    Json slots = Json::object();
    for (const auto &[slot, preset] : patch_->presets()) {
        std::string holds;
        for (t_atom_long i = 0; i < plexo_preset_record_count(preset); ++i) {
            t_atom_long argc = 0;
            t_atom *argv = nullptr;
            if (plexo_preset_record(preset, i, &argc, &argv) != ERR_NONE || argc < 3) continue;
            holds += (holds.empty() ? "" : "; ") + format_atoms(argc - 1, argv + 1);
        }
        slots[std::to_string(slot)] = holds;
    }
    return json_text(slots);
}

void PageServer::report_changes(bool presets_changed) {
    if (!patch_->current_box()) return;
    if (std::string value = stored_value(); value != last_value_) {
        last_value_ = value;
        push_event(json_text(Json{{"kind", "value"}, {"value", value}}));
    }
    if (presets_changed)
        push_event("{\"kind\":\"presets\",\"presets\":" + preset_slots_json() + "}");
}

void PageServer::push_redraw() {
    push_event(json_text(Json{{"kind", "redraw"}}));
    redraw_event_ = last_event();
}

void PageServer::push_event(std::string data) {
    std::function<void()> listener;
    {
        std::lock_guard lock(events_mutex_);
        queued_.push_back(PageEvent{next_event_++, std::move(data)});
        while (queued_.size() > kept_events) queued_.pop_front();
        listener = on_events_;
    }
    events_ready_.notify_all();
    if (listener) listener();
}

std::vector<PageEvent> PageServer::events_after(uint64_t after, std::chrono::milliseconds wait) {
    std::unique_lock lock(events_mutex_);
    auto ready = [&] { return stopping_ || (!queued_.empty() && queued_.back().id > after); };
    events_ready_.wait_for(lock, wait, ready);
    std::vector<PageEvent> found;
    if (stopping_) return found;
    for (const PageEvent &e : queued_)
        if (e.id > after) found.push_back(e);
    return found;
}

uint64_t PageServer::last_event() const {
    std::lock_guard lock(events_mutex_);
    return next_event_ - 1;
}

void PageServer::stop() {
    {
        std::lock_guard lock(events_mutex_);
        stopping_ = true;
    }
    events_ready_.notify_all();
}

bool PageServer::stopping() const {
    std::lock_guard lock(events_mutex_);
    return stopping_;
}

// The loopback address or its name, with our port: a page of another site
// that had its name resolve to 127.0.0.1 still sends its own name.
bool PageServer::allowed_host(const std::string *host) const {
    if (!host) return false;
    std::string port = ":" + std::to_string(port_);
    return *host == "127.0.0.1" + port || same_text_any_case(*host, "localhost" + port);
}

// A link followed from another site (or that page reloaded) opens the page
// itself: a top-level GET of a document outside the API. The page's own
// requests then come from its own origin; the API refuses every other.
bool PageServer::opens_page(const HttpRequest &request) {
    const std::string *mode = request.header("Sec-Fetch-Mode");
    const std::string *dest = request.header("Sec-Fetch-Dest");
    return request.method == "GET" && mode && *mode == "navigate" && dest && *dest == "document" &&
           request.path.rfind("/api/", 0) != 0;
}

bool PageServer::allowed_origin(const std::string &origin) const {
    std::string port = ":" + std::to_string(port_);
    return origin == "http://127.0.0.1" + port ||
           same_text_any_case(origin, "http://localhost" + port);
}

struct PageServer::Route {
    const char *method;
    const char *path;
    HttpResponse (*run)(PageServer &, const HttpRequest &);
};

HttpResponse PageServer::handle(const HttpRequest &request) {
    // two Host headers are read one way here and maybe another by a proxy
    // or a cache in between: the request is malformed, not misdirected
    size_t hosts = std::count_if(request.headers.begin(), request.headers.end(),
                                 [](const auto &h) { return same_text_any_case(h.first, "Host"); });
    if (hosts > 1) return refused(400, "a request names one Host");
    if (!allowed_host(request.header("Host")))
        return refused(421, "this server answers only to 127.0.0.1:" + std::to_string(port_));
    const std::string *origin = request.header("Origin");
    if (origin && !allowed_origin(*origin)) return refused(403, "a request from another origin");
    // a browser says where a request comes from even where it sends no Origin
    const std::string *site = request.header("Sec-Fetch-Site");
    if (site && *site != "same-origin" && *site != "none" && !opens_page(request))
        return refused(403, "a request from another site");
    try {
        return dispatch(request);
    } catch (const Refusal &r) {
        return refused(r.status, r.what());
    } catch (const std::bad_alloc &) {
        return refused(507, "the host ran out of memory");
    } catch (const std::exception &) {
        // whatever else went wrong, the answer stays the server's own
        return refused(500, "the server could not answer this request");
    }
}

HttpResponse PageServer::dispatch(const HttpRequest &request) {
    static const Route routes[] = {
        {"GET", "/api/state", [](PageServer &s, const HttpRequest &) { return s.get_state(); }},
        {"GET", "/api/box.svg", [](PageServer &s, const HttpRequest &) { return s.get_box_svg(); }},
        {"GET", "/api/patch", [](PageServer &s, const HttpRequest &) { return s.get_patch(); }},
        {"GET", "/api/events",
         [](PageServer &s, const HttpRequest &r) {
             HttpResponse answer;
             answer.content_type = "text/event-stream";
             answer.event_stream = true;
             // a browser that reconnects says what it saw last
             const std::string *after = r.header("Last-Event-ID");
             if (!after) after = r.param("after");
             uint64_t last = s.last_event();
             answer.first_event = last;
             if (after && !after->empty() && after->size() < 20 &&
                 after->find_first_not_of("0123456789") == std::string::npos)
                 answer.first_event = std::min<uint64_t>(std::stoull(*after), last);
             return answer;
         }},
        {"POST", "/api/message",
         [](PageServer &s, const HttpRequest &r) { return s.post_message(r); }},
        {"POST", "/api/mouse", [](PageServer &s, const HttpRequest &r) { return s.post_mouse(r); }},
        {"POST", "/api/pick", [](PageServer &s, const HttpRequest &r) { return s.post_pick(r); }},
        {"POST", "/api/attribute",
         [](PageServer &s, const HttpRequest &r) { return s.post_attribute(r); }},
        {"POST", "/api/size", [](PageServer &s, const HttpRequest &r) { return s.post_size(r); }},
        {"POST", "/api/preset",
         [](PageServer &s, const HttpRequest &r) { return s.post_preset(r); }},
        {"POST", "/api/patch", [](PageServer &s, const HttpRequest &r) { return s.post_patch(r); }},
    };
    bool path_known = false;
    for (const Route &r : routes) {
        if (request.path != r.path) continue;
        path_known = true;
        if (request.method != r.method) continue;
        std::lock_guard lock(host_mutex_);
        // whatever the host reports while the request runs is this patch's
        SessionEvents::Reporting reporting(events_);
        did_ = Json{{"sent", Json::array()}, {"console", Json::array()}};
        redraw_event_ = 0;
        if (!patch_->current_box()) refuse(409, "the patch has no box");
        HttpResponse answer = r.run(*this, request);
        // the page that asked has the new picture in the answer, without
        // waiting for the event (which it then passes over) and fetching it
        if (redraw_event_ && answer.body.size() > 2 && answer.body[0] == '{') {
            std::string picture;
            try {
                picture = ",\"picture\":" + json_text(Json(get_box_svg().body));
            } catch (const Refusal &) {
                // a box that cannot be painted: the page fetches and is told why
            }
            answer.body.insert(1, "\"redraw\":" + std::to_string(redraw_event_) + picture + ",");
        }
        report_changes(request.method == "POST" &&
                       (request.path == "/api/preset" || request.path == "/api/patch"));
        return answer;
    }
    std::string path = request.path == "/"              ? "/index.html"
                       : request.path == "/favicon.ico" ? "/favicon.svg"
                                                        : request.path;
    if (const PageAsset *asset = find_page_asset(path)) {
        if (request.method != "GET") refuse(405, "only GET reaches " + request.path);
        HttpResponse r;
        r.content_type = std::string(asset->type);
        r.body = std::string(asset->bytes);
        return r;
    }
    if (path_known) refuse(405, request.method + " does not reach " + request.path);
    refuse(404, "no such page: " + std::string(request.path.substr(0, 200)));
}

std::string PageServer::stored_value() {
    int32_t argc = 0;
    t_atom *argv = nullptr;
    t_err status = plexo_box_getvalueof(patch_->current_box(), &argc, &argv);
    std::string text = status == ERR_NONE && argv ? format_atoms(argc, argv) : "";
    sysmem_freeptr(argv);
    return text;
}

template <typename Operation>
HttpResponse PageServer::carry_out(Operation operation) {
    try {
        operation();
    } catch (const BadLine &e) {
        refuse(400, e.what());
    }
    Json body = did_;
    body["value"] = stored_value();
    return answer(200, body);
}

// Everything the page builds itself from: the inspector comes from the
// class's own attribute list, so that a new attribute shows unasked.
HttpResponse PageServer::get_state() {
    t_object *box = patch_->current_box();
    t_class *c = box->o_class;
    Json attributes = Json::array();
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i) {
        t_object *attr = plexo_class_attr_at(c, i);
        if (!inspected(attr)) continue;
        const char *name = plexo_attr_name(attr);
        attributes.push_back(Json{{"name", name},
                                  {"label", text_of(attr, "label")},
                                  {"category", text_of(attr, "category")},
                                  {"style", text_of(attr, "style")},
                                  {"type", plexo_attr_type(attr)->s_name},
                                  {"size", plexo_attr_size(attr)},
                                  {"enum", property_of(attr, "enumvals")},
                                  {"min", property_of(attr, "min")},
                                  {"max", property_of(attr, "max")},
                                  {"values", attribute_values(box, name)}});
    }
    Json help = Json::object();
    for (int which : {1, 2}) {
        Json texts = Json::array();
        t_atom_long count = which == 1 ? plexo_box_inlet_count(box) : plexo_box_outlet_count(box);
        for (t_atom_long i = 0; i < count; ++i) {
            char text[PLEXO_ASSIST_TEXT_SIZE] = "";
            plexo_box_assist(box, which, i, text);
            text[sizeof text - 1] = '\0';
            texts.push_back(text);
        }
        help[which == 1 ? "inlets" : "outlets"] = texts;
    }
    Json rect = attribute_values(box, "patching_rect");
    // the size a new box of the class has, as the class declares it
    Json declared = Json::array();
    if (t_object *attr = class_attr_get(c, gensym("patching_rect"))) {
        Json values = property_of(attr, "default");
        if (values.size() == 4) declared = Json{values[2], values[3]};
    }
    Json slots = Json::parse(preset_slots_json());
    return answer(200, Json{{"class", plexo_box_class_name(box)},
                            {"server", instance_},
                            {"size", rect.size() == 4 ? Json{rect[2], rect[3]} : Json::array()},
                            {"defaultSize", declared},
                            {"notes", note_outlets()},
                            {"taken", taken_},
                            {"attributes", attributes},
                            {"inlets", help["inlets"]},
                            {"outlets", help["outlets"]},
                            {"value", stored_value()},
                            {"presets", slots},
                            {"event", last_event()}});
}

HttpResponse PageServer::get_box_svg() {
    ViewPtr view;
    try {
        view = patch_->paint(PLEXO_VIEW_SVG, 1.0);
    } catch (const BadLine &) {
        refuse(422, "the box cannot be painted at its size");
    }
    const char *bytes = nullptr;
    size_t length = 0;
    if (plexo_view_document(view.get(), &bytes, &length) != ERR_NONE)
        refuse(422, "the box cannot be painted at its size");
    HttpResponse r;
    r.content_type = "image/svg+xml";
    r.body.assign(bytes, length);
    return r;
}

HttpResponse PageServer::get_patch() {
    HttpResponse r;
    try {
        r.body = patch_text("the patch", patch_->boxes());
    } catch (const PatchError &e) {
        refuse(422, e.what());
    } catch (const Json::exception &) {
        refuse(422, "the patch holds text that is not UTF-8, which a patch file cannot keep");
    }
    r.headers.emplace_back("Content-Disposition",
                           "attachment; filename=\"" +
                               download_name(plexo_box_class_name(patch_->current_box())) + "\"");
    return r;
}

// {"inlet": 0 or 1, "line": a message line of the script grammar}. Host
// commands stay with scripts: some of them read and write files.
HttpResponse PageServer::post_message(const HttpRequest &request) {
    Json body = body_object(request);
    int64_t inlet =
        integer_member(body, "inlet", 0, plexo_box_inlet_count(patch_->current_box()) - 1);
    const std::string &line = text_member(body, "line");
    if (line.size() > max_line_bytes)
        refuse(413, "a message line is at most " + std::to_string(max_line_bytes) + " bytes");
    if (has_control_character(line)) refuse(400, "a message line holds no control characters");
    std::vector<std::string> words = split_words(line);
    if (words.size() > max_atoms)
        refuse(413, "a message is at most " + std::to_string(max_atoms) + " atoms");
    LineKind kind = classify_line(line);
    if (kind == LineKind::skip) refuse(400, "the line holds no message");
    if (kind == LineKind::command) refuse(400, "the page sends messages, not host commands");
    t_object *attr = class_attr_get(patch_->current_box()->o_class, gensym(words[0].c_str()));
    bool resize = inlet == 0 && attr && std::string_view(plexo_attr_name(attr)) == "patching_rect";
    if (resize) check_box_rect(words);
    std::vector<t_atom> atoms;
    std::string bad;
    if (!atoms_from_words(words, 0, atoms, bad))
        refuse(400, "integer out of the 64-bit range: " + bad);
    HttpResponse r = carry_out([&] { patch_->send(inlet, atoms); });
    // what an inlet but the first took stays there (a velocity, say): every
    // page shows it
    if (inlet > 0) {
        Json values = json_of_atoms(static_cast<t_atom_long>(atoms.size()), atoms.data());
        taken_[std::to_string(inlet)] = values;
        push_event(json_text(Json{{"kind", "taken"}, {"inlet", inlet}, {"values", values}}));
    }
    return r;
}

namespace {

// A pointer position in box units from the box's top-left corner, with the
// keys held as the host's bits (shift 1, control 2, alt 4, command 8).
struct Pointer {
    double x, y;
    int64_t keys;
};

Pointer pointer_of(const Json &body) {
    double x =
        number_member(body, "x", -PageServer::max_mouse_distance, PageServer::max_mouse_distance);
    double y =
        number_member(body, "y", -PageServer::max_mouse_distance, PageServer::max_mouse_distance);
    int64_t keys = body.contains("modifiers") ? integer_member(body, "modifiers", 0, 15) : 0;
    return {x, y, keys};
}

}  // namespace

// {"kind": "mousedown" | "mousedrag" | "mouseup", "x": X, "y": Y,
// "modifiers": KEYS}.
HttpResponse PageServer::post_mouse(const HttpRequest &request) {
    Json body = body_object(request);
    const std::string &kind = text_member(body, "kind");
    if (kind != "mousedown" && kind != "mousedrag" && kind != "mouseup")
        refuse(400, "\"kind\" must be mousedown, mousedrag or mouseup");
    Pointer p = pointer_of(body);
    PointerEvent event = kind == "mousedown"   ? PointerEvent::down
                         : kind == "mousedrag" ? PointerEvent::drag
                                               : PointerEvent::up;
    return carry_out([&] { patch_->mouse(event, p.x, p.y, p.keys); });
}

// {"x": X, "y": Y, "modifiers": KEYS}: what a press there would send, found
// by pressing a copy of the box (its saved attributes and stored value),
// which is freed again. The box, the transcript and the pages hear nothing,
// and the answer agrees with a press because it is one.
HttpResponse PageServer::post_pick(const HttpRequest &request) {
    Pointer p = pointer_of(body_object(request));
    Json sent;
    bool pressed = try_on_copy(
        sent, [&](Session &trial) { trial.mouse(PointerEvent::down, p.x, p.y, p.keys); });
    if (!pressed) refuse(422, "the box takes no press");
    return answer(200, Json{{"sent", sent}});
}

// A copy of the current box (its saved attributes and stored value), in a
// session of its own whose subscriber alone hears it, `what` done to it,
// and freed again: `sent` is what its outlets sent meanwhile. False when
// the box refused it.
bool PageServer::try_on_copy(Json &sent, const std::function<void(Session &)> &what) {
    SessionEvents heard;
    heard.subscribe([&](const SessionEvent &event) {
        if (const auto *e = std::get_if<OutletRecord>(&event))
            sent.push_back(Json{{"outlet", e->outlet}, {"value", e->value}});
    });
    Session trial(heard, 1.0);
    t_object *copy = nullptr;
    {
        SessionEvents::Reporting quiet(heard);
        copy = copy_box(patch_->current_box());
    }
    if (!copy) refuse(507, "the host could not make a copy of the box to try it out");
    trial.replace_patch({copy});
    sent = Json::array();  // what the copy sent as it was made is not the trial's
    try {
        what(trial);
    } catch (const BadLine &) {
        return false;
    }
    return true;
}

// Which outlets carry a note's pitch and velocity, found as a MIDI input
// object would find them: a copy is sent a note (`list 61 99`), and the
// outlets that send 61 and 99 carry them; null when none does (a class that
// sends no notes).
Json PageServer::note_outlets() {
    Json sent;
    std::vector<t_atom> note(3);
    atom_setsym(&note[0], gensym("list"));
    atom_setlong(&note[1], probe_pitch);
    atom_setlong(&note[2], probe_velocity);
    if (!try_on_copy(sent, [&](Session &trial) { trial.send(0, note); })) return nullptr;
    Json found = Json::object();
    for (const Json &s : sent) {
        if (s["value"] == probe_pitch && !found.contains("pitch")) found["pitch"] = s["outlet"];
        if (s["value"] == probe_velocity && !found.contains("velocity"))
            found["velocity"] = s["outlet"];
    }
    if (found.size() != 2 || found["pitch"] == found["velocity"]) return nullptr;
    return found;
}

// {"name": an attribute of the inspector, "values": [numbers or texts],
// "at": N (optional)}, set as the inspector does.
HttpResponse PageServer::post_attribute(const HttpRequest &request) {
    Json body = body_object(request);
    const std::string &name = text_member(body, "name");
    if (name.size() > 256 || has_control_character(name)) refuse(400, "no such attribute");
    t_object *box = patch_->current_box();
    t_object *attr = class_attr_get(box->o_class, gensym(name.c_str()));
    if (!attr || !inspected(attr)) refuse(404, "the inspector has no attribute " + name);
    std::vector<t_atom> atoms = body.contains("text") ? atoms_of_text(text_member(body, "text"))
                                                      : atoms_of_values(member(body, "values"));
    // "at": the values replace the box's own from that place on, the rest
    // kept as the box holds them now (a colour's alpha alone, or its colour
    // alone), so that a page that has not yet heard of a change made
    // elsewhere sends no stale part of it
    if (body.contains("at")) {
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        t_err read = plexo_attr_get(box, gensym(name.c_str()), &argc, &argv);
        std::vector<t_atom> held(argv, argv + (read == ERR_NONE ? argc : 0));
        sysmem_freeptr(argv);
        if (read != ERR_NONE) refuse(422, "the box's " + name + " cannot be read");
        int64_t at = integer_member(body, "at", 0, static_cast<int64_t>(held.size()));
        if (static_cast<size_t>(at) + atoms.size() > max_atoms)
            refuse(400, "more than " + std::to_string(max_atoms) + " values");
        held.resize(std::max(held.size(), static_cast<size_t>(at) + atoms.size()));
        std::copy(atoms.begin(), atoms.end(), held.begin() + at);
        atoms = std::move(held);
    }
    t_err status = patch_->set_attribute(gensym(name.c_str()), atoms);
    if (status != ERR_NONE) refuse(422, "the box refused the value of " + name);
    return answer(200,
                  Json{{"values", attribute_values(box, name.c_str())}, {"value", stored_value()}});
}

// {"width": W, "height": H}: the size of the box's patching_rect.
HttpResponse PageServer::post_size(const HttpRequest &request) {
    Json body = body_object(request);
    double w = number_member(body, "width", 1, max_box_side);
    double h = number_member(body, "height", 1, max_box_side);
    return carry_out([&] { patch_->resize(w, h); });
}

// {"action": "store" | "recall", "slot": N}.
HttpResponse PageServer::post_preset(const HttpRequest &request) {
    Json body = body_object(request);
    const std::string &action = text_member(body, "action");
    if (action != "store" && action != "recall") refuse(400, "\"action\" must be store or recall");
    int64_t slot = integer_member(body, "slot", 1, max_preset_slot);
    did_["records"] = Json::array();
    return carry_out([&] {
        if (action == "store")
            patch_->store_preset(slot);
        else
            patch_->recall_preset(slot);
    });
}

// The body is a patch file's text. It must hold one box of the class the
// page shows, which replaces the open patch; anything else leaves the
// patch as it was.
HttpResponse PageServer::post_patch(const HttpRequest &request) {
    const std::string *type = request.header("Content-Type");
    if (!type || !same_text_any_case(type->substr(0, type->find(';')), "application/json"))
        refuse(415, "the body must be application/json");
    if (request.body.size() > max_body_bytes)
        refuse(413, "a patch is at most " + std::to_string(max_body_bytes) + " bytes");
    std::vector<t_object *> boxes;
    try {
        boxes = load_patch_text("the patch", request.body);
    } catch (const PatchError &e) {
        refuse(422, e.what());
    }
    auto reject = [&](const std::string &why) {
        for (t_object *box : boxes) plexo_box_free(box);
        refuse(422, why);
    };
    // the page serves one class: the one of the box it shows
    t_class *served = patch_->current_box()->o_class;
    if (boxes.size() != 1 || boxes[0]->o_class != served)
        reject(std::string("the page holds a patch of one ") + served->c_sym->s_name + " box");
    // as the page's own resizing is bounded, so is a loaded box
    Json rect = attribute_values(boxes[0], "patching_rect");
    for (size_t i = 2; i < rect.size(); ++i)
        if (!rect[i].is_number() ||
            !(rect[i].get<double>() >= 1 && rect[i].get<double>() <= max_box_side))
            reject("the box is more than " + std::to_string(static_cast<int>(max_box_side)) +
                   " units a side, or less than 1");
    patch_->replace_patch(boxes);
    taken_ = Json::object();  // a new box holds what it was saved with
    push_event(json_text(Json{{"kind", "patch"}}));
    push_redraw();
    return answer(200, Json{{"value", stored_value()}});
}

}  // namespace plexo_app
