// The plug-in allocator's accounting and fault injection, and the bounded
// text functions.
#include "runtime/runtime_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace runtime_test;

using Sysmem = RuntimeTest;

// Exercises the counters and fault switches of the plug-in allocator, then the text functions that
// take a buffer size. The counters run for the whole process, so tests take a baseline first and
// compare differences. Faults are armed just before the requests they should hit and disarmed
// where one could still be pending, so that it does not reach later allocations. The text tests
// fill the buffer with 'x' beforehand, which makes a write past the given size visible.
TEST_F(Sysmem, CountsLiveBlocksBytesAndRequests) {
    t_atom_long blocks = plexo_sysmem_live_blocks();
    t_atom_long bytes = plexo_sysmem_live_bytes();
    t_atom_long requests = plexo_sysmem_requests();
    void *a = sysmem_newptr(10);
    // A request for zero bytes still yields a real block: it adds one to the blocks and nothing to
    // the bytes, hence +2 blocks but +10 bytes below.
    void *b = sysmem_newptr(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks + 2);
    EXPECT_EQ(plexo_sysmem_live_bytes(), bytes + 10);
    EXPECT_EQ(plexo_sysmem_requests(), requests + 2);
    sysmem_freeptr(a);
    sysmem_freeptr(b);
    sysmem_freeptr(nullptr);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
    EXPECT_EQ(plexo_sysmem_live_bytes(), bytes);
}

TEST_F(Sysmem, BlocksAreAlignedForAnyValue) {
    void *block = sysmem_newptr(sizeof(double) * 3);
    // Alignment for max_align_t lets a block hold a value of any ordinary type, whatever size was
    // asked for.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    sysmem_freeptr(block);
}

TEST_F(Sysmem, FaultInjectionRefusesTheNextRequestsOnly) {
    plexo_sysmem_fail_next(2);
    t_atom_long requests = plexo_sysmem_requests();
    EXPECT_EQ(sysmem_newptr(8), nullptr);
    EXPECT_EQ(sysmem_newptr(8), nullptr);
    EXPECT_EQ(plexo_sysmem_requests(), requests + 2) << "refused requests are counted";
    void *third = sysmem_newptr(8);
    EXPECT_NE(third, nullptr);
    sysmem_freeptr(third);
}

// The n-th request from now refused once, or it and every one after it:
// which of five requests get a block, and how many refusals are counted.
TEST_F(Sysmem, FaultInjectionRefusesTheNthRequestOnceOrFromThenOn) {
    struct Case {
        t_atom_long n;
        int from_then_on;
        const char *given;  // of five requests: 1 a block, 0 none
    } cases[] = {
        {1, 0, "01111"}, {3, 0, "11011"}, {3, 1, "11000"}, {1, 1, "00000"},
        {6, 1, "11111"}, {0, 1, "11111"}, {-2, 0, "11111"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.from_then_on ? " from then on" : " once"));
        t_atom_long refused = plexo_sysmem_refusals();
        plexo_sysmem_fail_at(c.n, c.from_then_on);
        std::string given;
        for (int i = 0; i < 5; ++i) {
            void *block = sysmem_newptr(8);
            given += block ? '1' : '0';
            // Refused requests pass null here, which sysmem_freeptr accepts without changing the
            // counts.
            sysmem_freeptr(block);
        }
        // Disarms before the results are checked, since a lasting fault, or one set for the sixth
        // request, would still be pending after the loop.
        plexo_sysmem_fail_at(0, 0);
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(plexo_sysmem_refusals() - refused,
                  static_cast<t_atom_long>(std::count(given.begin(), given.end(), '0')));
    }
    void *after = sysmem_newptr(8);
    EXPECT_NE(after, nullptr) << "a fault set to 0 refuses nothing";
    sysmem_freeptr(after);
}

TEST_F(Sysmem, ANegativeSizeGivesNoBlock) {
    t_atom_long blocks = plexo_sysmem_live_blocks();
    EXPECT_EQ(sysmem_newptr(-1), nullptr);
    // The most negative size has no positive counterpart in 64 bits, so negating it would
    // overflow; it must be refused like -1.
    EXPECT_EQ(sysmem_newptr(INT64_MIN), nullptr);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
}

TEST_F(Sysmem, ObjectAllocIsCountedAndRefusable) {
    t_class *c = class_new("sysmem_probe", nullptr, nullptr, 48, nullptr, 0);
    ASSERT_NE(c, nullptr);
    // Armed after class_new, so that the refusal falls on object_alloc.
    plexo_sysmem_fail_next(1);
    EXPECT_EQ(object_alloc(c), nullptr);
    t_atom_long bytes = plexo_sysmem_live_bytes();
    auto *x = static_cast<unsigned char *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(plexo_sysmem_live_bytes(), bytes + 48);
    EXPECT_EQ(reinterpret_cast<t_object *>(x)->o_class, c);
    // The bytes after the object header must be zero, as constructors such as keeper_new count on
    // fields they do not set.
    for (std::size_t i = sizeof(t_object); i < 48; ++i) ASSERT_EQ(x[i], 0) << "byte " << i;
    object_free(x);
}

TEST_F(Sysmem, InternalObjectsStayOutOfTheAccounts) {
    t_atom_long requests = plexo_sysmem_requests();
    plexo_sysmem_fail_next(1);
    t_linklist *list = linklist_new();
    ASSERT_NE(list, nullptr) << "host objects ignore fault injection";
    object_free(list);
    EXPECT_EQ(plexo_sysmem_requests(), requests);
    // The list did not use up the armed fault, so it is still pending and has to be cleared by
    // hand.
    plexo_sysmem_fail_next(0);
}

TEST_F(Sysmem, CopyptrHandlesOverlap) {
    char text[] = "abcdef";
    // The source comes first, so "abcd" moves two places to the right over itself. A plain forward
    // byte copy would read bytes it had already overwritten and give "ababab".
    sysmem_copyptr(text, text + 2, 4);
    EXPECT_STREQ(text, "ababcd");
}

TEST(BoundedText, StrncpyZeroTruncatesAndTerminates) {
    struct Case {
        const char *source;
        t_atom_long size;
        const char *expected;
    };
    // The size includes the terminator: the 18 characters of "Velocity Value Out" just fit in 19,
    // and a size of 9 keeps eight. A null source counts as empty text.
    const Case cases[] = {{"Velocity Value Out", 19, "Velocity Value Out"},
                          {"Velocity Value Out", 9, "Velocity"},
                          {"abc", 1, ""},
                          {"", 4, ""},
                          {nullptr, 4, ""}};
    for (const Case &c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        strncpy_zero(buffer, c.source, c.size);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], 'x') << "wrote beyond the size";
    }
    char untouched[2] = {'x', 'y'};
    // With size 0 there is no room even for the terminator, so nothing is written.
    strncpy_zero(untouched, "abc", 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(BoundedText, SnprintfZeroTruncatesAndTerminates) {
    struct Case {
        std::size_t size;
        const char *expected;
        int written;
    };
    // The result is the number of characters stored, not the full length that the standard
    // snprintf reports: the 11 characters of "note 61 C#4" cut to size 8 return 7. Size 12 is the
    // smallest that holds the whole text with its terminator.
    const Case cases[] = {{32, "note 61 C#4", 11}, {12, "note 61 C#4", 11}, {8, "note 61", 7},
                          {1, "", 0}};
    for (const Case &c : cases) {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(snprintf_zero(buffer, c.size, "note %d %s", 61, "C#4"), c.written);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], 'x') << "wrote beyond the size";
    }
    char untouched = 'x';
    EXPECT_EQ(snprintf_zero(&untouched, 0, "abc"), 0);
    EXPECT_EQ(untouched, 'x');
}
