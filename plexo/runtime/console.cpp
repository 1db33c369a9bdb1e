// console.cpp: console lines (object_error, post). With an observer
// installed they go to its console; without one both go to stderr (errors as
// "error CLASS: TEXT"), so that a program's stdout stays its own.
#include "runtime.hpp"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::size_t line_size = 1024;

}  // namespace

namespace plexo {

const char *object_class_name(const t_object *x) {
    if (!x) return nullptr;
    const ObjectState *state = object_state(x);
    if (state && !state->class_name.empty()) return state->class_name.c_str();
    return x->o_class && x->o_class->c_sym ? x->o_class->c_sym->s_name : nullptr;
}

void console_line(const char *class_name, const char *text, bool is_error) {
    const plexo_observer &o = observer();
    if (o.console) {
        o.console(o.context, class_name, text, is_error ? 1 : 0);
        return;
    }
    if (is_error)
        std::fprintf(stderr, "error %s: %s\n", class_name ? class_name : "", text);
    else
        std::fprintf(stderr, "%s\n", text);
}

}  // namespace plexo

namespace {

// Formats one console line; a null format gives an empty line.
void format_line(char (&text)[line_size], const char *format, va_list args) {
    text[0] = '\0';
    if (format) std::vsnprintf(text, sizeof text, format, args);
}

}  // namespace

extern "C" {

PLEXO_API void object_error(t_object *x, const char *format, ...) PLEXO_NOEXCEPT {
    char text[line_size];
    va_list args;
    va_start(args, format);
    format_line(text, format, args);
    va_end(args);
    plexo::guarded([&] { plexo::console_line(plexo::object_class_name(x), text, true); });
}

PLEXO_API void post(const char *format, ...) PLEXO_NOEXCEPT {
    char text[line_size];
    va_list args;
    va_start(args, format);
    format_line(text, format, args);
    va_end(args);
    plexo::guarded([&] { plexo::console_line(nullptr, text, false); });
}

}  // extern "C"
