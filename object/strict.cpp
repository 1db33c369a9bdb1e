/*
 * strict.cpp: what `strict 1` refuses. The written reading of a message is
 * lenient: a word that is no note name in full is read as far as it goes
 * (Flush as F0, Cx4 as C0), a velocity that is no number as 0, a list
 * without atoms as note 0, a colour component that is a word as 0 and one
 * beyond 0 to 1 as it is. With `strict` on, each of these is refused before
 * anything changes, with a console error naming the message; with `strict
 * 0` no check here runs and the box reads as it always did.
 */
#include "../note/numbers.h"
#include "pitchstaff.h"

#include <array>

namespace {

/* The message a refusal names: its selector, or the host's call that
 * restores a stored value, which comes without one. */
const char *message_name(t_symbol *s)
{
    return s ? s->s_name : "setvalueof";
}

enum class name_reading { strict, loose, refused };

/* A note name: the written refusals (no letter, no octave, out of range)
 * keep their own console line; a name the lenient reading would take as
 * some other note is loose. */
name_reading read_name(pitchstaff_instance *x, t_symbol *name)
{
    note_record parsed{};
    if (note_from_name(&x->box.b_ob, name, &parsed) != NOTE_OK)
        return name_reading::refused;
    return note_name_is_strict(name->s_name) ? name_reading::strict : name_reading::loose;
}

bool accepts_name(pitchstaff_instance *x, const char *message, t_symbol *name)
{
    const name_reading reading = read_name(x, name);
    if (reading == name_reading::loose)
        object_error(&x->box.b_ob, "%s: \"%s\" is not a note name in the strict form (strict)",
                     message, name->s_name);
    return reading == name_reading::strict;
}

bool accepts_note_atom(pitchstaff_instance *x, const char *message, const t_atom *a)
{
    if (atom_is_number(a))
        return true;
    if (a->a_type == ATOM_SYM && a->a_w.w_sym)
        return accepts_name(x, message, a->a_w.w_sym);
    object_error(&x->box.b_ob, "%s: a note is neither a number nor a name (strict)", message);
    return false;
}

/* Whether the atom is a number; if not, the console names the message,
 * what the atom stands for ("the velocity") and the word it is. */
bool accepts_number(pitchstaff_instance *x, const char *message, const char *what, const t_atom *a)
{
    if (atom_is_number(a))
        return true;
    if (a->a_type == ATOM_SYM && a->a_w.w_sym)
        object_error(&x->box.b_ob, "%s: %s \"%s\" is not a number (strict)", message, what,
                     a->a_w.w_sym->s_name);
    else
        object_error(&x->box.b_ob, "%s: %s is not a number (strict)", message, what);
    return false;
}

bool accepts_velocity_atom(pitchstaff_instance *x, const char *message, const t_atom *a)
{
    return accepts_number(x, message, "the velocity", a);
}

constexpr std::array<const char *, 4> component_names = {
    "the red component", "the green component", "the blue component", "the alpha component"};

}  // namespace

bool strict_accepts_list(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!x->strict)
        return true;
    const char *message = message_name(s);
    const int32_t count = usable_count(argc, argv);
    if (count == 0) {
        object_error(&x->box.b_ob, "%s: no note (strict)", message);
        return false;
    }
    if (!accepts_note_atom(x, message, &argv[0]))
        return false;
    return count < 2 || accepts_velocity_atom(x, message, &argv[1]);
}

bool strict_accepts_pairs(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!x->strict)
        return true;
    const char *message = message_name(s);
    const int32_t count = usable_count(argc, argv);
    for (int32_t i = 0; i + 1 < count; i += 2) {
        if (!accepts_note_atom(x, message, &argv[i]) ||
            !accepts_velocity_atom(x, message, &argv[i + 1]))
            return false;
    }
    return true;
}

bool strict_accepts_notes(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!x->strict)
        return true;
    const int32_t count = usable_count(argc, argv);
    for (int32_t i = 0; i < count; ++i)
        if (!accepts_note_atom(x, message_name(s), &argv[i]))
            return false;
    return true;
}

bool strict_accepts_named_note(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!x->strict)
        return true;
    if (!s)
        return false;
    const name_reading reading = read_name(x, s);
    if (reading == name_reading::loose)
        object_error(&x->box.b_ob,
                     "%s: no such message, and not a note name in the strict form (strict)",
                     s->s_name);
    if (reading != name_reading::strict)
        return false;
    return usable_count(argc, argv) < 1 || accepts_velocity_atom(x, s->s_name, &argv[0]);
}

bool strict_accepts_color(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv)
{
    if (!x->strict)
        return true;
    auto *name = static_cast<t_symbol *>(
        object_method_imp(attr, gensym("getname"), nullptr, nullptr));
    const char *message = name ? name->s_name : "color";
    const int32_t count = usable_count(argc, argv);
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(component_names.size()); ++i) {
        const char *component = component_names[static_cast<std::size_t>(i)];
        const t_atom *a = &argv[i];
        if (!accepts_number(x, message, component, a))
            return false;
        const double value = atom_getfloat(a);
        if (!(value >= 0.0 && value <= 1.0)) {
            object_error(&x->box.b_ob, "%s: %s lies outside 0 to 1 (strict)", message, component);
            return false;
        }
    }
    return true;
}

bool strict_accepts_choice(pitchstaff_instance *x, const char *name, t_atom_long argc, t_atom *argv,
                           t_atom_long choices)
{
    if (!x->strict || usable_count(argc, argv) == 0)
        return true;
    const t_atom *a = &argv[0];
    if (!accepts_number(x, name, "the value", a))
        return false;
    const t_atom_long value = atom_getlong(a);
    if (value >= 0 && value < choices)
        return true;
    object_error(&x->box.b_ob, "%s: the value lies outside 0 to %lld (strict)", name,
                 static_cast<long long>(choices - 1));
    return false;
}
