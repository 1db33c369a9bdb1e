// patch_file.cpp: saving the open patch as JSON and loading it back. A file
// is read whole and checked against the classes before any box is made,
// so a file that is malformed, truncated or hostile changes nothing.
#include "plexo/app/patch_file.hpp"
#include "plexo/app/platform.hpp"
#include "plexo/app/session.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string_view>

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

// Where an open object or array stands in a patch; the members of the
// patch and of a box are known, so a stranger is refused as it is read.
enum class Place { patch, boxes, box, attributes, values, other };

// Builds the patch's JSON as the parser reads it, refusing as early as it
// can what the plan would refuse later: nesting deeper than a patch needs,
// a key given twice in one object (a parser would keep the last value
// silently), an unknown member of the patch or of a box, a box of more
// attributes than a box has, an attribute of more values than it may have
// (so that a long array is refused at its 257th value, in the memory of
// 256). Each member is appended in the file's order,
// without the ordered object's search by key, which would make a file of
// many keys take time by the square of their number.
class PatchReader : public nlohmann::json_sax<Json> {
public:
    Json &root() { return root_; }

    // The refusal, once the parse has stopped ("" when the parser did).
    const std::string &fault() const { return fault_; }

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t &) override { return add(v); }
    bool string(string_t &v) override { return add(std::move(v)); }
    bool binary(binary_t &) override { return refuse("not valid JSON (binary value)"); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t &k) override {
        if (too_deep()) return false;
        Open &o = open_.back();
        // elsewhere a key given twice is looked for once the object is read
        if (o.place != Place::other && !o.keys.insert(k).second) return refuse(twice(k));
        if (o.place == Place::patch && k != "format" && k != "version" && k != "boxes")
            return refuse("unknown member \"" + printable(k) + "\"");
        if (o.place == Place::box && k != "class" && k != "attributes")
            return refuse(box_name(o) + ": unknown member \"" + printable(k) + "\"");
        if (o.place == Place::attributes && o.keys.size() > max_values)
            return refuse(box_name(o) + ": too many attributes");
        key_ = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string &,
                     const nlohmann::detail::exception &e) override {
        // syntax errors, and numbers beyond the double range; the parser
        // quotes the bytes it stopped at, which may be anything
        std::string what = e.what();
        size_t at = what.find("] ");
        return refuse("not valid JSON (" +
                      printable(at == std::string::npos ? what : what.substr(at + 2)) + ")");
    }

private:
    struct Open {
        Json *value;
        Place place;
        size_t box;                  // the box it belongs to, in a box or its attributes
        std::set<std::string> keys;  // an object's keys so far, in a known place
        std::string name;            // an attribute's name, for its values
    };

    // False, with the refusal, when the open array is an attribute's values
    // and holds as many as an attribute may.
    bool room_for_value() {
        if (open_.empty() || open_.back().place != Place::values) return true;
        const Open &o = open_.back();
        if (o.value->size() < max_values) return true;
        return refuse(box_name(o) + " attribute \"" + printable(o.name) + "\": more than " +
                      std::to_string(max_values) + " values");
    }

    static std::string box_name(const Open &o) { return "box " + std::to_string(o.box); }

    bool refuse(const std::string &why) {
        if (fault_.empty()) fault_ = why;
        return false;
    }

    // True, with the refusal, when a value here would stand too deep.
    bool too_deep() {
        if (open_.size() <= static_cast<size_t>(max_depth)) return false;
        refuse("nested deeper than " + std::to_string(max_depth) + " levels");
        return true;
    }

    // Where a value that starts now stands, and which box it belongs to.
    std::pair<Place, size_t> place_of_next(bool is_object) const {
        if (open_.empty()) return {is_object ? Place::patch : Place::other, 0};
        const Open &parent = open_.back();
        switch (parent.place) {
            case Place::patch:
                return {key_ == "boxes" && !is_object ? Place::boxes : Place::other, 0};
            case Place::boxes: return {is_object ? Place::box : Place::other, parent.value->size()};
            case Place::box:
                return {key_ == "attributes" && is_object ? Place::attributes : Place::other,
                        parent.box};
            case Place::attributes: return {is_object ? Place::other : Place::values, parent.box};
            default: return {Place::other, 0};
        }
    }

    // Puts `v` in the open array or object (or makes it the root) and
    // returns where it now stands.
    Json *put(Json v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json &parent = *open_.back().value;
        if (parent.is_array()) {
            parent.get_ref<Json::array_t &>().push_back(std::move(v));
            return &parent.get_ref<Json::array_t &>().back();
        }
        // a key given twice was refused: the key is new
        auto &members =
            static_cast<Json::object_t::Container &>(parent.get_ref<Json::object_t &>());
        members.emplace_back(std::move(key_), std::move(v));
        return &members.back().second;
    }

    template <typename Value>
    bool add(Value &&v) {
        if (too_deep() || !room_for_value()) return false;
        put(Json(std::forward<Value>(v)));
        return true;
    }

    bool open(Json empty) {
        if (too_deep() || !room_for_value()) return false;
        auto [place, box] = place_of_next(empty.is_object());
        std::string name = place == Place::values ? key_ : std::string();
        Json *at = put(std::move(empty));
        open_.push_back(Open{at, place, box, {}, std::move(name)});
        return true;
    }

    bool close() {
        const Json &closed = *open_.back().value;
        bool checked = open_.back().place != Place::other;
        open_.pop_back();
        if (checked || !closed.is_object()) return true;
        // The first key given again, in the file's order: the keys, where
        // they stand, in a table of twice as many slots probed in turn (one
        // allocation, however many keys; an empty slot has no text).
        size_t slots = std::bit_ceil(std::max<size_t>(2 * closed.size(), 16));
        std::vector<std::string_view> seen(slots);
        for (const auto &member : closed.get_ref<const Json::object_t &>()) {
            std::string_view k = member.first;
            size_t at = std::hash<std::string_view>{}(k) & (slots - 1);
            for (; seen[at].data(); at = (at + 1) & (slots - 1))
                if (seen[at] == k) return refuse(twice(member.first));
            seen[at] = k;
        }
        return true;
    }

    static std::string twice(const std::string &key) {
        return "the key \"" + printable(key) + "\" is given twice in one object";
    }

    Json root_;
    std::vector<Open> open_;
    std::string key_;  // the key of the member whose value comes next
    std::string fault_;
};

Json parse_text(const std::string &file, const std::string &text) {
    // The parser takes a zero byte for the end of the text and would load
    // whatever follows it; JSON allows none anywhere.
    if (size_t zero = text.find('\0'); zero != std::string::npos)
        fail(file, "not valid JSON (a zero byte at byte " + std::to_string(zero) + ")");
    PatchReader reader;
    if (!Json::sax_parse(text, &reader)) {
        if (reader.fault().empty()) fail(file, "not valid JSON");
        fail(file, reader.fault());
    }
    return std::move(reader.root());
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

// "WHERE: ", or "" for the patch itself.
std::string named(const std::string &where) { return where.empty() ? "" : where + ": "; }

void check_members(const std::string &file, const std::string &where, const Json &object,
                   std::initializer_list<const char *> known) {
    for (const auto &member : object.items()) {
        bool ok = false;
        for (const char *k : known) ok = ok || member.key() == k;
        if (!ok) fail(file, named(where) + "unknown member \"" + member.key() + "\"");
    }
}

const Json &member(const std::string &file, const std::string &where, const Json &object,
                   const char *key) {
    auto found = object.find(key);
    if (found == object.end()) fail(file, named(where) + "missing \"" + key + "\"");
    return *found;
}

// What may stand in the patching_rect of a box of the patch.
void check_box_rect(const std::string &file, const std::string &at,
                    const std::vector<t_atom> &values) {
    std::string fault = box_rect_fault(static_cast<t_atom_long>(values.size()), values.data());
    if (!fault.empty()) fail(file, at + ": " + fault);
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
    if (!plan.c) {
        std::string nearest = nearest_class_name(class_name);
        fail(file, where + ": unknown class \"" + class_name + "\"" +
                       (nearest.empty() ? "" : ": did you mean " + nearest + "?"));
    }
    const Json &attributes = member(file, where, box, "attributes");
    if (!attributes.is_object()) fail(file, where + ": \"attributes\" must be an object");
    if (attributes.size() > max_values) fail(file, where + ": too many attributes");
    for (const auto &entry : attributes.items()) {
        check_text(file, where + ": an attribute name", entry.key());
        std::string at = where + " attribute \"" + entry.key() + "\"";
        t_object *attr = attribute_named(plan.c, entry.key());
        if (!attr) fail(file, at + ": class " + class_name + " has no such attribute");
        std::vector<t_atom> values = values_of(at, entry.value(), attr, file);
        if (entry.key() == "patching_rect") check_box_rect(file, at, values);
        plan.attributes.emplace_back(gensym(entry.key().c_str()), std::move(values));
    }
    return plan;
}

std::vector<BoxPlan> plan_patch(const std::string &file, const Json &root) {
    if (!root.is_object())
        fail(file, std::string("expected a JSON object, found a ") + type_name(root));
    // the patch's own faults are named by the file alone
    check_members(file, "", root, {"format", "version", "boxes"});
    const Json &format = member(file, "", root, "format");
    if (format != format_name)
        fail(file, std::string("not a patch file (\"format\" is not \"") + format_name + "\")");
    const Json &version = member(file, "", root, "version");
    // 1.0 and 1e0 are no version a save writes
    if (!version.is_number_integer() || version != format_version)
        fail(file, "unsupported version " + version.dump() + " (this plexo reads version 1)");
    const Json &boxes = member(file, "", root, "boxes");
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
        std::string text = platform::read_regular_file(path, max_file_bytes, "patch file");
        // a load, as a save, clears what killed saves of the file left
        platform::remove_killed_save_files(path);
        return text;
    } catch (const platform::FileError &e) {
        fail(path, e.what());
    }
}

}  // namespace

std::string box_rect_fault(t_atom_long argc, const t_atom *argv) {
    const auto whole = [](double v) { return std::to_string(static_cast<long long>(v)); };
    const std::string bounds =
        "patching_rect takes X Y WIDTH HEIGHT: four numbers, the position from " +
        whole(-max_box_position) + " to " + whole(max_box_position) +
        ", the width and height from 1 to " + whole(max_box_side);
    if (argc != 4 || !argv) return bounds + " (" + std::to_string(argc) + " given)";
    for (int i = 0; i < 4; ++i) {
        const t_atom &a = argv[i];
        if (a.a_type != ATOM_LONG && a.a_type != ATOM_FLOAT)
            return bounds + " (value " + std::to_string(i) + " is no number)";
        double x = atom_getfloat(&a);
        bool within = i < 2 ? std::fabs(x) <= max_box_position : x >= 1 && x <= max_box_side;
        if (!within) return bounds + " (value " + std::to_string(i) + " is beyond it)";
    }
    return "";
}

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
        platform::replace_file(path, text);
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

t_object *copy_box(t_object *box) {
    t_dictionary *saved = dictionary_new();
    if (!saved) return nullptr;
    t_class *c = box->o_class;
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i) {
        t_object *attr = plexo_class_attr_at(c, i);
        if (!is_saved(attr)) continue;
        t_symbol *name = gensym(plexo_attr_name(attr));
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        t_err status = plexo_attr_get(box, name, &argc, &argv);
        if (status == ERR_NONE) dictionary_appendatoms(saved, name, argc, argv);
        sysmem_freeptr(argv);
        if (status != ERR_NONE) {
            object_free(saved);
            return nullptr;
        }
    }
    t_object *copy = plexo_box_new(c, saved);
    object_free(saved);
    if (!copy) return nullptr;
    int32_t argc = 0;
    t_atom *argv = nullptr;
    if (plexo_box_getvalueof(box, &argc, &argv) == ERR_NONE && argv)
        plexo_box_setvalueof(copy, argc, argv);
    sysmem_freeptr(argv);
    return copy;
}

}  // namespace plexo_app
