// note_fixture.h: the note model on its own, with no module and no box: a
// chord list as a box keeps one, and a bare object of a class named "notes"
// in whose name the model reports, with the transcript of host_fixture.h.
#pragma once

#include "note/note.h"
#include "support/host_fixture.h"

namespace note_fixture {

class note_test : public box_test::host_fixture {
protected:
    void SetUp() override
    {
        host_fixture::SetUp();
        reporter = static_cast<t_object *>(object_alloc(reporter_class()));
        ASSERT_NE(reporter, nullptr);
        chord = linklist_new();
        ASSERT_NE(chord, nullptr);
        linklist_flags(chord, LINKLIST_FLAG_BLOCKS);
    }

    void TearDown() override
    {
        object_free(chord);
        object_free(reporter);
        host_fixture::TearDown();
    }

    static t_class *reporter_class()
    {
        static t_class *c = [] {
            t_class *made = class_new("notes", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        return c;
    }

    t_object *reporter = nullptr;
    t_linklist *chord = nullptr;
};

}  // namespace note_fixture
