// SVG documents: what is kept of the text (id, fill marker, outline), that
// nothing points back into it, which texts are refused, and the count of
// documents made.
#include "display/glyph_metrics.h"
#include "plexo/runtime/graphics/svg_document.hpp"
#include "runtime/graphics_fixture.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace graphics_test;

namespace {

const std::string square_text =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
    "<!-- a comment -->\r\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"square\" x=\"0px\" y=\"0px\" width=\"10px\" "
    "height=\"10px\" viewBox=\"0 0 10 10\">\r\n"
    "  <path style=\"fill:#ff0000\" d=\"M 0 0 H 10 V 10 H 0 Z\"/>\r\n"
    "</svg>\r\n";

class Documents : public GraphicsTest {
protected:
    // The recorded glyph line and the SVG picture of one render of `svg`.
    std::string glyph_line(t_jsvg *svg) {
        view_holder v(PLEXO_VIEW_RECORDING);
        EXPECT_EQ(paint(v.view, [&](t_jgraphics *g) { jsvg_render(svg, g); }), ERR_NONE);
        return plexo_view_op_count(v.view) == 1 ? op_line(plexo_view_op(v.view, 0)) : "";
    }
    std::string picture(t_jsvg *svg) {
        view_holder v(PLEXO_VIEW_SVG);
        temp_file out("document.svg");
        EXPECT_EQ(paint(v.view, [&](t_jgraphics *g) { jsvg_render(svg, g); }), ERR_NONE);
        EXPECT_EQ(plexo_view_write(v.view, out.path.c_str()), ERR_NONE);
        return read_file(out.path);
    }
};

}  // namespace

// The object frees its recoloured copy of the text right after making the
// document; the document must draw the same afterwards.
TEST_F(Documents, KeepNothingOfTheText) {
    char *text = static_cast<char *>(std::malloc(square_text.size() + 1));
    std::memcpy(text, square_text.c_str(), square_text.size() + 1);
    t_jsvg *svg = jsvg_create_from_xmlstring(text);
    ASSERT_NE(svg, nullptr);
    std::memset(text, 'x', square_text.size());
    std::free(text);

    EXPECT_EQ(glyph_line(svg), "glyph square 0 0 1 1 ff0000");
    std::string out = picture(svg);
    EXPECT_NE(out.find("d=\"M 0 0 L 10 0 L 10 10 L 0 10 Z\" fill=\"#ff0000\""), std::string::npos) << out;
    jsvg_destroy(svg);
}

TEST_F(Documents, TextsThatAreNoSvgDocumentGiveNull) {
    const std::string refused[] = {
        "",
        "   \r\n",
        "hello",
        "<html><body/></html>",
        "<svg",
        "<svg id=\"a\"",
        "<svg id=\"a>",
        "<svg id=a></svg>",
        "<svg><path d=\"M 0 0\"></svg>",   // the path is not closed
        "<svg></svg><svg></svg>",          // two roots
        "text before <svg/>",
        "<svg/> text after",
        "<svg></g>",
        "<!-- unterminated comment <svg/>",
        "<?xml version=\"1.0\"",
        "<svg><![CDATA[ unterminated </svg>",
        "</svg>",
        "<>",
        "<svg id=\"a\"id=\"b\"/>",         // attributes need a blank between them
        std::string("<svg>") + std::string(10000, '<'),
    };
    const t_atom_long before = plexo_svg_documents_created();
    for (const std::string &text : refused) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(make_svg(text), nullptr);
    }
    EXPECT_EQ(jsvg_create_from_xmlstring(nullptr), nullptr);
    EXPECT_EQ(plexo_svg_documents_created(), before);
}

TEST_F(Documents, WellFormedVariantsAreAccepted) {
    const std::string accepted[] = {
        "<svg/>",
        "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"></svg:svg>",
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" [ <!ENTITY e \"x\"> ]><svg></svg>",
        "<svg><![CDATA[ <not a tag> ]]><?pi x?><!-- <path/> --></svg>",
        "<svg id='single' >\n<g ><path d='M0 0'/></g></svg>",
    };
    for (const std::string &text : accepted) {
        SCOPED_TRACE(text);
        EXPECT_NE(make_svg(text), nullptr);
    }
}

TEST_F(Documents, EachDocumentMadeIsCounted) {
    const t_atom_long before = plexo_svg_documents_created();
    svg_ptr a = make_svg(square_text), b = make_svg(square_text);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(plexo_svg_documents_created() - before, 2);
    a.reset();  // destroying counts nothing back
    EXPECT_EQ(plexo_svg_documents_created() - before, 2);
}

// The glyph line names the root's id and the six characters after the first
// "fill:#" of the text, whatever element carries it.
TEST_F(Documents, TheIdAndTheFirstFillMarkerAreKept) {
    struct Case {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {"<svg id=\"a\"><path style=\"fill:#00ff7f\" d=\"M0 0\"/><path style=\"fill:#123456\"/></svg>",
         "glyph a 0 0 1 1 00ff7f"},
        {"<svg id=\"a\"><desc>fill:#abcdef</desc><path style=\"fill:#123456\"/></svg>",
         "glyph a 0 0 1 1 abcdef"},
        {"<svg id=\"a\"><path style=\"fill:#abc\"/></svg>", "glyph a 0 0 1 1 abc"},
        {"<svg id=\"a\"><path fill=\"#123456\"/></svg>", "glyph a 0 0 1 1 -"},
        {"<svg><path style=\"fill:#123456\"/></svg>", "glyph - 0 0 1 1 123456"},
        {"<svg id=\"a&amp;b&#x41;\"/>", "glyph a&bA 0 0 1 1 -"},
        {"<svg id=\"a&amp\"/>", "glyph a&amp 0 0 1 1 -"},       // no ';': as written
        {"<svg id=\"&#0;&#xD800;&bogus;\"/>", "glyph &#0;&#xD800;&bogus; 0 0 1 1 -"},
        {"<svg x=\"1\" y=\"2\" id=\"first\" id=\"second\"/>", "glyph first 0 0 1 1 -"},
        {"<svg id=\"a\"/><!-- fill:#9 -->", "glyph a 0 0 1 1 9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        svg_ptr svg = make_svg(c.text);
        ASSERT_NE(svg, nullptr);
        EXPECT_EQ(glyph_line(svg.get()), c.expected);
    }
}

// What a picture back-end draws: every path outside definitions, in the fill
// of its style (over its fill attribute) or of its nearest ancestor.
TEST_F(Documents, PathsTakeTheirFillFromStyleAttributeOrAncestors) {
    svg_ptr svg = make_svg(
        "<svg id=\"f\" viewBox=\"0 0 10 10\">"
        "<defs><path d=\"M 9 9 L 1 1\" style=\"fill:#010101\"/></defs>"
        "<pattern id=\"p\"><g><path d=\"M 8 8 L 1 1\"/></g></pattern>"
        "<g fill=\"#00ff00\"><path d=\"M 1 0 L 1 1\"/>"
        "<path fill=\"#0000ff\" style=\"stroke:none; fill: #ff0000\" d=\"M 2 0 L 2 1\"/>"
        "<path style=\"fill:none\" d=\"M 3 0 L 3 1\"/>"
        "<path fill=\"url(#p)\" d=\"M 4 0 L 4 1\"/></g>"
        "<path d=\"M 5 0 L 5 1\"/>"
        "</svg>");
    ASSERT_NE(svg, nullptr);
    std::string out = picture(svg.get());
    const char *expected[] = {
        "<path d=\"M 1 0 L 1 1\" fill=\"#00ff00\"/>", "<path d=\"M 2 0 L 2 1\" fill=\"#ff0000\"/>",
        "<path d=\"M 3 0 L 3 1\" fill=\"none\"/>",    "<path d=\"M 4 0 L 4 1\" fill=\"#00ff00\"/>",
        "<path d=\"M 5 0 L 5 1\" fill=\"#000000\"/>",
    };
    for (const char *path : expected) EXPECT_NE(out.find(path), std::string::npos) << path << "\n" << out;
    EXPECT_EQ(out.find("M 9 9"), std::string::npos) << out;
    EXPECT_EQ(out.find("M 8 8"), std::string::npos) << out;
}

// Entities may stand in any kept attribute, several in one tag.
TEST_F(Documents, EntitiesInSeveralAttributesOfOneTagAreEachDecoded) {
    svg_ptr svg = make_svg("<svg id=\"e&#x26;f\"><path fill=\"&#x23;0000ff\" style=\"fill:&#x23;00ff00\" "
                           "d=\"M&#32;1 0 L&#x20;1&#9;1\"/></svg>");
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(glyph_line(svg.get()), "glyph e&f 0 0 1 1 -");
    std::string out = picture(svg.get());
    EXPECT_NE(out.find("<path d=\"M 1 0 L 1 1\" fill=\"#00ff00\"/>"), std::string::npos) << out;
}

// A recoloured glyph is the same text but for its fill: its outline is read
// once and given again, exactly as read, broken path data included.
TEST_F(Documents, AnOutlineReadAgainIsTheOneReadFirst) {
    const std::string outlines[] = {
        "m 18.02 0.05 c -8.454 0 -17.552 7.568 -17.552 14.734 s 3.381 7.166 8.695 7.166 "
        "q 4 -1 8.454 -7.568 t 0.1 0.2 a 3 2 30 1 0 4 -4.321e-1 z h 1.000000000000001 v -2",
        "M 1 1 L 2 2 3.25e+1 x 4 4",  // an error after two lines
    };
    for (const std::string &d : outlines) {
        SCOPED_TRACE(d);
        auto text = [&](const char *fill) {
            return "<svg id=\"again\"><path style=\"fill:#" + std::string(fill) + "\" d=\"" + d + "\"/></svg>";
        };
        svg_ptr first = make_svg(text("123456")), again = make_svg(text("abcdef"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(first->paths.size(), 1u);
        ASSERT_EQ(again->paths.size(), 1u);
        const plexo::graphics::PathData &a = first->paths[0].outline, &b = again->paths[0].outline;
        EXPECT_GE(a.segments.size(), 2u);
        EXPECT_EQ(a.complete, b.complete);
        ASSERT_EQ(a.segments.size(), b.segments.size());
        for (std::size_t i = 0; i < a.segments.size(); ++i) {
            EXPECT_EQ(a.segments[i].kind, b.segments[i].kind);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(a.segments[i].p[k].x, b.segments[i].p[k].x) << i;
                EXPECT_EQ(a.segments[i].p[k].y, b.segments[i].p[k].y) << i;
            }
        }
        EXPECT_EQ(again->paths[0].fill->r, 0xab) << "the fill is the new one";
    }
}

// The object's own glyph documents, as the module carries them.
TEST_F(Documents, TheModuleGlyphsParseWithTheirMarker) {
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "PLEXO_SOURCE_DIR is not set";
    const std::string marker = glyph_colour_marker;
    const std::string digits = marker.substr(marker.size() - 6);
    for (const glyph_metrics &glyph : glyph_table) {
        SCOPED_TRACE(glyph.id);
        std::string text = read_file(std::string(source) + "/resources/" + glyph.id + ".svg");
        ASSERT_FALSE(text.empty());
        svg_ptr svg = make_svg(text);
        ASSERT_NE(svg, nullptr);
        EXPECT_EQ(glyph_line(svg.get()), std::string("glyph ") + glyph.id + " 0 0 1 1 " + digits);
        std::string out = picture(svg.get());
        EXPECT_NE(out.find("fill=\"#" + digits + "\""), std::string::npos);
    }
}

// A text read again gives the document it gave the first time (copied, not
// read anew), a document of its own; a text that differs in one character
// of the same length is not taken for it, nor is the copy for another text.
TEST_F(Documents, ATextReadAgainGivesTheSameDocument) {
    const std::string red =
        "<svg id=\"dot\" viewBox=\"1 2 8 9\"><path style=\"fill:#ff0000\" d=\"M 1 2 h 5 v 6 z\"/>"
        "<path fill=\"none\" d=\"M 0 0 L 3 3\"/></svg>";
    std::string blue = red;
    blue.replace(blue.find("ff0000"), 6, "0000ff");
    auto same = [](const t_jsvg &a, const t_jsvg &b) {
        if (a.id != b.id || a.fill_marker != b.fill_marker || a.paths.size() != b.paths.size() ||
            std::memcmp(&a.view_box, &b.view_box, sizeof a.view_box) != 0)
            return false;
        for (std::size_t i = 0; i < a.paths.size(); ++i) {
            const auto &p = a.paths[i], &q = b.paths[i];
            if (p.fill.has_value() != q.fill.has_value() ||
                (p.fill && std::memcmp(&*p.fill, &*q.fill, sizeof *p.fill) != 0) ||
                p.outline.segments.size() != q.outline.segments.size())
                return false;
            for (std::size_t k = 0; k < p.outline.segments.size(); ++k) {
                const auto &s = p.outline.segments[k], &t = q.outline.segments[k];
                if (s.kind != t.kind || std::memcmp(s.p, t.p, sizeof s.p) != 0) return false;
            }
        }
        return true;
    };
    svg_ptr first = make_svg(red), other = make_svg(blue);
    first.reset();  // the text's document outlives the first one made of it
    svg_ptr again = make_svg(red), other_again = make_svg(blue);
    const svg_ptr read_alone[] = {make_svg(red), make_svg(blue)};
    ASSERT_TRUE(again && other && other_again);
    EXPECT_EQ(again->paths[0].fill->r, 255);
    EXPECT_EQ(other_again->paths[0].fill->b, 255);
    EXPECT_TRUE(same(*again, *read_alone[0]));
    EXPECT_TRUE(same(*other_again, *other));
    EXPECT_FALSE(same(*again, *other_again));
    EXPECT_NE(again->serial, read_alone[0]->serial) << "each document is one of its own";
    EXPECT_EQ(again->text_serial, read_alone[0]->text_serial) << "and draws as its text's first";
    EXPECT_NE(again->text_serial, other_again->text_serial);
}
