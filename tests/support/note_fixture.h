// note_fixture.h: one pitchstaff box per test with its instance record at
// hand, for tests that call the note model on a real box and read what
// reached the host in the transcript of box_fixture.h.
#pragma once

#include "support/box_fixture.h"

namespace note_fixture {

class note_box_test : public box_test::box_fixture {
protected:
    void SetUp() override
    {
        box_fixture::SetUp();
        if (HasFatalFailure())
            return;
        box = make_box();
        ASSERT_NE(box, nullptr);
        x = instance(box);
        clear_lines();
    }

    t_object *box = nullptr;
    pitchstaff_instance *x = nullptr;
};

}  // namespace note_fixture
