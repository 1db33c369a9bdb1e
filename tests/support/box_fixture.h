/*
 * box_fixture.h: a GoogleTest fixture for tests that make pitchstaff boxes
 * through the stand-in host.
 *
 * Once per process it registers the module statically (resources from
 * $PLEXO_SOURCE_DIR/resources). Each test records the transcript of
 * host_fixture.h. Boxes made by the fixture are freed at teardown, before
 * the allocator's live blocks are checked.
 */
#ifndef PITCHSTAFF_TESTS_BOX_FIXTURE_H
#define PITCHSTAFF_TESTS_BOX_FIXTURE_H

#include "object/pitchstaff.h"
#include "support/host_fixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace box_test {

/* Transcript lines of a box: a notification, a redraw, an outlet's integer. */
inline const std::string N = "notify modified";
inline const std::string R = "redraw";

inline std::string out(int outlet, long long value)
{
    return "out " + std::to_string(outlet) + " " + std::to_string(value);
}

class box_fixture : public host_fixture {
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
        host_fixture::SetUp();
    }

    void TearDown() override
    {
        for (t_object *box : boxes_)
            plexo_box_free(box);
        boxes_.clear();
        host_fixture::TearDown();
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

private:
    std::vector<t_object *> boxes_;
};

}  // namespace box_test

#endif
