// events.cpp: the host's reports of its boxes become session records.
#include "plexo/app/events.hpp"

#include <utility>

namespace plexo_app {

SessionEvents::SessionEvents() {
    plexo_observer o{};
    o.context = this;
    o.outlet_int = on_outlet;
    o.notify = on_notify;
    o.redraw = on_redraw;
    o.console = on_console;
    plexo_set_observer(&o);
}

SessionEvents::~SessionEvents() { plexo_set_observer(nullptr); }

size_t SessionEvents::subscribe(Subscriber subscriber) {
    subscribers_.push_back(std::move(subscriber));
    return subscribers_.size() - 1;
}

void SessionEvents::unsubscribe(size_t subscription) {
    if (subscription < subscribers_.size()) subscribers_[subscription] = nullptr;
}

void SessionEvents::publish(const SessionEvent &event) const {
    if (diversion_) return diversion_(event);
    for (const Subscriber &s : subscribers_)
        if (s) s(event);
}

void SessionEvents::on_outlet(void *context, t_object *box, t_atom_long outlet, t_atom_long value) {
    SessionEvent e;
    e.kind = EventKind::outlet;
    e.box = box;
    e.outlet = outlet;
    e.value = value;
    static_cast<SessionEvents *>(context)->publish(e);
}

void SessionEvents::on_notify(void *context, t_object *box, t_symbol *what) {
    SessionEvent e;
    e.kind = EventKind::notify;
    e.box = box;
    e.name = what ? what->s_name : "";
    static_cast<SessionEvents *>(context)->publish(e);
}

void SessionEvents::on_redraw(void *context, t_object *box) {
    SessionEvent e;
    e.kind = EventKind::redraw;
    e.box = box;
    static_cast<SessionEvents *>(context)->publish(e);
}

void SessionEvents::on_console(void *context, const char *class_name, const char *text,
                               int is_error) {
    SessionEvent e;
    e.kind = EventKind::console;
    // a line of no class keeps a null name, which the transcript tells apart
    e.name = class_name ? std::string_view(class_name) : std::string_view();
    e.text = text ? text : "";
    e.is_error = is_error != 0;
    static_cast<SessionEvents *>(context)->publish(e);
}

}  // namespace plexo_app
