// patch_file.cpp: saving the open patch as JSON and loading it back. A file
// is read whole and checked against the classes before any box is made,
// so a file that is malformed, truncated or hostile changes nothing.
#include "plexo/app/patch_file.hpp"
#include "plexo/app/platform.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace plexo_app {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char *format_name = "plexo-patch";
constexpr int format_version = 1;
// Bounds on what a file may ask of the host.
constexpr size_t max_file_bytes = 4 << 20;
constexpr size_t max_boxes = 4096;
constexpr size_t max_values = 256;
constexpr size_t max_text = 1024;
constexpr int max_depth = 6;

[[noreturn]] void fail(const std::string &file, const std::string &what) {
    throw PatchError(file + ": " + what);
}

// A host symbol ends at a zero byte, and a transcript line at a line end:
// texts that would become symbols hold neither, nor any other control
// character, and stay short enough to be quoted in a message.
void check_text(const std::string &file, const std::string &where, const std::string &text) {
    if (text.size() > max_text)
        fail(file, where + ": text longer than " + std::to_string(max_text));
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) fail(file, where + ": text holds a control character");
}

// ---- saving --------------------------------------------------------------

bool has_property(t_object *attr, const char *property) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    return plexo_attr_property(attr, property, &argc, &argv) == ERR_NONE;
}

bool is_saved(t_object *attr) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_property(attr, "save", &argc, &argv) != ERR_NONE || argc < 1) return false;
    return atom_getlong(argv) != 0 && !has_property(attr, "alias");
}

Json json_of_atom(const std::string &file, const std::string &attr, const t_atom &a) {
    switch (a.a_type) {
        case ATOM_LONG: return a.a_w.w_long;
        case ATOM_FLOAT:
            if (!std::isfinite(a.a_w.w_float))
                fail(file, "attribute " + attr +
                               " holds a number that is not finite, "
                               "which a patch file cannot keep");
            return a.a_w.w_float;
        case ATOM_SYM:
            check_text(file, "attribute " + attr, a.a_w.w_sym->s_name);
            return a.a_w.w_sym->s_name;
        default: fail(file, "attribute " + attr + " holds a value a patch file cannot keep");
    }
}

Json json_of_box(const std::string &file, t_object *box) {
    Json attributes = Json::object();
    t_class *c = box->o_class;
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i) {
        t_object *attr = plexo_class_attr_at(c, i);
        if (!is_saved(attr)) continue;
        const char *name = plexo_attr_name(attr);
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        t_err status = plexo_attr_get(box, gensym(name), &argc, &argv);
        std::unique_ptr<t_atom, decltype(&sysmem_freeptr)> owned(argv, sysmem_freeptr);
        if (status != ERR_NONE) fail(file, std::string("cannot read attribute ") + name);
        Json values = Json::array();
        for (t_atom_long k = 0; k < argc; ++k) values.push_back(json_of_atom(file, name, argv[k]));
        attributes[name] = values;
    }
    return Json{{"class", plexo_box_class_name(box)}, {"attributes", attributes}};
}

}  // namespace

// One attribute a line, its values on that line, so that a patch reads and
// compares well as text.
std::string patch_text(const std::string &file, const std::vector<t_object *> &boxes) {
    std::string text = "{\n  \"format\": \"" + std::string(format_name) +
                       "\",\n  \"version\": " + std::to_string(format_version) +
                       ",\n  \"boxes\": [";
    for (size_t i = 0; i < boxes.size(); ++i) {
        Json box = json_of_box(file, boxes[i]);
        text += std::string(i ? "," : "") + "\n    {\n      \"class\": " + box["class"].dump() +
                ",\n      \"attributes\": {";
        size_t k = 0;
        for (const auto &entry : box["attributes"].items())
            text += std::string(k++ ? "," : "") + "\n        " + Json(entry.key()).dump() + ": " +
                    entry.value().dump(-1, ' ', false);
        text += std::string(k ? "\n      " : "") + "}\n    }";
    }
    return text + (boxes.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

namespace {

// ---- loading -------------------------------------------------------------

// A box as the file describes it, checked against its class.
struct BoxPlan {
    t_class *c = nullptr;
    std::vector<std::pair<t_symbol *, std::vector<t_atom>>> attributes;
};

// The parser quotes the bytes it stopped at, which may be anything; a
// message keeps to printable ASCII.
std::string printable(std::string text) {
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    return text;
}

// Refuses nesting deeper than a patch needs, and a key given twice in one
// object (the parser would keep the last value silently), while it reads.
Json parse_text(const std::string &file, const std::string &text) {
    bool too_deep = false;
    bool repeated = false;  // a key given twice; the empty text is a key too
    std::string twice;
    std::vector<std::set<std::string>> keys;  // of each open object
    Json::parser_callback_t guard = [&](int depth, Json::parse_event_t event, Json &parsed) {
        if (depth > max_depth) {
            too_deep = true;
            throw std::length_error("depth");
        }
        if (event == Json::parse_event_t::object_start) keys.emplace_back();
        if (event == Json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        if (event == Json::parse_event_t::key && !keys.empty() &&
            !keys.back().insert(parsed.get<std::string>()).second) {
            twice = parsed.get<std::string>();
            repeated = true;
            throw std::length_error("key");
        }
        return true;
    };
    try {
        return Json::parse(text, guard);
    } catch (const Json::exception &e) {
        // syntax errors, and numbers beyond the double range
        std::string what = e.what();
        size_t at = what.find("] ");
        fail(file, "not valid JSON (" +
                       printable(at == std::string::npos ? what : what.substr(at + 2)) + ")");
    } catch (const std::length_error &) {
        if (too_deep) fail(file, "nested deeper than " + std::to_string(max_depth) + " levels");
        if (!repeated) throw;
        fail(file, "the key \"" + printable(twice) + "\" is given twice in one object");
    }
}

const char *type_name(const Json &v) { return v.type_name(); }

t_object *attribute_named(t_class *c, const std::string &name) {
    return class_attr_get(c, gensym(name.c_str()));
}

// Whether a JSON value may stand in an attribute of host type `type`.
bool fits_type(const Json &v, const char *type) {
    std::string t = type;
    if (t == "long" || t == "char") return v.is_number_integer();
    if (t == "float64" || t == "float32") return v.is_number();
    if (t == "symbol") return v.is_string();
    return v.is_number() || v.is_string();
}

// Why a JSON number cannot stand in an integer attribute.
std::string integer_fault(const Json &v) {
    if (v.is_number_unsigned()) return v.dump() + " is beyond the 64-bit integer range";
    double x = v.get<double>();
    // the parser keeps an integer too long for 64 bits as a float
    if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) >= 0x1p63)
        return v.dump() + " is beyond the 64-bit integer range";
    return v.dump() + " has a point or an exponent, and an integer attribute takes whole numbers "
                      "written without either";
}

t_atom atom_of(const std::string &where, const Json &v, const char *type, const std::string &file) {
    t_atom a{};
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
        fail(file, where + ": " + integer_fault(v));
    if (!fits_type(v, type)) {
        if (v.is_number()) fail(file, where + ": " + integer_fault(v));
        fail(file,
             where + ": a " + std::string(type) + " attribute cannot hold a JSON " + type_name(v));
    }
    if (v.is_number_integer()) {
        atom_setlong(&a, v.get<int64_t>());
    } else if (v.is_number_float()) {
        double x = v.get<double>();
        if (!std::isfinite(x)) fail(file, where + ": number out of range");
        atom_setfloat(&a, x);
    } else {
        const std::string &s = v.get_ref<const std::string &>();
        check_text(file, where, s);
        atom_setsym(&a, gensym(s.c_str()));
    }
    return a;
}

std::vector<t_atom> values_of(const std::string &where, const Json &v, t_object *attr,
                              const std::string &file) {
    if (!v.is_array()) fail(file, where + ": expected an array of values, found a " + type_name(v));
    if (v.empty()) fail(file, where + ": no values");
    if (v.size() > max_values)
        fail(file, where + ": " + std::to_string(v.size()) + " values, more than " +
                       std::to_string(max_values));
    const char *type = plexo_attr_type(attr)->s_name;
    std::vector<t_atom> atoms;
    for (size_t k = 0; k < v.size(); ++k)
        atoms.push_back(atom_of(where + " value " + std::to_string(k), v[k], type, file));
    return atoms;
}

void check_members(const std::string &file, const std::string &where, const Json &object,
                   std::initializer_list<const char *> known) {
    for (const auto &member : object.items()) {
        bool ok = false;
        for (const char *k : known) ok = ok || member.key() == k;
        if (!ok) fail(file, where + ": unknown member \"" + member.key() + "\"");
    }
}

const Json &member(const std::string &file, const std::string &where, const Json &object,
                   const char *key) {
    auto found = object.find(key);
    if (found == object.end()) fail(file, where + ": missing \"" + key + "\"");
    return *found;
}

BoxPlan plan_box(const std::string &file, size_t index, const Json &box) {
    std::string where = "box " + std::to_string(index);
    if (!box.is_object()) fail(file, where + ": expected an object, found a " + type_name(box));
    check_members(file, where, box, {"class", "attributes"});
    const Json &name = member(file, where, box, "class");
    if (!name.is_string()) fail(file, where + ": \"class\" must be a string");
    BoxPlan plan;
    const std::string &class_name = name.get_ref<const std::string &>();
    check_text(file, where + " \"class\"", class_name);
    plan.c = plexo_class_find(class_name.c_str());
    if (!plan.c) fail(file, where + ": unknown class \"" + class_name + "\"");
    const Json &attributes = member(file, where, box, "attributes");
    if (!attributes.is_object()) fail(file, where + ": \"attributes\" must be an object");
    if (attributes.size() > max_values) fail(file, where + ": too many attributes");
    for (const auto &entry : attributes.items()) {
        check_text(file, where + ": an attribute name", entry.key());
        std::string at = where + " attribute \"" + entry.key() + "\"";
        t_object *attr = attribute_named(plan.c, entry.key());
        if (!attr) fail(file, at + ": class " + class_name + " has no such attribute");
        plan.attributes.emplace_back(gensym(entry.key().c_str()),
                                     values_of(at, entry.value(), attr, file));
    }
    return plan;
}

std::vector<BoxPlan> plan_patch(const std::string &file, const Json &root) {
    if (!root.is_object())
        fail(file, std::string("expected a JSON object, found a ") + type_name(root));
    check_members(file, "the patch", root, {"format", "version", "boxes"});
    const Json &format = member(file, "the patch", root, "format");
    if (format != format_name)
        fail(file, std::string("not a patch file (\"format\" is not \"") + format_name + "\")");
    const Json &version = member(file, "the patch", root, "version");
    if (version != format_version)
        fail(file, "unsupported version " + version.dump() + " (this plexo reads version 1)");
    const Json &boxes = member(file, "the patch", root, "boxes");
    if (!boxes.is_array()) fail(file, "\"boxes\" must be an array");
    if (boxes.size() > max_boxes)
        fail(file, std::to_string(boxes.size()) + " boxes, more than " + std::to_string(max_boxes));
    std::vector<BoxPlan> plans;
    for (size_t i = 0; i < boxes.size(); ++i) plans.push_back(plan_box(file, i, boxes[i]));
    return plans;
}

t_object *make_box(const BoxPlan &plan) {
    t_dictionary *saved = dictionary_new();
    if (!saved) return nullptr;
    for (const auto &[name, atoms] : plan.attributes)
        dictionary_appendatoms(saved, name, atoms.size(), atoms.data());
    t_object *box = plexo_box_new(plan.c, saved);
    object_free(saved);
    return box;
}

// A folder, a FIFO or a device is refused unread, so that a load neither
// waits for a writer nor fills the memory from a source without end.
std::string read_patch_text(const std::string &path) {
    try {
        return platform::read_regular_file(path, max_file_bytes, "patch file");
    } catch (const platform::FileError &e) {
        fail(path, e.what());
    }
}

}  // namespace

// The text is checked as a load checks it before the file is touched, so
// that every saved patch loads back; the file is replaced whole (see
// platform.hpp), so that a save failing halfway leaves the earlier file.
void save_patch(const std::string &path, const std::vector<t_object *> &boxes) {
    std::string text = patch_text(path, boxes);
    std::string refused;
    if (text.size() > max_file_bytes)
        refused =
            std::to_string(text.size()) + " bytes, more than " + std::to_string(max_file_bytes);
    try {
        if (refused.empty()) plan_patch(path, parse_text(path, text));
    } catch (const PatchError &e) {
        refused = std::string(e.what()).substr(path.size() + 2);
    }
    if (!refused.empty()) fail(path, "not saved, as a load would refuse it: " + refused);
    try {
        platform::replace_file(path, [&](const std::string &temporary) {
            return platform::write_bytes(temporary, text);
        });
    } catch (const platform::FileError &e) {
        fail(path, std::string("cannot write the file: ") + e.what());
    }
}

std::vector<t_object *> load_patch(const std::string &path) {
    return load_patch_text(path, read_patch_text(path));
}

std::vector<t_object *> load_patch_text(const std::string &name, const std::string &text) {
    std::vector<BoxPlan> plans = plan_patch(name, parse_text(name, text));
    std::vector<t_object *> made;
    for (size_t i = 0; i < plans.size(); ++i) {
        t_object *box = make_box(plans[i]);
        if (!box) {
            for (t_object *b : made) plexo_box_free(b);
            fail(name, "box " + std::to_string(i) + ": the class refused it or memory ran out");
        }
        made.push_back(box);
    }
    return made;
}

}  // namespace plexo_app
