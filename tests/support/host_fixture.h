/*
 * host_fixture.h: a GoogleTest fixture for tests that call into the stand-in
 * host, with or without the module, and atom helpers for them.
 *
 * Each test gets an observer that records what reaches the host as
 * transcript lines:
 *   "out 1 64"                 an outlet_int (outlet index, value)
 *   "notify modified"          an object_notify
 *   "redraw"                   a jbox_redraw
 *   "error pitchstaff: TEXT"   a console error ("post ..." for other lines;
 *                              no "CLASS: " for lines of no object)
 * At teardown the host allocator's live blocks must be back where they were
 * when the test began.
 */
#ifndef PITCHSTAFF_TESTS_HOST_FIXTURE_H
#define PITCHSTAFF_TESTS_HOST_FIXTURE_H

#include <gtest/gtest.h>

#include "plexo/runtime/plexo_host.h"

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

/* One token, read as a script reads it (plexo_word_read): "60" an integer,
 * "1.5" or "1e3" a float, "+60", "0x10", "nan" and "foo" symbols (build odd
 * floats with float_atom). An integer outside 64 bits is a fault of the test. */
inline t_atom parse_atom(const std::string &token)
{
    t_atom_long n = 0;
    double f = 0;
    switch (plexo_word_read(token.c_str(), &n, &f)) {
    case PLEXO_WORD_INTEGER: return long_atom(n);
    case PLEXO_WORD_FLOAT: return float_atom(f);
    case PLEXO_WORD_TOO_LARGE: ADD_FAILURE() << "integer outside 64 bits: " << token; break;
    default: break;
    }
    return sym_atom(token.c_str());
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

class host_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        plexo_observer o{};
        o.context = this;
        o.outlet_int = [](void *c, t_object *, t_atom_long outlet, t_atom_long value) {
            static_cast<host_fixture *>(c)->record("out " + std::to_string(outlet) + " " +
                                                   std::to_string(value));
        };
        o.notify = [](void *c, t_object *, t_symbol *what) {
            static_cast<host_fixture *>(c)->record(std::string("notify ") +
                                                   (what ? what->s_name : "<null>"));
        };
        o.redraw = [](void *c, t_object *) { static_cast<host_fixture *>(c)->record("redraw"); };
        o.console = [](void *c, const char *class_name, const char *text, int is_error) {
            std::string line = is_error ? "error " : "post ";
            if (class_name)
                line += std::string(class_name) + ": ";
            static_cast<host_fixture *>(c)->record(line + text);
        };
        plexo_set_observer(&o);
        live_blocks_at_start_ = plexo_sysmem_live_blocks();
    }

    void TearDown() override
    {
        plexo_sysmem_fail_next(0);
        plexo_set_observer(nullptr);
        EXPECT_EQ(plexo_sysmem_live_blocks(), live_blocks_at_start_) << "blocks leaked";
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
    lines_t lines_;
    t_atom_long live_blocks_at_start_ = 0;
};

}  // namespace box_test

#endif
