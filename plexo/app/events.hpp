// events.hpp: what the boxes of a session do, as records: what the host
// reports (outlets, notifications, repaint requests, console lines) and what
// the session's commands find (attribute and stored values, preset records,
// the lines of .assist, .inletinfo and .draw), and, for a subscriber that
// asks, the attributes a line changed. The transcript is one formatter of
// these records; the page server is another subscriber. Nothing is printed
// and read back.
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace plexo_app {

enum class EventKind {
    outlet,   // `box` sent `value` from `outlet`
    notify,   // `box` notified `name`
    redraw,   // `box` asked to be repainted
    console,  // a console line: `text`, of the class `name` (name.data() null for none), `is_error`
    values,   // a command read `name` (an attribute, or "value" for the stored value): `atoms`
    preset,   // one record of preset slot `slot`, its object atom left out: `atoms`
    printed,  // a command's line of text that no one reads further: `text`
    attribute,  // `box`'s attribute `name` changed to `atoms` (only when watched)
};

struct SessionEvent {
    EventKind kind = EventKind::printed;
    t_object *box = nullptr;
    t_atom_long outlet = 0;
    t_atom_long value = 0;
    t_atom_long slot = 0;
    bool is_error = false;
    std::string_view name;
    std::string_view text;
    t_atom_long argc = 0;
    const t_atom *argv = nullptr;
};

// The records of a session. While it lives it is the host's observer.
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

    // While a diversion is set, every record goes to it alone and to no
    // subscriber: what a box made only to try something out does stays
    // out of the transcript and the pages. Unset with null.
    void divert(Subscriber to) { diversion_ = std::move(to); }

    // Whether a subscriber wants `attribute` records (the session then reads
    // the current box's attributes after each line).
    void watch_attributes(bool on) { watch_attributes_ = on; }
    bool attributes_watched() const { return watch_attributes_; }

private:
    static void on_outlet(void *context, t_object *box, t_atom_long outlet, t_atom_long value);
    static void on_notify(void *context, t_object *box, t_symbol *what);
    static void on_redraw(void *context, t_object *box);
    static void on_console(void *context, const char *class_name, const char *text, int is_error);

    std::vector<Subscriber> subscribers_;
    Subscriber diversion_;
    bool watch_attributes_ = false;
};

}  // namespace plexo_app
