// The vector back-end: the SVG document it writes of a paint is itself a
// document this host reads back, of the box's size, holding the fills, the
// lines and the glyphs' paths with their transforms and fills.
#include "runtime/graphics_fixture.h"

#include <limits>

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
    // the viewBox origin (2, 3) lands on the translation in force
    expect_contains(out, "<g class=\"square\" transform=\"matrix(0.5 0 0 0.25 5 7) translate(-2 -3)\">");
    expect_contains(out, "<path d=\"M 2 3 L 12 3 L 12 13 L 2 13 Z\" fill=\"#ff0000\"/>");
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

// The page server shows a box's paint without a file: the document in
// memory is the one a file gets, and only an SVG view after a paint has one.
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
    view_holder recording(PLEXO_VIEW_RECORDING);
    ASSERT_EQ(paint(recording.view, [](t_jgraphics *) {}), ERR_NONE);
    EXPECT_EQ(plexo_view_document(recording.view, &bytes, &length), PLEXO_ERR_NO_BACKEND);
    EXPECT_EQ(plexo_view_document(nullptr, &bytes, &length), ERR_INVALID_PTR);
}
