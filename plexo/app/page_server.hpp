// page_server.hpp: the requests of the patch page (`plexo serve`), answered
// without sockets: a request goes in, a response comes out. The HTTP shell
// (serve.cpp) only carries them; the checks of what a request may ask all
// live here, where a test reaches them directly.
//
// The page hosts one patch with one box. What the box does comes back as
// events (outlets, console errors, repaint requests), which the shell
// streams to the page as server-sent events.
#pragma once

#include "plexo/app/patch_file.hpp"
#include "plexo/app/session.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plexo_app {

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> params;  // of the query
    std::string body;

    // The first header of this name (any case), or null.
    const std::string *header(std::string_view name) const;
    const std::string *param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The shell answers with the event stream (events_after) instead of a
    // body; `first_event` is the id after which it starts.
    bool event_stream = false;
    uint64_t first_event = 0;
};

// One event for the page: a JSON object with its id.
struct PageEvent {
    uint64_t id = 0;
    std::string data;
};

class PageServer {
public:
    // Every request body, a patch included, is at most this long.
    static constexpr size_t max_body_bytes = 64 * 1024;
    // A message line: at most this many bytes and atoms (a chord of every
    // MIDI note is 256 atoms).
    static constexpr size_t max_line_bytes = 4096;
    static constexpr size_t max_atoms = 256;
    // Mouse positions, in box units from the box's corner, and box sizes.
    static constexpr double max_mouse_distance = max_box_position;
    static constexpr double max_box_side = plexo_app::max_box_side;
    static constexpr long max_preset_slot = 99;
    // Events kept for a page that reconnects.
    static constexpr size_t kept_events = 4096;

    // `echo`, when not null, receives every transcript line as `plexo run`
    // prints it.
    explicit PageServer(std::FILE *echo = nullptr);
    ~PageServer();
    PageServer(const PageServer &) = delete;
    PageServer &operator=(const PageServer &) = delete;

    // The port the page is served on; a request must name it in its Host.
    void set_port(int port);
    int port() const;

    // A line of the script run before serving, host commands included;
    // throws BadLine.
    void run_script_line(std::string_view line);
    // Settles the class the page serves: the current box's when the script
    // left one, else a new box of `class_name`, or when that is empty of
    // the only class loaded, or else the first whose boxes paint. Throws
    // BadLine when there is no such class or the current box is of another
    // class than the one named.
    void ensure_box(const std::string &class_name = "");

    // This run's own name, new each time the server starts: a page that
    // saw another one knows the server was started again.
    const std::string &instance() const { return instance_; }
    // Called (from the thread that made them) after new events; null for none.
    void on_events(std::function<void()> listener);

    // Answers one request. Safe to call from several threads: requests
    // reach the host one at a time.
    HttpResponse handle(const HttpRequest &request);

    // Events with an id above `after`, waiting up to `wait` for the first;
    // empty when none came in time or the server is stopping.
    std::vector<PageEvent> events_after(uint64_t after, std::chrono::milliseconds wait);
    uint64_t last_event() const;
    // Ends every wait for events, now and later.
    void stop();
    bool stopping() const;

    // The patch (for the tests).
    Session &patch() { return *patch_; }

private:
    struct Route;
    HttpResponse dispatch(const HttpRequest &request);
    HttpResponse get_state();
    HttpResponse get_box_svg();
    HttpResponse get_patch();
    HttpResponse post_message(const HttpRequest &request);
    HttpResponse post_mouse(const HttpRequest &request);
    HttpResponse post_pick(const HttpRequest &request);
    HttpResponse post_attribute(const HttpRequest &request);
    HttpResponse post_size(const HttpRequest &request);
    HttpResponse post_preset(const HttpRequest &request);
    HttpResponse post_patch(const HttpRequest &request);
    bool try_on_copy(nlohmann::ordered_json &sent, const std::function<void(Session &)> &what);
    nlohmann::ordered_json note_outlets();

    // Carries out a typed operation of the session for the page; the answer
    // holds what it did (the outlets' values, the console lines, preset
    // records) and the stored value, or the reason it was refused (400).
    template <typename Operation>
    HttpResponse carry_out(Operation operation);
    std::string stored_value();
    std::string preset_slots_json() const;
    // What the session reports becomes events, or the printed answer of a
    // command.
    void on_event(const SessionEvent &event);
    // After a request: a stored value or preset slots that changed, for
    // every page.
    void report_changes(bool presets_changed);
    void push_event(std::string data);
    void push_redraw();
    bool allowed_host(const std::string *host) const;
    bool allowed_origin(const std::string &origin) const;
    static bool opens_page(const HttpRequest &request);

    int port_ = 0;
    std::string instance_;
    std::mutex host_mutex_;  // one request at the host at a time
    SessionEvents events_;
    std::unique_ptr<Transcript> echo_;  // what `plexo run --trace` would print
    std::unique_ptr<Session> patch_;
    nlohmann::ordered_json did_;  // what the request did, for its answer
    // the last message each inlet but the first took from a page, by inlet
    nlohmann::ordered_json taken_ = nlohmann::ordered_json::object();
    // the note a copy of the box is sent to find the outlets of notes
    static constexpr t_atom_long probe_pitch = 61, probe_velocity = 99;
    std::string last_value_;     // the stored value as the pages last heard it
    uint64_t redraw_event_ = 0;  // the repaint this request asked for, if any
    std::function<void()> on_events_;

    mutable std::mutex events_mutex_;
    std::condition_variable events_ready_;
    std::deque<PageEvent> queued_;
    uint64_t next_event_ = 1;
    bool stopping_ = false;
};

}  // namespace plexo_app
