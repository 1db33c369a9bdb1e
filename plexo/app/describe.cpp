// describe.cpp: the reference page of a box class, read from the class the
// module registered (its messages, attributes and their properties) and
// from a temporary box (its inlets, outlets and their help texts), so that
// the page cannot drift from the code. Only the one-line summaries, which a
// class does not carry, are kept here.
#include "plexo/app/describe.hpp"

#include "plexo/app/transcript.hpp"

#include <map>
#include <sstream>

namespace plexo_app {
namespace {

struct ClassNotes {
    const char *summary;
    std::map<std::string, const char *> messages;
};

const ClassNotes *notes_for(const std::string &name) {
    static const std::map<std::string, ClassNotes> notes = {
        {"pitchstaff",
         {"Shows notes on four staves (a treble and a bass staff around middle C, one more "
          "treble staff two octaves higher and one more bass staff two octaves lower), sends "
          "each note as its velocity and then its MIDI number, and picks notes with the mouse.",
          {
              {"bang", "sends the current velocity, then the current note"},
              {"int", "a MIDI note number (negative: spelled with a flat)"},
              {"in1", "right inlet: the velocity for the notes that follow; sends nothing"},
              {"float", "as int, truncated toward zero"},
              {"ft1", "as in1, truncated toward zero"},
              {"list", "note and velocity: 60 100, or a note name and velocity: C#4 100"},
              {"set", "as list, but sends nothing"},
              {"anything", "a note name as the message (C#4, Db3, E-1), optionally with a velocity"},
              {"chord", "note/velocity pairs replacing the chord (polyphonic mode): note-offs first"},
              {"clear", "forgets the chord without sending (polyphonic mode)"},
              {"flush", "sends note-offs for the chord and empties it (polyphonic mode)"},
              {"preset", "contributes the note or the chord to a preset"},
          }}},
    };
    auto found = notes.find(name);
    return found == notes.end() ? nullptr : &found->second;
}

const char *arguments_of(int16_t code) {
    switch (code) {
        case ARGS_NONE: return "none";
        case ARGS_LONG: return "one integer";
        case ARGS_FLOAT: return "one float";
        case ARGS_MESSAGE: return "any atoms";
        default: return "host only";
    }
}

// The property's atoms as text, or "" when absent.
std::string property_text(t_object *attr, const char *property) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_property(attr, property, &argc, &argv) != ERR_NONE) return "";
    return format_atoms(argc, argv);
}

bool property_set(t_object *attr, const char *property) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    return plexo_attr_property(attr, property, &argc, &argv) == ERR_NONE && argc > 0 &&
           atom_getlong(argv) != 0;
}

std::string code(const std::string &text) { return text.empty() ? "" : "`" + text + "`"; }

std::string type_of(t_object *attr) {
    std::string type = plexo_attr_type(attr)->s_name;
    t_atom_long size = plexo_attr_size(attr);
    return size > 1 ? type + " x " + std::to_string(size) : type;
}

std::string default_of(t_object *attr) {
    std::string value = property_text(attr, "default");
    if (!value.empty()) return code(value);
    value = property_text(attr, "legacydefault");
    return value.empty() ? "" : code(value) + " (legacy default)";
}

// An enumeration shows each value with its index: "0 Monophonic, 1 ...".
std::string style_of(t_object *attr) {
    std::string style = property_text(attr, "style");
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_property(attr, "enumvals", &argc, &argv) != ERR_NONE) return style;
    for (t_atom_long i = 0; i < argc; ++i)
        style += (i ? ", " : ": ") + std::to_string(i) + " " + format_atom(argv[i]);
    return style;
}

void write_messages(std::ostringstream &page, t_class *c, const ClassNotes *notes) {
    page << "## Messages\n\n| Message | Arguments | What it does |\n|---|---|---|\n";
    for (t_atom_long i = 0; i < plexo_class_method_count(c); ++i) {
        int16_t kind = 0;
        std::string name = plexo_class_method_name(c, i, &kind);
        if (kind == ARGS_DIRECT) continue;
        std::string what;
        if (notes && notes->messages.count(name)) what = notes->messages.at(name);
        page << "| " << code(name) << " | " << arguments_of(kind) << " | " << what << " |\n";
    }
    page << "\nA message named after an attribute sets it (`mode 1`).\n\n";
}

// Help texts from the box's "assist", which may be absent.
void write_ports(std::ostringstream &page, t_object *box, bool inlets) {
    page << (inlets ? "## Inlets\n\n| Inlet | Help |\n" : "## Outlets\n\n| Outlet | Help |\n")
         << "|---|---|\n";
    t_atom_long count = box ? (inlets ? plexo_box_inlet_count(box) : plexo_box_outlet_count(box)) : 0;
    for (t_atom_long i = 0; i < count; ++i) {
        char text[PLEXO_ASSIST_TEXT_SIZE] = "";
        plexo_box_assist(box, inlets ? 1 : 2, i, text);
        text[sizeof text - 1] = '\0';
        page << "| " << i << " | " << text << " |\n";
    }
    page << "\n";
}

void write_attributes(std::ostringstream &page, t_class *c) {
    page << "## Attributes\n\n"
         << "| Attribute | Label | Type | Default | Category | Style | Saved |\n"
         << "|---|---|---|---|---|---|---|\n";
    std::string hidden;
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i) {
        t_object *attr = plexo_class_attr_at(c, i);
        std::string name = plexo_attr_name(attr);
        if (property_set(attr, "invisible")) {
            hidden += (hidden.empty() ? "" : ", ") + code(name);
            continue;
        }
        std::string alias = property_text(attr, "alias");
        std::string label = property_text(attr, "label");
        if (!alias.empty()) label += (label.empty() ? "" : " ") + std::string("(second name of ") + code(alias) + ")";
        page << "| " << code(name) << " | " << label << " | " << type_of(attr) << " | "
             << default_of(attr) << " | " << property_text(attr, "category") << " | "
             << style_of(attr) << " | " << (property_set(attr, "save") ? "yes" : "") << " |\n";
    }
    page << "\n";
    if (!hidden.empty()) page << "Accepted for old patches and ignored: " << hidden << ".\n";
}

}  // namespace

std::string describe_class(t_class *c) {
    std::ostringstream page;
    std::string name = c->c_sym ? c->c_sym->s_name : "";
    const ClassNotes *notes = notes_for(name);
    page << "# " << name << "\n\n";
    page << (notes ? notes->summary : "A box class of the host.") << "\n\n";
    std::string aliases;
    for (t_atom_long i = 0; const char *a = plexo_class_alias(c, i); ++i)
        aliases += (aliases.empty() ? "" : ", ") + code(a);
    if (!aliases.empty()) page << "Also made under the name " << aliases << ".\n\n";
    write_messages(page, c, notes);
    t_object *box = plexo_box_new(c, nullptr);
    write_ports(page, box, true);
    write_ports(page, box, false);
    if (box) plexo_box_free(box);
    write_attributes(page, c);
    return page.str();
}

}  // namespace plexo_app
