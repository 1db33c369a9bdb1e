// describe.cpp: the reference page of a box class. The tables come from the
// class the module registered (its messages, attributes and their
// properties) and from a temporary box (its inlets, outlets and their help
// texts); the prose, the one-line summaries and the examples come from the
// class's docs source, a markdown resource "<class>-docs" of the module that
// made it. The examples are played on boxes of their own, so what the page
// says comes out is what comes out. The host itself knows no class.
#include "plexo/app/describe.hpp"

#include "plexo/app/session.hpp"
#include "plexo/app/transcript.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace plexo_app {
namespace {

// ---- the docs source ----------------------------------------------------

// A block begins with a line "## KIND NAME" and runs to the next such line
// outside a fenced code block.
struct DocsBlock {
    std::string kind;
    std::string name;
    std::string body;  // without blank lines at either end
};

struct DocsSource {
    std::vector<DocsBlock> blocks;
    std::map<std::string, std::string> messages;    // one-line summaries
    std::map<std::string, std::string> called;      // selectors the host calls, not a patcher
    std::map<std::string, std::string> attributes;  // first paragraph, then the rest
    std::map<std::string, std::string> inlets;      // by index: what each takes
    std::map<std::string, std::string> outlets;     // by index: what each sends
};

std::string trim_blank_lines(const std::string &text) {
    size_t first = text.find_first_not_of("\n");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of("\n");
    return text.substr(first, last - first + 1);
}

bool is_fence(const std::string &line) { return line.rfind("```", 0) == 0; }

DocsSource parse_docs(std::string text) {
    std::erase(text, '\r');
    // A leading comment tells the source's reader its format; it is no page text.
    if (text.rfind("<!--", 0) == 0) {
        size_t end = text.find("-->");
        text = end == std::string::npos ? "" : text.substr(end + 3);
    }
    DocsSource docs;
    std::istringstream in(text);
    std::string line;
    bool fenced = false;
    while (std::getline(in, line)) {
        if (is_fence(line)) fenced = !fenced;
        if (!fenced && line.rfind("## ", 0) == 0) {
            std::string head = line.substr(3);
            size_t blank = head.find(' ');
            docs.blocks.push_back({head.substr(0, blank),
                                   blank == std::string::npos ? "" : head.substr(blank + 1), ""});
        } else if (!docs.blocks.empty()) {
            docs.blocks.back().body += line + "\n";
        } else if (line.find_first_not_of(" \t") != std::string::npos) {
            throw DescribeError("the docs source has text before its first \"## \" line: " + line);
        }
    }
    for (DocsBlock &b : docs.blocks) {
        b.body = trim_blank_lines(b.body);
        if (b.kind == "message") docs.messages[b.name] = b.body;
        if (b.kind == "called") docs.called[b.name] = b.body;
        if (b.kind == "attribute") docs.attributes[b.name] = b.body;
        if (b.kind == "inlet") docs.inlets[b.name] = b.body;
        if (b.kind == "outlet") docs.outlets[b.name] = b.body;
    }
    return docs;
}

// The class's docs source, or "" when its module has none.
std::string docs_text(t_class *c) {
    void *module = plexo_class_module(c);
    std::string resource = std::string(c->c_sym->s_name) + "-docs";
    void *data = nullptr;
    uint32_t size = 0;
    if (!module ||
        jgraphics_get_resource_data(module, resource.c_str(), 0, nullptr, &data, &size) != ERR_NONE)
        return "";
    return std::string(static_cast<const char *>(data), size);
}

// The first paragraph of a text, and what follows it.
std::pair<std::string, std::string> split_first_paragraph(const std::string &text) {
    size_t end = text.find("\n\n");
    if (end == std::string::npos) return {text, ""};
    return {text.substr(0, end), trim_blank_lines(text.substr(end))};
}

// A table cell holds one line.
std::string one_line(std::string text) {
    for (char &ch : text)
        if (ch == '\n') ch = ' ';
    return text;
}

// ---- the class's tables -------------------------------------------------

const char *arguments_of(int16_t code) {
    switch (code) {
        case ARGS_NONE: return "none";
        case ARGS_LONG: return "one integer";
        case ARGS_FLOAT: return "one number";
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

// The values an enumeration takes: "0 Monophonic, 1 Polyphonic" by index,
// or by name alone ("none, C, G").
std::string enumeration_of(t_object *attr, bool indexed = true) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    std::string values;
    if (plexo_attr_property(attr, "enumvals", &argc, &argv) != ERR_NONE) return values;
    for (t_atom_long i = 0; i < argc; ++i)
        values += (i ? ", " : "") + (indexed ? std::to_string(i) + " " : "") + format_atom(argv[i]);
    return values;
}

// The type as a patcher meets it in the inspector and in messages.
std::string type_in_words(t_object *attr) {
    std::string type = plexo_attr_type(attr)->s_name;
    std::string style = property_text(attr, "style");
    t_atom_long size = plexo_attr_size(attr);
    if (style == "enumindex") return "integer, one of " + enumeration_of(attr);
    if (style == "enum") return "word, one of " + enumeration_of(attr, false);
    if (style == "onoff") return "on/off: 0 or 1";
    if (style == "rgba") return "colour: red green blue alpha, each 0 to 1";
    std::string one = type == "long" || type == "char"         ? "integer"
                      : type == "float32" || type == "float64" ? "number"
                      : type == "symbol"                       ? "word"
                                                               : type;
    return size > 1 ? std::to_string(size) + " " + one + "s" : one;
}

std::string default_of(t_object *attr) {
    std::string value = property_text(attr, "default");
    if (!value.empty()) return code(value);
    value = property_text(attr, "legacydefault");
    return value.empty() ? "" : code(value) + " (legacy default)";
}

// The messages a patcher sends (`called` false), or the selectors the host
// calls itself, which the docs source describes in "## called NAME" blocks.
void write_messages(std::ostringstream &page, t_class *c, const DocsSource &docs, bool called) {
    page << (called ? "## Called by the host\n\n| Selector | Arguments | When and what |\n"
                    : "## Messages\n\n| Message | Arguments | What it does |\n")
         << "|---|---|---|\n";
    for (t_atom_long i = 0; i < plexo_class_method_count(c); ++i) {
        int16_t kind = 0;
        std::string name = plexo_class_method_name(c, i, &kind);
        if (kind == ARGS_DIRECT || docs.called.contains(name) != called) continue;
        const auto &texts = called ? docs.called : docs.messages;
        auto what = texts.find(name);
        page << "| " << code(name) << " | " << arguments_of(kind) << " | "
             << (what == texts.end() ? "" : one_line(what->second)) << " |\n";
    }
    page << "\n";
}

// By index: the help text from the box's "assist", which may be absent, and
// what the docs source says the port takes or sends.
void write_ports(std::ostringstream &page, t_object *box, const DocsSource &docs, bool inlets) {
    page << (inlets ? "## Inlets\n\n| Inlet | Help | What it takes |\n"
                    : "## Outlets\n\n| Outlet | Help | What it sends |\n")
         << "|---|---|---|\n";
    t_atom_long count =
        box ? (inlets ? plexo_box_inlet_count(box) : plexo_box_outlet_count(box)) : 0;
    const auto &texts = inlets ? docs.inlets : docs.outlets;
    for (t_atom_long i = 0; i < count; ++i) {
        char text[PLEXO_ASSIST_TEXT_SIZE] = "";
        plexo_box_assist(box, inlets ? 1 : 2, i, text);
        text[sizeof text - 1] = '\0';
        auto what = texts.find(std::to_string(i));
        page << "| " << i << " | " << text << " | "
             << (what == texts.end() ? "" : one_line(what->second)) << " |\n";
    }
    page << "\n";
}

// Every port the source describes must be the box's.
void check_ports(t_object *box, const DocsSource &docs) {
    for (bool inlets : {true, false}) {
        t_atom_long count =
            box ? (inlets ? plexo_box_inlet_count(box) : plexo_box_outlet_count(box)) : 0;
        for (const auto &[index, text] : inlets ? docs.inlets : docs.outlets) {
            bool found = false;
            for (t_atom_long i = 0; i < count && !found; ++i) found = index == std::to_string(i);
            if (!found)
                throw DescribeError(std::string("the docs source describes an ") +
                                    (inlets ? "inlet" : "outlet") + " the box lacks: " + index);
        }
    }
}

// The table, one row an attribute in the class's order; an attribute whose
// description has more than one paragraph gets a section of its own below.
void write_attributes(std::ostringstream &page, t_class *c, const DocsSource &docs) {
    page << "## Attributes\n\n"
         << "| Attribute | Label | Type | Default | Category | Saved | What it does |\n"
         << "|---|---|---|---|---|---|---|\n";
    std::string hidden;
    std::ostringstream more;
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i) {
        t_object *attr = plexo_class_attr_at(c, i);
        std::string name = plexo_attr_name(attr);
        if (property_set(attr, "invisible")) {
            hidden += (hidden.empty() ? "" : ", ") + code(name);
            continue;
        }
        std::string alias = property_text(attr, "alias");
        std::string label = property_text(attr, "label");
        if (!alias.empty())
            label +=
                (label.empty() ? "" : " ") + std::string("(second name of ") + code(alias) + ")";
        auto found = docs.attributes.find(name);
        auto [what, rest] = found == docs.attributes.end() ? std::pair<std::string, std::string>{}
                                                           : split_first_paragraph(found->second);
        page << "| " << code(name) << " | " << label << " | " << type_in_words(attr) << " | "
             << default_of(attr) << " | " << property_text(attr, "category") << " | "
             << (property_set(attr, "save") ? "yes" : "") << " | " << one_line(what) << " |\n";
        if (!rest.empty()) more << "### " << code(name) << "\n\n" << rest << "\n\n";
    }
    page << "\n";
    if (!hidden.empty()) page << "Accepted for old patches and ignored: " << hidden << ".\n\n";
    page << more.str();
}

// How a value is written after `@NAME` in the synopsis: the choices where
// there are few, else a placeholder per atom.
std::string synopsis_value(t_object *attr) {
    std::string type = plexo_attr_type(attr)->s_name;
    std::string style = property_text(attr, "style");
    if (style == "onoff") return "0|1";
    if (style == "rgba") return "R G B A";
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if ((style == "enumindex" || style == "enum") &&
        plexo_attr_property(attr, "enumvals", &argc, &argv) == ERR_NONE && argc > 0 && argc <= 4) {
        std::string values;
        for (t_atom_long i = 0; i < argc; ++i)
            values += (i ? "|" : "") + (style == "enum" ? format_atom(argv[i]) : std::to_string(i));
        return values;
    }
    std::string one = type == "long" || type == "char"         ? "N"
                      : type == "float32" || type == "float64" ? "X"
                                                               : "NAME";
    std::string value = one;
    for (t_atom_long i = 1; i < plexo_attr_size(attr); ++i) value += " " + one;
    return value;
}

// The box as a patcher types it: the class's name and, in brackets, every
// attribute the inspector shows under a category (the class's own, not the
// box's place or style, nor a second name), wrapped under the name.
void write_synopsis(std::ostringstream &page, t_class *c, const std::string &name) {
    std::vector<std::string> options;
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i) {
        t_object *attr = plexo_class_attr_at(c, i);
        if (property_set(attr, "invisible") || !property_text(attr, "alias").empty() ||
            property_text(attr, "category").empty())
            continue;
        options.push_back("[@" + std::string(plexo_attr_name(attr)) + " " + synopsis_value(attr) +
                          "]");
    }
    const size_t width = 76;
    std::string indent(name.size() + 1, ' '), text = name, line = name;
    for (const std::string &option : options) {
        if (line.size() + 1 + option.size() > width && line.size() > indent.size()) {
            text += "\n" + indent + option;
            line = indent + option;
        } else {
            text += " " + option;
            line += " " + option;
        }
    }
    page << "## Synopsis\n\n```\n" << text << "\n```\n\n";
}

// ---- examples -----------------------------------------------------------

// Restores the working folder when it leaves scope.
struct FolderGuard {
    std::filesystem::path saved = std::filesystem::current_path();
    ~FolderGuard() {
        std::error_code ignored;
        std::filesystem::current_path(saved, ignored);
    }
};

bool is_paint_line(const std::string &line) { return line.rfind(".paint ", 0) == 0; }

// Plays the script on a patch of its own and returns its transcript. Its
// pictures are painted into `pictures` (from its own folder), or not at all
// when `pictures` is empty.
std::string play_example(const std::string &title, const std::string &script,
                         const std::string &pictures) {
    // kept in memory: the C library of Windows makes temporary files in a
    // drive's root, where a user may not write
    std::string text;
    {
        FolderGuard folder;
        if (!pictures.empty()) std::filesystem::current_path(pictures);
        Transcript t([&text](const std::string &line) { text += line + "\n"; }, false);
        Session patch(t, 2.0);
        std::istringstream lines(script);
        std::string line;
        for (long number = 1; std::getline(lines, line); ++number) {
            if (pictures.empty() && is_paint_line(line)) continue;
            try {
                patch.run_line(line);
            } catch (const BadLine &e) {
                throw DescribeError("example \"" + title + "\", line " + std::to_string(number) +
                                    ": " + e.what());
            }
        }
    }
    return text;
}

// The lines of a script that paint PNG pictures, as markdown images.
std::string images_of(const std::string &alt, const std::string &script) {
    std::string images;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::string file = is_paint_line(line) ? line.substr(7) : "";
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0)
            images += "![" + alt + "](" + file + ")\n\n";
    }
    return images;
}

// The script of a block: its ```plexo block, and the text before and after.
struct BlockScript {
    std::string before, script, after;
    bool found = false;
};

BlockScript script_of(const DocsBlock &b) {
    const std::string open = "```plexo\n";
    size_t start = b.body.find(open);
    if (start == std::string::npos) return {b.body, "", "", false};
    size_t end = b.body.find("\n```", start + open.size() - 1);
    if (end == std::string::npos)
        throw DescribeError(b.kind + " \"" + b.name + "\" has no end to its script");
    return {trim_blank_lines(b.body.substr(0, start)),
            b.body.substr(start + open.size(), end + 1 - start - open.size()),
            trim_blank_lines(b.body.substr(std::min(b.body.size(), end + 4))), true};
}

// A picture of the page: its script is played, not shown, and its text
// (the picture's description) becomes the pictures' alternative text.
void write_picture(std::ostringstream &page, const DocsBlock &b, const std::string &pictures) {
    BlockScript s = script_of(b);
    if (!s.found) throw DescribeError("picture \"" + b.name + "\" has no script");
    play_example(b.name, s.script, pictures);
    if (!s.before.empty()) page << s.before << "\n\n";
    page << images_of(b.name, s.script);
    if (!s.after.empty()) page << s.after << "\n\n";
}

// An example's text with its ```plexo block played: the block, what comes
// out, and a picture for each line that paints a PNG file.
void write_example(std::ostringstream &page, const DocsBlock &b, const std::string &pictures) {
    page << "### " << b.name << "\n\n";
    BlockScript s = script_of(b);
    if (!s.found) {
        page << b.body << "\n\n";
        return;
    }
    if (!s.before.empty()) page << s.before << "\n\n";
    page << "```\n" << s.script << "```\n\n";
    std::string sent = play_example(b.name, s.script, pictures);
    if (sent.empty())
        page << "Nothing comes out.\n\n";
    else
        page << "What comes out:\n\n```\n" << sent << "```\n\n";
    page << images_of(b.name, s.script);
    if (!s.after.empty()) page << s.after << "\n\n";
}

// Every message and attribute the source describes must be the class's:
// a description left behind by a removed one would silently vanish.
void check_names(t_class *c, const DocsSource &docs) {
    for (const auto &texts : {docs.messages, docs.called})
        for (const auto &[name, text] : texts)
            if (!plexo_class_method(c, name.c_str(), nullptr))
                throw DescribeError("the docs source describes a message the class lacks: " + name);
    for (const auto &[name, text] : docs.called)
        if (docs.messages.contains(name))
            throw DescribeError("the docs source describes " + name +
                                " both as a message and as called by the host");
    for (const auto &[name, text] : docs.attributes) {
        bool found = false;
        for (t_atom_long i = 0; i < plexo_class_attr_count(c) && !found; ++i)
            found = name == plexo_attr_name(plexo_class_attr_at(c, i));
        if (!found)
            throw DescribeError("the docs source describes an attribute the class lacks: " + name);
    }
}

// The anchor a markdown renderer gives a heading: lower case, letters,
// digits, blanks and hyphens kept, blanks made hyphens. tools/dist.sh gives
// the HTML page's headings the same.
std::string anchor_of(const std::string &heading) {
    std::string anchor;
    for (char ch : heading) {
        if (ch >= 'A' && ch <= 'Z')
            anchor += static_cast<char>(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-')
            anchor += ch;
        else if (ch == ' ')
            anchor += '-';
    }
    return anchor;
}

// The page's "## " headings after `from`, outside code blocks, as a list
// of links.
std::string contents_of(const std::string &text, size_t from) {
    std::istringstream in(text.substr(from));
    std::string list;
    bool fenced = false;
    for (std::string line; std::getline(in, line);) {
        if (is_fence(line)) fenced = !fenced;
        if (!fenced && line.rfind("## ", 0) == 0)
            list += "- [" + line.substr(3) + "](#" + anchor_of(line.substr(3)) + ")\n";
    }
    return list;
}

constexpr const char *contents_mark = "\x01contents\x01";

}  // namespace

std::string describe_class(t_class *c, const std::string &pictures) {
    std::ostringstream page;
    std::string name = c->c_sym ? c->c_sym->s_name : "";
    DocsSource docs = parse_docs(docs_text(c));
    check_names(c, docs);
    std::string summary = "A box class of the host.";
    for (const DocsBlock &b : docs.blocks)
        if (b.kind == "summary") summary = b.body;
    page << "# " << name << "\n\n" << summary << "\n\n";
    std::string aliases;
    for (t_atom_long i = 0; const char *a = plexo_class_alias(c, i); ++i)
        aliases += (aliases.empty() ? "" : ", ") + code(a);
    if (!aliases.empty()) page << "Also made under the name " << aliases << ".\n\n";

    t_object *box = plexo_box_new(c, nullptr);
    std::map<std::string, bool> written;
    auto write_table = [&](const std::string &kind) {
        if (kind == "messages") write_messages(page, c, docs, false);
        if (kind == "calls") write_messages(page, c, docs, true);
        if (kind == "inlets") write_ports(page, box, docs, true);
        if (kind == "outlets") write_ports(page, box, docs, false);
        if (kind == "attributes") write_attributes(page, c, docs);
        written[kind] = true;
    };
    const std::vector<std::string> tables = {"messages", "calls", "inlets", "outlets",
                                             "attributes"};
    try {
        check_ports(box, docs);
        for (const DocsBlock &b : docs.blocks) {
            if (b.kind == "section") {
                page << "## " << b.name << "\n\n" << (b.body.empty() ? "" : b.body + "\n\n");
            } else if (std::find(tables.begin(), tables.end(), b.kind) != tables.end()) {
                // the host's table only where the source describes a selector of it
                if (b.kind == "calls" && docs.called.empty()) continue;
                write_table(b.kind);
                if (!b.body.empty()) page << b.body << "\n\n";
            } else if (b.kind == "example") {
                write_example(page, b, pictures);
            } else if (b.kind == "picture") {
                write_picture(page, b, pictures);
            } else if (b.kind == "contents") {
                page << "## Contents\n\n" << contents_mark << "\n\n";
            } else if (b.kind == "synopsis") {
                write_synopsis(page, c, name);
                if (!b.body.empty()) page << b.body << "\n\n";
            } else if (b.kind != "summary" && b.kind != "message" && b.kind != "called" &&
                       b.kind != "attribute" && b.kind != "inlet" && b.kind != "outlet") {
                throw DescribeError("the docs source has a block of no known kind: ## " + b.kind);
            }
        }
        // A table the source does not place comes last, in this order.
        for (const std::string &kind : tables)
            if (!written[kind] && (kind != "calls" || !docs.called.empty())) write_table(kind);
    } catch (...) {
        if (box) plexo_box_free(box);
        throw;
    }
    if (box) plexo_box_free(box);
    std::string text = page.str();
    if (size_t mark = text.find(contents_mark); mark != std::string::npos) {
        std::string list = contents_of(text, mark);
        if (!list.empty()) list.pop_back();
        text.replace(mark, std::string(contents_mark).size(), list);
    }
    while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
        text.pop_back();
    return text;
}

}  // namespace plexo_app
