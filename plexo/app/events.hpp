// events.hpp: what the boxes of a session do, as records: what the host
// reports (outlets, notifications, repaint requests, console lines) and what
// the session's commands find (attribute and stored values, preset records,
// the lines of .assist, .inletinfo and .draw), and, for a subscriber that
// asks, the attributes a line changed. One record type a kind; each session
// has its own subscribers. The transcript is one formatter of these records;
// the page server is another subscriber. Nothing is printed and read back.
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plexo_app {

using Atoms = std::span<const t_atom>;

// `box` sent `value` from `outlet`.
struct OutletRecord {
    t_object *box = nullptr;
    t_atom_long outlet = 0;
    t_atom_long value = 0;
};
// `box` notified `what`.
struct NotifyRecord {
    t_object *box = nullptr;
    std::string_view what;
};
// `box` asked to be repainted.
struct RedrawRecord {
    t_object *box = nullptr;
};
// A console line, of the class `class_name` or of none (the host's own).
struct ConsoleRecord {
    std::optional<std::string_view> class_name;
    std::string_view text;
    bool is_error = false;
};
// A command read `name` (an attribute, or "value" for the stored value).
struct ValuesRecord {
    std::string_view name;
    Atoms atoms;
};
// One record of preset slot `slot`, its object atom left out.
struct PresetRecord {
    t_atom_long slot = 0;
    Atoms atoms;
};
// A command's line of text that no one reads further.
struct PrintedRecord {
    std::string_view text;
};
// `box`'s attribute `name` changed to `atoms` (only when watched).
struct AttributeRecord {
    t_object *box = nullptr;
    std::string_view name;
    Atoms atoms;
};

using SessionEvent = std::variant<OutletRecord, NotifyRecord, RedrawRecord, ConsoleRecord,
                                  ValuesRecord, PresetRecord, PrintedRecord, AttributeRecord>;

// The subscribers of one session's records. The host has a single
// observer for the process; it hands each report to the session whose
// operation is running on that thread (a Reporting scope), so that
// sessions side by side (a page's patch and a box made to try a press on)
// each hear only their own boxes.
class SessionEvents {
public:
    SessionEvents();
    ~SessionEvents();
    SessionEvents(const SessionEvents &) = delete;
    SessionEvents &operator=(const SessionEvents &) = delete;

    using Subscriber = std::function<void(const SessionEvent &)>;
    // Subscribers hear every record in the order they subscribed; the
    // number returned takes one off again.
    size_t subscribe(Subscriber subscriber);
    void unsubscribe(size_t subscription);
    void publish(const SessionEvent &event) const;

    // Whether a subscriber wants `attribute` records (the session then reads
    // the current box's attributes after each operation).
    void watch_attributes(bool on) { watch_attributes_ = on; }
    bool attributes_watched() const { return watch_attributes_; }

    // While one lives, what the host reports on this thread is published to
    // `events`; scopes nest, the innermost hearing.
    class Reporting {
    public:
        explicit Reporting(SessionEvents &events);
        ~Reporting();
        Reporting(const Reporting &) = delete;
        Reporting &operator=(const Reporting &) = delete;

    private:
        SessionEvents *outer_;
    };

private:
    std::vector<Subscriber> subscribers_;
    bool watch_attributes_ = false;
};

}  // namespace plexo_app
