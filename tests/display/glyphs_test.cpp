// The glyphs: reading their texts from the module's resources, writing the
// foreground colour into their fill, rebuilding them only when that colour
// changes, and the failures on the way (no resource, no memory, no marker,
// a text that is no document).
#include "display_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

using namespace box_test;

namespace {

using glyphs_test = display_fixture;

std::vector<t_atom> colour_atoms(double r, double g, double b, double a)
{
    return {float_atom(r), float_atom(g), float_atom(b), float_atom(a)};
}

void set_fgcolor(t_object *box, double r, double g, double b, double a)
{
    std::vector<t_atom> v = colour_atoms(r, g, b, a);
    ASSERT_EQ(plexo_attr_set(box, gensym("fgcolor"), 4, v.data()), 0);
}

struct fill_case {
    const char *title;
    double r, g, b;
    const char *fill;
};

TEST_F(glyphs_test, the_fill_is_written_from_the_truncated_components)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const fill_case cases[] = {
        {"black", 0, 0, 0, "000000"},
        {"0.05 0.5 1", 0.05, 0.5, 1, "0c7fff"},
        {"1 0.5 0: a blank is written as 0", 1, 0.5, 0, "ff7f00"},
        {"just below one step", 0.0039, 0.0039, 0.0039, "000000"},
        {"above 255: three digits, only six characters kept", 2, 0, 0, "1fe000"},
        {"negative: eight digits", -0.5, 0, 0, "ffffff"},
        {"negative green", 0, -1, 0, "00ffff"},
        {"not a number counts as 0", nan, 0.5, nan, "007f00"},
        {"huge saturates to the largest integer", 1e300, 0, 0, "7fffff"},
    };
    for (const fill_case &c : cases) {
        SCOPED_TRACE(c.title);
        t_object *box = make_box();
        set_fgcolor(box, c.r, c.g, c.b, 1);
        send(box, "61");   // head and sharp
        ASSERT_EQ(paint(box), 0);
        const std::vector<drawn_glyph> drawn = glyphs();
        ASSERT_EQ(drawn.size(), 4u);
        for (const drawn_glyph &g : drawn)
            EXPECT_EQ(g.fill, c.fill) << g.id;
    }
}

/* The glyphs a box without labels builds: the labels' characters are
 * built only for a paint that shows them. */
constexpr t_atom_long unlabelled = GLYPH_LABEL_FIRST;
constexpr t_atom_long label_characters = t_atom_long{GLYPH_COUNT} - unlabelled;

TEST_F(glyphs_test, the_labels_characters_are_built_once_labels_are_shown)
{
    t_object *box = make_box();
    const t_atom_long start = plexo_svg_documents_created();
    ASSERT_EQ(paint(box), 0);
    send(box, "labels 2");
    ASSERT_EQ(paint(box), 0);
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, unlabelled + label_characters);
    send(box, "labels 0");
    set_fgcolor(box, 1, 0, 0, 1);
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, 2 * unlabelled + label_characters)
        << "hidden labels are not rebuilt";
    send(box, "labels 1");
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, 2 * unlabelled + 2 * label_characters);
    EXPECT_EQ(glyphs(glyph_table[GLYPH_LABEL_A + 2].id).at(0).fill, "ff0000") << "C, in red";
}

TEST_F(glyphs_test, the_glyphs_are_rebuilt_only_when_the_foreground_colour_changes)
{
    t_object *box = make_box();
    const t_atom_long start = plexo_svg_documents_created();
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, unlabelled) << "the first paint builds all but the labels' characters";
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, unlabelled) << "the same colour builds nothing";

    set_fgcolor(box, 0, 0, 0, 1);   // set again to the same value
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, unlabelled);

    set_fgcolor(box, 0, 0, 0, 0.5);   // alpha only
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, 2 * unlabelled);
    EXPECT_EQ(glyphs(notehead_id).at(0).fill, "000000") << "the fill stays";

    set_fgcolor(box, 1, 0, 0, 0.5);
    ASSERT_EQ(paint(box), 0);
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, 3 * unlabelled);
    EXPECT_EQ(glyphs(notehead_id).at(0).fill, "ff0000");
}

/* A new box has built nothing: its first paint builds what it shows in
 * whatever colour it has, transparent black (all zeros) too. */
struct first_build_case {
    const char *title;
    saved_entries saved;
    const char *message;
    const char *id;
    const char *fill;
};

TEST_F(glyphs_test, the_first_paint_builds_every_part_whatever_its_colour)
{
    const first_build_case cases[] = {
        {"clefs and head in transparent black", {{"fgcolor", "0 0 0 0"}}, "61", treble_clef_id,
         "000000"},
        {"the head too", {{"fgcolor", "0 0 0 0"}}, "61", notehead_id, "000000"},
        {"labels in transparent black", {{"fgcolor", "0 0 0 0"}, {"labels", "1"}}, "61",
         glyph_table[GLYPH_LABEL_A + 2].id, "000000"},
        {"a head marked in transparent black beside red",
         {{"fgcolor", "1 0 0 1"}, {"hicolor", "0 0 0 0"}},
         "highlight 61",
         notehead_id,
         "000000"},
        {"a label marked in transparent black beside red",
         {{"fgcolor", "1 0 0 1"}, {"hicolor", "0 0 0 0"}, {"labels", "1"}},
         "highlight 61",
         glyph_table[GLYPH_LABEL_SHARP].id,
         "000000"},
    };
    for (const first_build_case &c : cases) {
        SCOPED_TRACE(c.title);
        clear_lines();
        t_object *box = make_box(c.saved);
        send(box, "set 61");
        send(box, c.message);
        ASSERT_EQ(paint(box), 0);
        EXPECT_EQ(errors(), lines_t{});
        const std::vector<drawn_glyph> drawn = glyphs(c.id);
        EXPECT_EQ(drawn.size(), 1u);
        if (!drawn.empty()) {
            EXPECT_EQ(drawn[0].fill, c.fill);
        }
    }
}

TEST_F(glyphs_test, a_colour_that_is_no_number_never_equals_the_last_one)
{
    // The exact comparison treats not-a-number as unequal to itself, so
    // such a colour rebuilds the glyphs at every paint.
    t_object *box = make_box();
    set_fgcolor(box, 0, 0, 0, std::numeric_limits<double>::quiet_NaN());
    const t_atom_long start = plexo_svg_documents_created();
    ASSERT_EQ(paint(box), 0);
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(plexo_svg_documents_created() - start, 2 * unlabelled);
}

/* What the host's own colour getters ask of its allocator for one paint's
 * two reads; the paint itself must ask nothing more. */
t_atom_long colour_read_requests(t_object *box)
{
    t_symbol **symbols = common_symbols_gettable();
    t_jrgba colour{};
    const t_atom_long before = plexo_sysmem_requests();
    object_attr_getjrgba(box, symbols[COMMON_SYM_BGCOLOR], &colour);
    object_attr_getjrgba(box, symbols[COMMON_SYM_FGCOLOR], &colour);
    return plexo_sysmem_requests() - before;
}

TEST_F(glyphs_test, a_second_paint_asks_the_host_allocator_for_nothing)
{
    const saved_entries variants[] = {
        {},
        {{"mode", "1"}},
        {{"staffs", "0"}, {"clefs", "0"}},
    };
    for (const saved_entries &saved : variants) {
        SCOPED_TRACE(saved.size());
        t_object *box = make_box(saved);
        send(box, "61");
        send(box, "-63");
        send(box, "96");
        ASSERT_EQ(paint(box), 0);
        const t_atom_long host_reads = colour_read_requests(box);
        const t_atom_long before = plexo_sysmem_requests();
        ASSERT_EQ(paint(box), 0);
        EXPECT_EQ(plexo_sysmem_requests() - before, host_reads);
    }
}

TEST_F(glyphs_test, glyphs_left_unbuilt_for_want_of_memory_are_built_at_the_next_paint)
{
    // Refused requests must not leave the box without its clef (reporting
    // a missing resource) or its notes until the colour happens to change.
    const t_jrgba black = {0, 0, 0, 1};
    const std::pair<t_atom_long, std::size_t> cases[] = {
        {1, GLYPH_LABEL_FIRST - 1},   // the treble clef's copy: the rest is built
        {GLYPH_LABEL_FIRST, 0},       // every copy
    };
    for (const auto &[refused, built] : cases) {
        SCOPED_TRACE(refused);
        t_object *box = make_box();
        send(box, "-61");
        pitchstaff_instance *x = instance(box);
        plexo_sysmem_fail_next(refused);
        glyph_refresh(&x->glyphs, &black, pitchstaff_globals.glyph_texts);
        plexo_sysmem_fail_next(0);
        std::size_t present = 0;
        for (t_jsvg *glyph : x->glyphs.documents)
            present += glyph != nullptr;
        EXPECT_EQ(present, built);
        EXPECT_EQ(x->glyphs.documents[GLYPH_TREBLE_CLEF], nullptr);

        clear_lines();
        ASSERT_EQ(paint(box), 0);
        EXPECT_TRUE(errors().empty());
        ASSERT_EQ(glyphs().size(), 4u) << "both clefs, the head and the flat";
        EXPECT_EQ(glyphs(flat_id).at(0).fill, "000000");
        const t_atom_long documents = plexo_svg_documents_created();
        ASSERT_EQ(paint(box), 0);
        EXPECT_EQ(plexo_svg_documents_created(), documents) << "once built, left alone";
    }
}

TEST_F(glyphs_test, a_colour_getter_without_memory_leaves_the_stored_colours)
{
    // The host's own getter needs no memory: a paint while the allocator
    // refuses draws the colours the box holds. (A getter that does need
    // memory, and fails, is the next test's.)
    t_object *box = make_box({{"fgcolor", "1 0 0 1"}, {"bgcolor", "0 0 1 1"}});
    ASSERT_EQ(paint(box), 0);
    for (int failures = 1; failures <= 2; ++failures) {
        SCOPED_TRACE(failures);
        plexo_sysmem_fail_next(failures);
        ASSERT_EQ(paint(box), 0);
        plexo_sysmem_fail_next(0);
        const std::vector<plexo_draw_op> fills = ops_of(PLEXO_OP_FILL);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(std::vector<double>(fills[0].v + 4, fills[0].v + 8),
                  (std::vector<double>{0, 0, 1, 1}));
        EXPECT_EQ(glyphs(notehead_id).at(0).fill, "ff0000");
    }
}

/* A colour getter of the class's own, such as a host may install: like
 * every such getter it allocates its answer; it always gives green. */
t_err green_getter(void *, t_object *, t_atom_long *argc, t_atom **argv)
{
    t_atom *values = static_cast<t_atom *>(sysmem_newptr(4 * sizeof(t_atom)));
    if (!values)
        return ERR_OUT_OF_MEM;
    const double green[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i)
        atom_setfloat(values + i, green[i]);
    *argc = 4;
    *argv = values;
    return ERR_NONE;
}

/* The getter installed on one of the class's attributes for the life of the
 * object; the host's own one is put back afterwards. */
class installed_getter {
public:
    explicit installed_getter(const char *name)
        : attr_(class_attr_get(plexo_class_find("pitchstaff"), gensym(name)))
    {
        object_method_imp(attr_, gensym("setmethod"), gensym("get"),
                          reinterpret_cast<void *>(green_getter));
    }
    ~installed_getter() { object_method_imp(attr_, gensym("setmethod"), gensym("get"), nullptr); }
    installed_getter(const installed_getter &) = delete;
    installed_getter &operator=(const installed_getter &) = delete;

private:
    t_object *attr_;
};

TEST_F(glyphs_test, colours_are_read_through_the_getter_and_stored_ones_stand_in_when_it_fails)
{
    const std::vector<double> green = {0, 1, 0, 1};
    const std::vector<double> blue = {0, 0, 1, 1};   // the stored background
    const std::vector<double> red = {1, 0, 0, 1};    // the stored foreground
    const char *attributes[] = {"bgcolor", "fgcolor"};
    for (const char *attribute : attributes) {
        SCOPED_TRACE(attribute);
        const bool background = std::string(attribute) == "bgcolor";
        installed_getter getter(attribute);
        for (bool refused : {false, true}) {
            SCOPED_TRACE(refused ? "memory refused" : "memory given");
            t_object *box = make_box({{"fgcolor", "1 0 0 1"}, {"bgcolor", "0 0 1 1"}});
            plexo_sysmem_fail_next(refused ? 1 : 0);
            ASSERT_EQ(paint(box), 0);
            plexo_sysmem_fail_next(0);
            const std::vector<double> &read = refused ? (background ? blue : red) : green;
            const std::vector<plexo_draw_op> fills = ops_of(PLEXO_OP_FILL);
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(std::vector<double>(fills[0].v + 4, fills[0].v + 8),
                      background ? read : blue);
            const std::vector<plexo_draw_op> colours = ops_of(PLEXO_OP_COLOR);
            ASSERT_EQ(colours.size(), 1u);
            EXPECT_EQ(std::vector<double>(colours[0].v, colours[0].v + 4),
                      background ? red : read);
            const char *fill = background || refused ? "ff0000" : "00ff00";
            EXPECT_EQ(glyphs(notehead_id).at(0).fill, fill);
        }
    }
}

/* A small document of our own whose fill is not the marker. */
constexpr const char *unmarked_text =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"unmarked\" width=\"10px\" height=\"10px\" "
    "viewBox=\"0 0 10 10\"><path style=\"fill:#123456\" d=\"M 0 0 L 10 0 L 10 10 Z\"/></svg>";

/* One with two paths in the marker's fill. */
const std::string marked_document =
    std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"marked\" width=\"10px\" "
                "height=\"10px\" viewBox=\"0 0 10 10\"><path style=\"") +
    glyph_colour_marker + "\" d=\"M 0 0 L 10 0 L 10 10 Z\"/><path style=\"" + glyph_colour_marker +
    "\" d=\"M 0 0 L 1 1 Z\"/></svg>";
const char *const marked_text = marked_document.c_str();

TEST_F(glyphs_test, documents_of_our_own_are_recoloured_only_at_the_marker)
{
    const std::pair<const char *, const char *> cases[] = {
        {unmarked_text, "123456"},   // drawn in its stored colour
        {marked_text, "ff0000"},     // the first marker (the recorder reads the first fill)
    };
    for (const auto &[text, fill] : cases) {
        SCOPED_TRACE(fill);
        t_object *box = make_box({{"fgcolor", "1 0 0 1"}});
        ASSERT_EQ(paint(box), 0);
        glyph_recolor(&instance(box)->glyphs, GLYPH_NOTEHEAD, text);
        ASSERT_EQ(paint(box), 0);
        const std::vector<drawn_glyph> heads = glyphs();
        ASSERT_EQ(heads.size(), 3u);
        EXPECT_EQ(heads[2].fill, fill);
    }
}

TEST_F(glyphs_test, recolouring_failures_leave_the_slot_as_the_cases_say)
{
    t_object *box = make_box();
    pitchstaff_instance *x = instance(box);
    ASSERT_EQ(paint(box), 0);
    t_jsvg *built = x->glyphs.documents[GLYPH_NOTEHEAD];
    ASSERT_NE(built, nullptr);

    // no memory for the working copy: nothing is built, the slot keeps its glyph
    const t_atom_long documents = plexo_svg_documents_created();
    plexo_sysmem_fail_next(1);
    glyph_recolor(&x->glyphs, GLYPH_NOTEHEAD, pitchstaff_globals.glyph_texts[GLYPH_NOTEHEAD]);
    plexo_sysmem_fail_next(0);
    EXPECT_EQ(x->glyphs.documents[GLYPH_NOTEHEAD], built);
    EXPECT_EQ(plexo_svg_documents_created(), documents);

    // no text: the slot is left alone
    glyph_recolor(&x->glyphs, GLYPH_NOTEHEAD, nullptr);
    EXPECT_EQ(x->glyphs.documents[GLYPH_NOTEHEAD], built);

    // a slot outside the six is ignored
    glyph_recolor(&x->glyphs, GLYPH_COUNT, marked_text);
    glyph_recolor(&x->glyphs, -1, marked_text);

    // a text that is no document: the old glyph goes, the slot is empty
    glyph_recolor(&x->glyphs, GLYPH_NOTEHEAD, "no document at all");
    EXPECT_EQ(x->glyphs.documents[GLYPH_NOTEHEAD], nullptr);
    clear_lines();
    ASSERT_EQ(paint(box), 0);
    EXPECT_TRUE(glyphs(notehead_id).empty());
    EXPECT_TRUE(errors().empty()) << "a missing head is left out silently";
    EXPECT_EQ(line_ys(anchor_ledger_left * default_unit), std::vector<double>{99});
}

/* ---- reading the resources ---- */

std::string source_file(const std::string &relative)
{
    const char *root = std::getenv("PLEXO_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/* A second module with a resource folder of our own, for cases the real
 * resources cannot show (an empty resource). */
void *scratch_module = nullptr;
void scratch_entry(void *module) { scratch_module = module; }

std::string scratch_resources()
{
    const char *build = std::getenv("PLEXO_BUILD_DIR");
    const std::string dir = std::string(build ? build : ".") + "/display_glyphs_test_resources";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    EXPECT_FALSE(error) << dir;
    std::ofstream(dir + "/empty.svg").close();
    std::ofstream(dir + "/tiny.svg", std::ios::binary) << "<svg/>";
    return dir;
}

TEST_F(glyphs_test, a_resource_is_read_as_its_bytes_with_a_terminator)
{
    for (int slot = 0; slot < GLYPH_COUNT; ++slot) {
        const char *name = glyph_table[static_cast<std::size_t>(slot)].id;
        SCOPED_TRACE(name);
        const std::string expected = source_file(std::string("resources/") + name + ".svg");
        ASSERT_FALSE(expected.empty());
        char *text = glyph_load_resource(pitchstaff_globals.module, name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), expected);
        sysmem_freeptr(text);
        ASSERT_NE(pitchstaff_globals.glyph_texts[slot], nullptr) << "read at load";
        EXPECT_EQ(std::string(pitchstaff_globals.glyph_texts[slot]), expected);
    }
}

TEST_F(glyphs_test, an_absent_or_empty_resource_or_no_memory_gives_no_text)
{
    EXPECT_EQ(glyph_load_resource(pitchstaff_globals.module, "pitchstaff-nothing"), nullptr);

    plexo_sysmem_fail_next(1);
    EXPECT_EQ(glyph_load_resource(pitchstaff_globals.module, "pitchstaff-flat"), nullptr);
    plexo_sysmem_fail_next(0);

    ASSERT_EQ(plexo_module_register_static("glyphs-scratch", scratch_resources().c_str(),
                                           scratch_entry),
              0);
    ASSERT_NE(scratch_module, nullptr);
    EXPECT_EQ(glyph_load_resource(scratch_module, "empty"), nullptr);
    char *tiny = glyph_load_resource(scratch_module, "TINY");
    ASSERT_NE(tiny, nullptr);
    EXPECT_STREQ(tiny, "<svg/>");
    sysmem_freeptr(tiny);
}

}  // namespace
