// events.cpp: the host's reports of its boxes become the records of the
// session whose operation made them.
#include "plexo/app/events.hpp"

#include <mutex>
#include <utility>

namespace plexo_app {
namespace {

// The session hearing this thread's reports, and how many sessions are
// alive: the host's observer is installed while any is.
thread_local SessionEvents *hearing = nullptr;
std::mutex living_mutex;
size_t living = 0;

void publish_report(const SessionEvent &e) {
    if (hearing) hearing->publish(e);
}

void on_outlet(void *, t_object *box, t_atom_long outlet, t_atom_long value) {
    publish_report(OutletRecord{box, outlet, value});
}

void on_notify(void *, t_object *box, t_symbol *what) {
    publish_report(NotifyRecord{box, what ? what->s_name : ""});
}

void on_redraw(void *, t_object *box) { publish_report(RedrawRecord{box}); }

void on_console(void *, const char *class_name, const char *text, int is_error) {
    // a line of no class keeps no name, which the transcript tells apart
    ConsoleRecord e;
    if (class_name) e.class_name = class_name;
    e.text = text ? text : "";
    e.is_error = is_error != 0;
    publish_report(e);
}

}  // namespace

SessionEvents::SessionEvents() {
    std::lock_guard lock(living_mutex);
    if (living++ > 0) return;
    plexo_observer o{};
    o.outlet_int = on_outlet;
    o.notify = on_notify;
    o.redraw = on_redraw;
    o.console = on_console;
    plexo_set_observer(&o);
}

SessionEvents::~SessionEvents() {
    std::lock_guard lock(living_mutex);
    if (--living == 0) plexo_set_observer(nullptr);
}

size_t SessionEvents::subscribe(Subscriber subscriber) {
    subscribers_.push_back(std::move(subscriber));
    return subscribers_.size() - 1;
}

void SessionEvents::unsubscribe(size_t subscription) {
    if (subscription < subscribers_.size()) subscribers_[subscription] = nullptr;
}

void SessionEvents::publish(const SessionEvent &event) const {
    for (const Subscriber &s : subscribers_)
        if (s) s(event);
}

SessionEvents::Reporting::Reporting(SessionEvents &events) : outer_(hearing) { hearing = &events; }

SessionEvents::Reporting::~Reporting() { hearing = outer_; }

}  // namespace plexo_app
