/*
 * display_test_support.h: what the display's tests share beyond the box
 * fixture: painting a box on a recording view and reading back what it drew
 * (fills, line segments, glyphs), and boxes of a given size.
 */
#ifndef PITCHSTAFF_TESTS_DISPLAY_SUPPORT_H
#define PITCHSTAFF_TESTS_DISPLAY_SUPPORT_H

#include "display/display.h"
#include "display/glyph_metrics.h"
#include "support/box_fixture.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace box_test {

constexpr const char *treble_clef_id = glyph_table[GLYPH_TREBLE_CLEF].id;
constexpr const char *bass_clef_id = glyph_table[GLYPH_BASS_CLEF].id;
constexpr const char *notehead_id = glyph_table[GLYPH_NOTEHEAD].id;
constexpr const char *sharp_id = glyph_table[GLYPH_SHARP].id;
constexpr const char *flat_id = glyph_table[GLYPH_FLAT].id;

/* The glyph unit of the default 198-high box (staff space 6). */
constexpr double default_unit = glyph_unit_for_space(6);

/* The y of a glyph's top-left corner when its reference line lies at y. */
constexpr double glyph_top(int slot, double y, double unit = default_unit)
{
    return y - glyph_table[slot].line_y * unit;
}

/* A drawn glyph: where its top-left corner went, its scale and its fill. */
struct drawn_glyph {
    std::string id;
    double x, y, scale;
    std::string fill;
};

/* A drawn straight segment. */
struct drawn_line {
    double x1, y1, x2, y2;
};

using saved_entries = std::vector<std::pair<std::string, std::string>>;

class display_fixture : public box_fixture {
protected:
    void SetUp() override
    {
        box_fixture::SetUp();
        view_ = plexo_view_new(PLEXO_VIEW_RECORDING, 1);
        ASSERT_NE(view_, nullptr);
    }

    void TearDown() override
    {
        plexo_view_free(view_);
        box_fixture::TearDown();
    }

    /* A box `height` high (75 wide unless told), with further saved entries. */
    t_object *make_sized_box(double height, saved_entries saved = {}, double width = 75)
    {
        saved.push_back({"patching_rect", "0 0 " + number_text(width) + " " +
                                              number_text(height)});
        return make_box(saved);
    }

    /* Paints the box on the recording view; returns the status. */
    t_err paint(t_object *box) { return plexo_box_paint(box, view_); }

    /* Every operation of the last paint, in order. */
    std::vector<plexo_draw_op> ops() const
    {
        std::vector<plexo_draw_op> out;
        const t_atom_long count = plexo_view_op_count(view_);
        for (t_atom_long i = 0; i < count; ++i)
            out.push_back(*plexo_view_op(view_, i));
        return out;
    }

    std::vector<plexo_draw_op> ops_of(int kind) const
    {
        std::vector<plexo_draw_op> out;
        for (const plexo_draw_op &op : ops())
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }

    /* The glyphs of the last paint in drawing order; only those with `id`
     * when one is given. */
    std::vector<drawn_glyph> glyphs(const std::string &id = "") const
    {
        std::vector<drawn_glyph> out;
        for (const plexo_draw_op &op : ops_of(PLEXO_OP_GLYPH)) {
            if (!id.empty() && id != op.id)
                continue;
            EXPECT_DOUBLE_EQ(op.v[2], op.v[3]) << "glyphs scale alike in x and y";
            out.push_back({op.id, op.v[0], op.v[1], op.v[2], op.fill});
        }
        return out;
    }

    std::vector<drawn_line> drawn_lines() const
    {
        std::vector<drawn_line> out;
        for (const plexo_draw_op &op : ops_of(PLEXO_OP_LINE))
            out.push_back({op.v[0], op.v[1], op.v[2], op.v[3]});
        return out;
    }

    /* Ledger lines start at their anchor, staff lines at one staff space:
     * the lines that start at `x1`. */
    std::vector<drawn_line> lines_starting_at(double x1) const
    {
        std::vector<drawn_line> out;
        for (const drawn_line &l : drawn_lines())
            if (std::fabs(l.x1 - x1) < 1e-9)
                out.push_back(l);
        return out;
    }

    /* The y of each line starting at `x1`, in drawing order. */
    std::vector<double> line_ys(double x1) const
    {
        std::vector<double> out;
        for (const drawn_line &l : lines_starting_at(x1))
            out.push_back(l.y1);
        return out;
    }

    /* Console errors in the transcript so far. */
    lines_t errors() const
    {
        lines_t out;
        for (const std::string &line : lines())
            if (line.rfind("error ", 0) == 0)
                out.push_back(line);
        return out;
    }

    plexo_view *view() const { return view_; }

    static std::string number_text(double v)
    {
        std::string text = std::to_string(v);
        return text;
    }

private:
    plexo_view *view_ = nullptr;
};

/* Doubles compared as the drawing coordinates need: to well below a pixel's
 * millionth, since every position is a short sum of exact products. */
constexpr double coordinate_tolerance = 1e-9;

/* Removes the module's text of a glyph slot for the life of the object, so
 * that boxes made meanwhile build no glyph there. */
class missing_glyph_text {
public:
    explicit missing_glyph_text(int slot) : slot_(slot), text_(pitchstaff_globals.glyph_texts[slot])
    {
        pitchstaff_globals.glyph_texts[slot] = nullptr;
    }
    ~missing_glyph_text() { pitchstaff_globals.glyph_texts[slot_] = text_; }
    missing_glyph_text(const missing_glyph_text &) = delete;
    missing_glyph_text &operator=(const missing_glyph_text &) = delete;

private:
    int slot_;
    char *text_;
};

}  // namespace box_test

#endif
