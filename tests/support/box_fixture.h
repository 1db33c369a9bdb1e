/*
 * box_fixture.h: a GoogleTest fixture for tests that make pitchstaff boxes
 * through the stand-in host.
 *
 * Once per process it registers the module statically (resources from
 * $PLEXO_SOURCE_DIR/resources). Each test gets an observer that records what
 * the boxes do as transcript lines:
 *   "out 1 64"                 an outlet_int (outlet index, value)
 *   "notify modified"          an object_notify
 *   "redraw"                   a jbox_redraw
 *   "error pitchstaff: TEXT"   a console error ("post ..." for other lines;
 *                              no "CLASS: " for lines of no object)
 * Boxes made by the fixture are freed at teardown, and the host allocator's
 * live blocks must then be back where they were when the test began.
 */
#ifndef PITCHSTAFF_TESTS_BOX_FIXTURE_H
#define PITCHSTAFF_TESTS_BOX_FIXTURE_H

#include <gtest/gtest.h>

#include "object/pitchstaff.h"
#include "plexo/runtime/plexo_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace box_test {

inline t_atom long_atom(t_atom_long v)
{
    t_atom a{};
    atom_setlong(&a, v);
    return a;
}

inline t_atom float_atom(double v)
{
    t_atom a{};
    atom_setfloat(&a, v);
    return a;
}

inline t_atom sym_atom(const char *text)
{
    t_atom a{};
    atom_setsym(&a, gensym(text));
    return a;
}

/* One token: an integer if it reads whole as one, a float if it starts like
 * a number and reads whole as one, otherwise a symbol ("nan", "inf" and
 * "foo" are symbols; build odd floats with float_atom). */
inline t_atom parse_atom(const std::string &token)
{
    const char *text = token.c_str();
    char *end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    if (end != text && *end == '\0' && errno == 0)
        return long_atom(n);
    const std::size_t first = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const char c = text[first];
    const bool numeric = (c >= '0' && c <= '9') || (c == '.' && text[first + 1] >= '0' &&
                                                    text[first + 1] <= '9');
    if (numeric) {
        const double f = std::strtod(text, &end);
        if (end != text && *end == '\0')
            return float_atom(f);
    }
    return sym_atom(text);
}

/* "60 100 C#4 1.5" -> an integer, an integer, a symbol, a float. */
inline std::vector<t_atom> atoms(const std::string &text)
{
    std::vector<t_atom> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        out.push_back(parse_atom(token));
    return out;
}

/* An atom as a transcript shows it: 60, 1.5, C#4, <obj>. */
inline std::string atom_text(const t_atom &a)
{
    switch (a.a_type) {
    case ATOM_LONG: return std::to_string(a.a_w.w_long);
    case ATOM_FLOAT: {
        std::ostringstream s;
        s << a.a_w.w_float;
        return s.str();
    }
    case ATOM_SYM: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "<null>";
    case ATOM_OBJ: return "<obj>";
    default: return "<nothing>";
    }
}

inline std::string atoms_text(t_atom_long argc, const t_atom *argv)
{
    std::string out;
    for (t_atom_long i = 0; i < argc; ++i) {
        if (i)
            out += ' ';
        out += atom_text(argv[i]);
    }
    return out;
}

/* Splits "a\nb" style expectations written as one string per line. */
using lines_t = std::vector<std::string>;

class box_fixture : public ::testing::Test {
protected:
    static void register_module_once()
    {
        static const t_err status = [] {
            const char *source = std::getenv("PLEXO_SOURCE_DIR");
            const std::string dir = std::string(source ? source : ".") + "/resources";
            return plexo_module_register_static("pitchstaff", dir.c_str(), ext_main);
        }();
        ASSERT_EQ(status, 0) << "module registration failed";
    }

    void SetUp() override
    {
        register_module_once();
        plexo_observer o{};
        o.context = this;
        o.outlet_int = [](void *c, t_object *, t_atom_long outlet, t_atom_long value) {
            static_cast<box_fixture *>(c)->record("out " + std::to_string(outlet) + " " +
                                                  std::to_string(value));
        };
        o.notify = [](void *c, t_object *, t_symbol *what) {
            static_cast<box_fixture *>(c)->record(std::string("notify ") +
                                                  (what ? what->s_name : "<null>"));
        };
        o.redraw = [](void *c, t_object *) { static_cast<box_fixture *>(c)->record("redraw"); };
        o.console = [](void *c, const char *class_name, const char *text, int is_error) {
            std::string line = is_error ? "error " : "post ";
            if (class_name)
                line += std::string(class_name) + ": ";
            static_cast<box_fixture *>(c)->record(line + text);
        };
        plexo_set_observer(&o);
        live_blocks_at_start_ = plexo_sysmem_live_blocks();
    }

    void TearDown() override
    {
        for (t_object *box : boxes_)
            plexo_box_free(box);
        boxes_.clear();
        plexo_sysmem_fail_next(0);
        plexo_set_observer(nullptr);
        EXPECT_EQ(plexo_sysmem_live_blocks(), live_blocks_at_start_) << "blocks leaked";
    }

    static t_class *box_class() { return plexo_class_find("pitchstaff"); }

    /* A saved dictionary from (key, atoms text) entries; the caller frees it
     * with object_free. */
    static t_dictionary *dictionary(
        const std::vector<std::pair<std::string, std::string>> &entries)
    {
        t_dictionary *d = dictionary_new();
        for (const auto &[key, value] : entries) {
            const std::vector<t_atom> v = atoms(value);
            dictionary_appendatoms(d, gensym(key.c_str()), static_cast<t_atom_long>(v.size()),
                                   v.data());
        }
        return d;
    }

    /* A box as loaded with these saved entries; freed at teardown. Null when
     * the host or the constructor refused. */
    t_object *make_box(const std::vector<std::pair<std::string, std::string>> &saved = {})
    {
        t_dictionary *d = dictionary(saved);
        t_object *box = plexo_box_new(box_class(), d);
        object_free(d);
        return adopt(box);
    }

    /* Takes a box made elsewhere (plexo_box_new_legacy, say) into the
     * fixture's care. */
    t_object *adopt(t_object *box)
    {
        if (box)
            boxes_.push_back(box);
        return box;
    }

    void free_box(t_object *box)
    {
        boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), box), boxes_.end());
        plexo_box_free(box);
    }

    static pitchstaff_instance *instance(t_object *box)
    {
        return reinterpret_cast<pitchstaff_instance *>(box);
    }

    /* Sends a message as a message box would: "60" is an int, "1.5" a float,
     * "60 100" a list, "C#4 100 7" the selector C#4 with two atoms. */
    t_err send(t_object *box, const std::string &message, t_atom_long inlet = 0)
    {
        std::vector<t_atom> v = atoms(message);
        if (v.empty())
            return send(box, "bang", std::vector<t_atom>{}, inlet);
        if (v[0].a_type == ATOM_SYM) {
            const std::string selector = v[0].a_w.w_sym->s_name;
            v.erase(v.begin());
            return send(box, selector, v, inlet);
        }
        if (v.size() == 1)
            return send(box, v[0].a_type == ATOM_LONG ? "int" : "float", v, inlet);
        return send(box, "list", v, inlet);
    }

    t_err send(t_object *box, const std::string &selector, std::vector<t_atom> args,
               t_atom_long inlet = 0)
    {
        return plexo_send(box, inlet, gensym(selector.c_str()),
                          static_cast<int16_t>(args.size()), args.data());
    }

    /* The transcript so far. */
    const lines_t &lines() const { return lines_; }
    void clear_lines() { lines_.clear(); }
    /* The transcript so far, cleared. */
    lines_t take_lines()
    {
        lines_t out;
        out.swap(lines_);
        return out;
    }

    void record(std::string line) { lines_.push_back(std::move(line)); }

private:
    std::vector<t_object *> boxes_;
    lines_t lines_;
    t_atom_long live_blocks_at_start_ = 0;
};

}  // namespace box_test

#endif
