// The vector back-end: the SVG document it writes of a paint is itself a
// document this host reads back, of the box's size, holding the fills, the
// lines and the glyphs' paths with their transforms and fills.
#include "display/glyph_metrics.h"
#include "plexo/runtime/graphics/svg_document.hpp"
#include "runtime/graphics_fixture.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

using namespace graphics_test;

namespace {

// A square whose viewBox does not start at 0 0, its path in a group.
constexpr const char *offset_square_text =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"square\" width=\"10px\" height=\"10px\" "
    "viewBox=\"2 3 10 10\"><g><path style=\"fill:#ff0000\" d=\"m 2 3 h 10 v 10 h -10 z\"/></g></svg>";

class SvgWriter : public GlyphTest {
protected:
    // Paints with `script` and returns the SVG text written.
    std::string draw(std::function<void(t_jgraphics *)> script) {
        EXPECT_EQ(paint(view_.view, std::move(script)), ERR_NONE);
        temp_file out("writer.svg");
        EXPECT_EQ(plexo_view_write(view_.view, out.path.c_str()), ERR_NONE);
        return read_file(out.path);
    }
    // The SVG text written of a paint that draws only the document `text`.
    std::string drawn_alone(const char *text) {
        svg_ptr document = make_svg(text);
        EXPECT_NE(document, nullptr);
        return draw([&](t_jgraphics *g) { jsvg_render(document.get(), g); });
    }
    view_holder view_{PLEXO_VIEW_SVG};
    svg_ptr offset_square_ = make_svg(offset_square_text);
};

void expect_contains(const std::string &text, const std::string &part) {
    EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << text;
}

}  // namespace

TEST_F(SvgWriter, WritesFillsLinesAndGlyphsAsADocumentThatReadsBack) {
    resize(40, 120);
    std::string out = draw([&](t_jgraphics *g) {
        t_jrgba white{1, 1, 1, 1}, half_blue{0, 0, 1, 0.5};
        jgraphics_set_source_jrgba(g, &white);
        jgraphics_rectangle(g, 0, 0, 40, 120);
        jgraphics_fill(g);
        line_drawer *d = qd_new(g);
        qd_SetForeJColor(d, &half_blue);
        qd_LineSegment(d, 6, 27, 34, 27);
        jgraphics_save(g);
        jgraphics_translate(g, 5, 7);
        jgraphics_scale(g, 0.5, 0.25);
        jsvg_render(offset_square_.get(), g);
        jgraphics_restore(g);
        freeobject(reinterpret_cast<t_object *>(d));
    });
    t_jsvg *back = jsvg_create_from_xmlstring(out.c_str());
    EXPECT_NE(back, nullptr) << out;
    jsvg_destroy(back);
    expect_contains(out, "width=\"40\" height=\"120\" viewBox=\"0 0 40 120\"");
    expect_contains(out, "<rect x=\"0\" y=\"0\" width=\"40\" height=\"120\" fill=\"#ffffff\" fill-opacity=\"1\"/>");
    expect_contains(out, "<line x1=\"6\" y1=\"27\" x2=\"34\" y2=\"27\" stroke=\"#0000ff\" stroke-opacity=\"0.5\" "
                         "stroke-width=\"1\" stroke-linecap=\"butt\"/>");
    // the glyph is defined once, its viewBox origin (2, 3) moved to 0 0,
    // and used where the transform in force puts it
    expect_contains(out, "<defs>\n    <g id=\"glyph1\" transform=\"translate(-2 -3)\">\n"
                         "      <path d=\"M 2 3 L 12 3 L 12 13 L 2 13 Z\" fill=\"#ff0000\"/>\n    </g>\n  </defs>");
    expect_contains(out, "<use xlink:href=\"#glyph1\" class=\"square\" transform=\"matrix(0.5 0 0 0.25 5 7)\"/>");
}

// Colours outside 0..1 and coordinates that are no numbers must not make the
// written document invalid.
TEST_F(SvgWriter, ClampsColoursAndLeavesOutWhatIsNoNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string out = draw([&](t_jgraphics *g) {
        t_jrgba wild{2, -1, nan, 7};
        jgraphics_set_source_jrgba(g, &wild);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_rectangle(g, nan, 0, 1, 1);
        jgraphics_fill(g);
        line_drawer *d = qd_new(g);
        qd_LineSegment(d, 0, std::numeric_limits<double>::infinity(), 1, 1);
        jgraphics_scale(g, nan, 1);
        jsvg_render(square_.get(), g);
        freeobject(reinterpret_cast<t_object *>(d));
    });
    expect_contains(out, "fill=\"#ff0000\" fill-opacity=\"1\"");
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
    EXPECT_EQ(out.find("<line"), std::string::npos) << out;
    EXPECT_EQ(out.find("<g"), std::string::npos) << out;
    t_jsvg *back = jsvg_create_from_xmlstring(out.c_str());
    EXPECT_NE(back, nullptr) << out;
    jsvg_destroy(back);
}

TEST_F(SvgWriter, AnIdIsEscapedInTheWrittenDocument) {
    std::string out = drawn_alone("<svg id=\"a&quot;&lt;b\"/>");
    expect_contains(out, "class=\"a&quot;&lt;b\"");
}

// Control characters may stand in an id as character references, and any
// bytes in it as they are, but no XML document may hold control characters
// or bytes that are no UTF-8: the written picture must still be one.
TEST_F(SvgWriter, AnIdWithControlCharactersStillGivesADocument) {
    std::string out = drawn_alone("<svg id=\"a&#1;b&#x1F;c&#9;\"/>");
    expect_contains(out, "class=\"a_b_c_\"");
    // the same for bytes that are no UTF-8; characters that are stay
    out = drawn_alone("<svg id=\"\xc3\xa9\xff\xc3(\xed\xa0\x80\xf0\x9f\x8e\xb5&#xe9;\"/>");
    expect_contains(out, "class=\"\xc3\xa9__(___\xf0\x9f\x8e\xb5\xc3\xa9\"");
    t_jsvg *back = jsvg_create_from_xmlstring(out.c_str());
    EXPECT_NE(back, nullptr);
    jsvg_destroy(back);
}

// A box whose size is no number gives no picture, as a raster view
// refuses one it cannot make; a size below 0 is written as 0, since SVG
// reads a negative width as an error.
TEST_F(SvgWriter, ABoxOfNoSizeGivesAnEmptyPictureOrNone) {
    resize(-5, 10);
    std::string out = draw([](t_jgraphics *) {});
    expect_contains(out, "width=\"0\" height=\"10\" viewBox=\"0 0 0 10\"");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [width, height] : {std::pair{inf, 10.0}, {10.0, nan}, {-inf, -inf}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        resize(width, height);
        EXPECT_EQ(paint(view_.view, [](t_jgraphics *) {}), ERR_GENERIC);
        temp_file file("none.svg");
        EXPECT_EQ(plexo_view_write(view_.view, file.path.c_str()), ERR_GENERIC)
            << "the picture before is not the last paint's";
    }
}

TEST_F(SvgWriter, WritesOnlyAfterAPaintAndReportsFailedFiles) {
    view_holder fresh(PLEXO_VIEW_SVG);
    temp_file out("unpainted.svg");
    EXPECT_EQ(plexo_view_write(fresh.view, out.path.c_str()), ERR_GENERIC);
    ASSERT_EQ(paint(fresh.view, [](t_jgraphics *) {}), ERR_NONE);
    EXPECT_EQ(plexo_view_write(fresh.view, "/nonexistent-folder/x.svg"), PLEXO_ERR_IO);
    EXPECT_EQ(plexo_view_write(fresh.view, out.path.c_str()), ERR_NONE);
}

// A picture view records its paint as well, so `.draw` works on any view.
TEST_F(SvgWriter, APictureViewAlsoRecords) {
    draw([&](t_jgraphics *g) { jsvg_render(square_.get(), g); });
    EXPECT_EQ(op_lines(view_.view), std::vector<std::string>{"glyph square 0 0 1 1 ff0000"});
}

// The page server shows a box's paint without a file, and a save writes it
// through the file it made: the document in memory is the one a file gets,
// and only a drawing view after a paint has one.
TEST_F(SvgWriter, TheDocumentInMemoryIsTheWrittenOne) {
    view_holder fresh(PLEXO_VIEW_SVG);
    const char *bytes = nullptr;
    size_t length = 1;
    EXPECT_EQ(plexo_view_document(fresh.view, &bytes, &length), ERR_GENERIC);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0u);
    std::string written = drawn_alone(offset_square_text);
    ASSERT_EQ(plexo_view_document(view_.view, &bytes, &length), ERR_NONE);
    EXPECT_EQ(std::string(bytes, length), written);
    view_holder none(PLEXO_VIEW_NONE);
    EXPECT_EQ(plexo_view_document(none.view, &bytes, &length), PLEXO_ERR_NO_BACKEND);
    EXPECT_EQ(plexo_view_document(nullptr, &bytes, &length), ERR_INVALID_PTR);
}

namespace {

// What a picture says of its glyphs: each group of `defs` by its number,
// with its move of the origin and its content, and the uses in order.
struct PictureGlyphs {
    struct Group {
        double dx = 0, dy = 0;
        std::string content;
    };
    struct Use {
        int group = 0;
        std::string id;
        double sx = 0, sy = 0, tx = 0, ty = 0;
    };
    std::map<int, Group> groups;
    std::vector<Use> uses;
};

// The text between `open` and `close` from `at` on, `at` moved past it;
// false when there is none.
bool take_between(const std::string &text, std::size_t &at, const std::string &open,
                  const std::string &close, std::string &between) {
    std::size_t begin = text.find(open, at);
    if (begin == std::string::npos) return false;
    begin += open.size();
    std::size_t end = text.find(close, begin);
    if (end == std::string::npos) return false;
    between = text.substr(begin, end - begin);
    at = end + close.size();
    return true;
}

PictureGlyphs glyphs_of(const std::string &picture) {
    PictureGlyphs found;
    std::size_t at = 0;
    std::string head;
    while (take_between(picture, at, "<g id=\"glyph", ">\n", head)) {
        PictureGlyphs::Group group;
        int number = std::atoi(head.c_str());
        std::size_t move = head.find("translate(");
        if (move != std::string::npos)
            std::sscanf(head.c_str() + move, "translate(%lf %lf)", &group.dx, &group.dy);
        take_between(picture, at, "", "    </g>\n", group.content);
        EXPECT_TRUE(found.groups.emplace(number, group).second) << "group " << number << " twice";
    }
    at = 0;
    std::string use;
    while (take_between(picture, at, "<use ", "/>", use)) {
        PictureGlyphs::Use u;
        char id[128] = {};
        EXPECT_EQ(std::sscanf(use.c_str(),
                              "xlink:href=\"#glyph%d\" class=\"%127[^\"]\" transform=\"matrix(%lf 0 0 %lf %lf %lf)\"",
                              &u.group, id, &u.sx, &u.sy, &u.tx, &u.ty),
                  6)
            << use;
        u.id = id;
        found.uses.push_back(u);
    }
    return found;
}

// Equal as far as nine significant digits tell.
void expect_near_value(double written, double meant) {
    EXPECT_NEAR(written, meant, 1e-8 * std::max(1.0, std::fabs(meant)));
}

void expect_same_outlines(const t_jsvg &written, const t_jsvg &meant) {
    ASSERT_EQ(written.paths.size(), meant.paths.size());
    for (std::size_t k = 0; k < meant.paths.size(); ++k) {
        const plexo::graphics::GlyphPath &w = written.paths[k], &m = meant.paths[k];
        ASSERT_EQ(w.fill.has_value(), m.fill.has_value());
        if (m.fill) {
            EXPECT_EQ(w.fill->r, m.fill->r);
            EXPECT_EQ(w.fill->g, m.fill->g);
            EXPECT_EQ(w.fill->b, m.fill->b);
        }
        ASSERT_EQ(w.outline.segments.size(), m.outline.segments.size());
        for (std::size_t i = 0; i < m.outline.segments.size(); ++i) {
            const plexo::graphics::Segment &ws = w.outline.segments[i], &ms = m.outline.segments[i];
            ASSERT_EQ(ws.kind, ms.kind) << "segment " << i;
            for (int p = 0; p < 3; ++p) {
                expect_near_value(ws.p[p].x, ms.p[p].x);
                expect_near_value(ws.p[p].y, ms.p[p].y);
            }
        }
    }
}

}  // namespace

// A chord of the object's own glyphs, drawn through transforms as the staff
// draws them, comes out as one definition per document and one use per
// glyph: the host's reader reads each definition back into the document's
// outlines and fills, and the uses place them where the paint put them.
TEST_F(SvgWriter, AChordReadsBackIntoTheOutlinesAndPlacesOfThePaint) {
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "PLEXO_SOURCE_DIR is not set";
    std::map<std::string, svg_ptr> documents;
    for (const glyph_metrics &glyph : glyph_table) {
        documents[glyph.id] = make_svg(read_file(std::string(source) + "/resources/" + glyph.id + ".svg"));
        ASSERT_NE(documents[glyph.id], nullptr) << glyph.id;
    }
    documents["square"] = make_svg(offset_square_text);
    auto place = [](t_jgraphics *g, t_jsvg *doc, double x, double y, double unit) {
        jgraphics_save(g);
        jgraphics_translate(g, x, y);
        jgraphics_scale(g, unit, unit);
        jsvg_render(doc, g);
        jgraphics_restore(g);
    };
    resize(75, 198);
    std::string out = draw([&](t_jgraphics *g) {
        place(g, documents["pitchstaff-gclef"].get(), 6.52, 59.44, 0.26);
        place(g, documents["pitchstaff-fclef"].get(), 6.52, 105.8, 0.26);
        for (int note = 0; note < 40; ++note) {
            double y = 190 - note * 4.37, unit = 0.26 + note * 1e-3;
            place(g, documents["pitchstaff-notehead"].get(), 44.98 + (note % 2) * 7.1, y, unit);
            if (note % 3 == 0) place(g, documents["pitchstaff-sharp"].get(), 30.3, y - 9.2, unit);
            if (note % 7 == 1) place(g, documents["pitchstaff-flat"].get(), 31.7 - note / 3.0, y - 11, unit);
            if (note % 11 == 4) place(g, documents["pitchstaff-natural"].get(), 29.1, y - 9.2, unit);
            if (note % 13 == 6) place(g, documents["pitchstaff-doublesharp"].get(), 30.9, y - 9.2, unit);
        }
        // the labels' characters in a row, as a label beside a head sets them
        double label_x = 52.5;
        for (const glyph_metrics &glyph : glyph_table) {
            if (std::string(glyph.id).rfind("pitchstaff-label-", 0) != 0) continue;
            place(g, documents[glyph.id].get(), label_x, 97.3, 0.21);
            label_x += glyph.width * 0.21;
        }
        jgraphics_scale(g, -2, 0.5);
        place(g, documents["square"].get(), -1.25e-7, 1e9, 3);
    });
    svg_ptr whole = make_svg(out);
    EXPECT_NE(whole, nullptr) << out;

    PictureGlyphs picture = glyphs_of(out);
    std::vector<std::string> lines = op_lines(view_.view);
    ASSERT_EQ(picture.uses.size(), lines.size());
    std::map<int, std::string> group_document;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const plexo_draw_op *op = plexo_view_op(view_.view, static_cast<t_atom_long>(i));
        const PictureGlyphs::Use &use = picture.uses[i];
        ASSERT_EQ(op->kind, PLEXO_OP_GLYPH);
        EXPECT_EQ(use.id, op->id);
        expect_near_value(use.tx, op->v[0]);
        expect_near_value(use.ty, op->v[1]);
        expect_near_value(use.sx, op->v[2]);
        expect_near_value(use.sy, op->v[3]);
        auto [known, made] = group_document.emplace(use.group, use.id);
        EXPECT_EQ(known->second, use.id) << "one group stands for one document";
    }
    ASSERT_EQ(picture.groups.size(), documents.size()) << "one definition per document";
    for (const auto &[number, group] : picture.groups) {
        const std::string &id = group_document[number];
        SCOPED_TRACE(id);
        ASSERT_EQ(documents.count(id), 1u);
        const t_jsvg &meant = *documents[id];
        expect_near_value(group.dx, -meant.view_box.x);
        expect_near_value(group.dy, -meant.view_box.y);
        svg_ptr written = make_svg("<svg xmlns=\"http://www.w3.org/2000/svg\">" + group.content + "</svg>");
        ASSERT_NE(written, nullptr) << group.content;
        expect_same_outlines(*written, meant);
    }
}

// A repaint defines only the documents it draws, numbered afresh, and a
// document made after another was destroyed (perhaps at the same address)
// is written with its own outline.
TEST_F(SvgWriter, ARepaintDefinesWhatItDrawsAsItIsNow) {
    draw([&](t_jgraphics *g) {
        jsvg_render(square_.get(), g);
        jsvg_render(offset_square_.get(), g);
    });
    std::string out = draw([&](t_jgraphics *g) { jsvg_render(offset_square_.get(), g); });
    expect_contains(out, "<g id=\"glyph1\" transform=\"translate(-2 -3)\">");
    EXPECT_EQ(out.find("glyph2"), std::string::npos) << out;

    svg_ptr first = make_svg("<svg id=\"shape\"><path d=\"M 0 0 H 5 V 5 Z\" fill=\"#00ff00\"/></svg>");
    draw([&](t_jgraphics *g) { jsvg_render(first.get(), g); });
    first.reset();
    svg_ptr second = make_svg("<svg id=\"shape\"><path d=\"M 1 1 H 7 V 7 Z\" fill=\"#0000ff\"/></svg>");
    out = draw([&](t_jgraphics *g) { jsvg_render(second.get(), g); });
    expect_contains(out, "<path d=\"M 1 1 L 7 1 L 7 7 Z\" fill=\"#0000ff\"/>");
    EXPECT_EQ(out.find("00ff00"), std::string::npos) << out;
}

// A kept view writes what a new view writes of the same paint, whatever the
// paint before it: the same, longer, shorter, changed in the middle, its
// glyphs in another order (numbered anew), an operation that is no number.
TEST_F(SvgWriter, AKeptViewWritesWhatANewViewWrites) {
    const t_jrgba grey{0.5, 0.5, 0.5, 1}, nan_grey{NAN, 0.5, 0.5, 1};
    auto fill = [](t_jgraphics *g, double x, const t_jrgba &c) {
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_rectangle(g, x, 0, 10, 20);
        jgraphics_fill(g);
    };
    auto glyph = [](t_jgraphics *g, t_jsvg *doc, double x) {
        jgraphics_save(g);
        jgraphics_translate(g, x, 1.5);
        jsvg_render(doc, g);
        jgraphics_restore(g);
    };
    const struct {
        const char *name;
        std::function<void(t_jgraphics *)> script;
    } paints[] = {
        {"first",
         [&](t_jgraphics *g) {
             fill(g, 0, grey);
             glyph(g, square_.get(), 2);
             glyph(g, offset_square_.get(), 4);
         }},
        {"the same", nullptr},
        {"longer",
         [&](t_jgraphics *g) {
             fill(g, 0, grey);
             glyph(g, square_.get(), 2);
             glyph(g, offset_square_.get(), 4);
             fill(g, 7.25, grey);
         }},
        {"shorter", [&](t_jgraphics *g) { fill(g, 0, grey); }},
        {"changed in the middle",
         [&](t_jgraphics *g) {
             fill(g, 0, grey);
             glyph(g, square_.get(), 3);
             glyph(g, offset_square_.get(), 4);
         }},
        {"glyphs swapped",
         [&](t_jgraphics *g) {
             fill(g, 0, grey);
             glyph(g, offset_square_.get(), 3);
             glyph(g, square_.get(), 4);
         }},
        {"no number",
         [&](t_jgraphics *g) {
             fill(g, 0, grey);
             glyph(g, offset_square_.get(), NAN);
             fill(g, 1, nan_grey);
             glyph(g, square_.get(), 4);
         }},
        {"the first again", nullptr},
    };
    std::function<void(t_jgraphics *)> last;
    for (const auto &p : paints) {
        const auto &script = p.script ? p.script : paints[0].script;
        view_holder fresh(PLEXO_VIEW_SVG);
        ASSERT_EQ(paint(fresh.view, script), ERR_NONE);
        const char *expected = nullptr, *kept = nullptr;
        size_t expected_length = 0, kept_length = 0;
        ASSERT_EQ(plexo_view_document(fresh.view, &expected, &expected_length), ERR_NONE);
        ASSERT_EQ(paint(view_.view, script), ERR_NONE);
        ASSERT_EQ(plexo_view_document(view_.view, &kept, &kept_length), ERR_NONE);
        EXPECT_EQ(std::string(kept, kept_length), std::string(expected, expected_length)) << p.name;
    }
}
