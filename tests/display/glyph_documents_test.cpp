// The glyph documents carried as module resources, read from the
// source tree: the object places each by its top-left corner and size and
// recolours the first colour marker it finds, so the files must keep the
// root geometry and reference lines that display/glyph_metrics.h gives them
// (both are written together by tools/make_glyphs.py), a single marked path,
// and path data that any SVG reader takes.

#include "display/glyph_metrics.h"
#include "object/pitchstaff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct glyph_document {
    // Index into glyph_table, used by metrics_of without a range check, so it has to be a real
    // slot.
    int slot;
    const char *parent;  // element that holds the marked path
    bool centred;        // symmetric about its line (head, sharp)
};

// Each row becomes one run of every TEST_P below. The label rows add offsets to GLYPH_LABEL_A and
// GLYPH_LABEL_0, so they rely on those slots being consecutive.
constexpr glyph_document documents[] = {
    {GLYPH_TREBLE_CLEF, "svg", false}, {GLYPH_BASS_CLEF, "svg", false},
    {GLYPH_NOTEHEAD, "svg", true},     {GLYPH_SHARP, "svg", true},
    {GLYPH_FLAT, "g", false},          {GLYPH_NATURAL, "svg", true},
    {GLYPH_DOUBLE_SHARP, "svg", true},
    // the labels' characters, drawn from strokes
    {GLYPH_LABEL_A + 0, "svg", false}, {GLYPH_LABEL_A + 1, "svg", false}, {GLYPH_LABEL_A + 2, "svg", false},
    {GLYPH_LABEL_A + 3, "svg", false}, {GLYPH_LABEL_A + 4, "svg", false}, {GLYPH_LABEL_A + 5, "svg", false},
    {GLYPH_LABEL_A + 6, "svg", false}, {GLYPH_LABEL_0 + 0, "svg", false}, {GLYPH_LABEL_0 + 1, "svg", false},
    {GLYPH_LABEL_0 + 2, "svg", false}, {GLYPH_LABEL_0 + 3, "svg", false}, {GLYPH_LABEL_0 + 4, "svg", false},
    {GLYPH_LABEL_0 + 5, "svg", false}, {GLYPH_LABEL_0 + 6, "svg", false}, {GLYPH_LABEL_0 + 7, "svg", false},
    {GLYPH_LABEL_0 + 8, "svg", false}, {GLYPH_LABEL_0 + 9, "svg", false}, {GLYPH_LABEL_MINUS, "svg", false},
    {GLYPH_LABEL_SHARP, "svg", false}, {GLYPH_LABEL_FLAT, "svg", false},
};
// Only the sizes are compared, so a glyph added to the table stops the build until it gets a row
// here. A row entered twice is caught later, because gtest refuses two parameterized tests with
// the same name.
static_assert(std::size(documents) == glyph_table.size(), "every glyph document is looked at");

const glyph_metrics &metrics_of(const glyph_document &doc) { return glyph_table[doc.slot]; }

// A number of the document as written, or not-a-number when it is none.
double number_of(const std::string &text) {
    char *end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so reaching the terminator means the
    // whole text was a number. Empty text also ends there and needs its own test. Not-a-number
    // compares unequal to everything, so a malformed value fails the EXPECT_EQ that uses it.
    return end && *end == '\0' && !text.empty() ? value : std::nan("");
}

// "W px" read as W; anything else as not-a-number.
double pixels_of(const std::string &text) {
    const std::string unit = "px";
    // "12px" passes and yields 12. "px" alone has no digits and is turned away here, while "12 px"
    // leaves "12 ", which number_of rejects for the trailing blank.
    if (text.size() <= unit.size() || text.compare(text.size() - unit.size(), unit.size(), unit) != 0)
        return std::nan("");
    return number_of(text.substr(0, text.size() - unit.size()));
}

std::string read_document(const std::string &name) {
    const char *root = std::getenv("PLEXO_SOURCE_DIR");
    // Without the variable the path is relative to the working directory, so the tests must then
    // be started from the source root.
    std::string path = std::string(root ? root : ".") + "/resources/" + name + ".svg";
    // Binary mode keeps the CR bytes on platforms whose text mode would fold CRLF into LF; the
    // line-ending test depends on them.
    std::ifstream in(path, std::ios::binary);
    // The ASSERT macros need a void function, so a failed open is recorded here and the caller
    // goes on with an empty string.
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t count_of(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The value of name="..." inside one start tag, or "<missing>".
std::string attribute(const std::string &tag, const std::string &name) {
    // The leading space stops a short name from matching the tail of a longer one: looking for d
    // must not find id="...". It also means an attribute has to be preceded by a space, not by a
    // tab or line break.
    std::string key = " " + name + "=\"";
    size_t start = tag.find(key);
    if (start == std::string::npos) return "<missing>";
    start += key.size();
    return tag.substr(start, tag.find('"', start) - start);
}

struct element {
    std::string name;
    std::string tag;     // the whole start tag
    std::string parent;  // name of the enclosing element, "" for the root
};

// Start tags in document order with their parents; declarations, comments
// and end tags only move the nesting.
std::vector<element> elements_of(const std::string &text) {
    std::vector<element> found;
    std::vector<std::string> open;
    // A tag runs from '<' to the next '>', so the scan relies on neither character appearing
    // inside comments or attribute values.
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        std::string tag = text.substr(at, end - at + 1);
        if (tag.rfind("<?", 0) == 0 || tag.rfind("<!", 0) == 0) continue;
        if (tag.rfind("</", 0) == 0) {
            // A stray end tag is ignored, since popping an empty vector is undefined.
            if (!open.empty()) open.pop_back();
            continue;
        }
        size_t name_end = tag.find_first_of(" \t\r\n/>", 1);
        std::string name = tag.substr(1, name_end - 1);
        // Recorded before the element itself is opened, so the top of the stack is still its
        // parent.
        found.push_back({name, tag, open.empty() ? "" : open.back()});
        // A tag ending in "/>" has no end tag to pop it, so it must not be pushed or later
        // siblings would get it as parent.
        if (tag[tag.size() - 2] != '/') open.push_back(name);
    }
    return found;
}

// The result points into the vector passed in, so callers keep that vector in a local for as long
// as they use it. Null when no start tag has a fill.
const element *marked_element(const std::vector<element> &elements) {
    for (const element &e : elements)
        if (e.tag.find("fill:") != std::string::npos) return &e;
    return nullptr;
}

struct path_data {
    std::vector<double> xs, ys;
    std::string faults;
};

// Crude reading of a d attribute: absolute M, L, C, Q, Z with whole
// coordinate pairs, plain numbers of at most three decimals.
path_data read_path(const std::string &d) {
    path_data path;
    std::istringstream in(d);
    std::string token;
    char command = 0;
    size_t numbers_in_command = 0;
    // Checks the numbers gathered since the last letter. A command may repeat its arguments: C
    // with 12 numbers is two curves and passes, with 8 it is a fault. Z must have none. Before the
    // first letter command is 0 and nothing is reported.
    auto close_command = [&] {
        size_t arity = command == 'C' ? 6 : command == 'Q' ? 4 : command == 'Z' ? 0 : 2;
        bool whole = arity == 0 ? numbers_in_command == 0
                                : numbers_in_command > 0 && numbers_in_command % arity == 0;
        if (command && !whole) path.faults += std::string("bad count after ") + command + "; ";
    };
    // Runs on across commands, with even counts going to xs and odd ones to ys; this pairs
    // correctly because every accepted command takes an even number of values.
    size_t coordinate = 0;
    while (in >> token) {
        // Tokens are split on whitespace alone, so "M10" or "10,20" is not taken apart and ends up
        // as a number fault.
        if (token.size() == 1 && std::isalpha(static_cast<unsigned char>(token[0]))) {
            close_command();
            command = token[0];
            numbers_in_command = 0;
            if (std::string("MLCQZ").find(command) == std::string::npos)
                path.faults += "command " + token + "; ";
            continue;
        }
        size_t dot = token.find('.');
        bool plain = token.find_first_not_of("-0123456789.") == std::string::npos;
        // "12.345" has 6 - 2 - 1 = 3 decimals and passes; "12.3456" has 4 and does not. Exponents
        // fail the character test.
        if (!plain || (dot != std::string::npos && token.size() - dot - 1 > 3)) {
            path.faults += "number " + token + "; ";
            continue;
        }
        (coordinate++ % 2 == 0 ? path.xs : path.ys).push_back(std::stod(token));
        ++numbers_in_command;
    }
    // No letter follows the last command, so it is checked here.
    close_command();
    if (d.empty() || d[0] != 'M') path.faults += "does not start with M; ";
    return path;
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// glyph_document; failures then show the glyph's id instead of raw bytes.
void PrintTo(const glyph_document &doc, std::ostream *out) { *out << metrics_of(doc).id; }

class glyph_documents_test : public ::testing::TestWithParam<glyph_document> {
  protected:
    void SetUp() override { text = read_document(metrics_of(GetParam()).id); }
    std::string text;
};

TEST_P(glyph_documents_test, is_plain_ascii_with_declaration_and_crlf_lines) {
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n", 0), 0u);
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and slip under the limit
        // below.
        unsigned char c = static_cast<unsigned char>(text[i]);
        ASSERT_TRUE(c != 0 && c < 0x80) << "byte " << int(c) << " at " << i;
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    // The loop accepts an empty text, and back() on one is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
}

TEST_P(glyph_documents_test, root_fixes_size_and_anchor) {
    const glyph_metrics &doc = metrics_of(GetParam());
    std::vector<element> elements = elements_of(text);
    ASSERT_FALSE(elements.empty());
    const element &root = elements.front();
    EXPECT_EQ(root.name, "svg");
    EXPECT_EQ(attribute(root.tag, "xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(attribute(root.tag, "version"), "1.1");
    EXPECT_EQ(attribute(root.tag, "id"), doc.id);
    EXPECT_EQ(attribute(root.tag, "x"), "0px");
    EXPECT_EQ(attribute(root.tag, "y"), "0px");
    EXPECT_EQ(pixels_of(attribute(root.tag, "width")), doc.width);
    EXPECT_EQ(pixels_of(attribute(root.tag, "height")), doc.height);
    const std::string view = attribute(root.tag, "viewBox");
    const std::string origin = "0 0 ";
    ASSERT_EQ(view.rfind(origin, 0), 0u) << view;
    // For "0 0 12 30" the origin takes 4 characters and the gap is at 6, giving "12" and "30".
    // Further text after the height makes it not-a-number.
    const std::size_t gap = view.find(' ', origin.size());
    ASSERT_NE(gap, std::string::npos) << view;
    EXPECT_EQ(number_of(view.substr(origin.size(), gap - origin.size())), doc.width) << view;
    EXPECT_EQ(number_of(view.substr(gap + 1)), doc.height) << view;
    // Only the first element may be without a parent, which rules out a second root.
    for (size_t i = 1; i < elements.size(); ++i) EXPECT_NE(elements[i].parent, "") << elements[i].tag;
}

TEST_P(glyph_documents_test, one_marked_path_is_the_glyph) {
    // Counted over the whole text, comments included, whereas marked_element looks at start tags
    // only.
    EXPECT_EQ(count_of(text, "fill:"), 1u);
    EXPECT_EQ(count_of(text, glyph_colour_marker), 1u);
    std::vector<element> elements = elements_of(text);
    const element *glyph = marked_element(elements);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->name, "path");
    // The style must equal the marker exactly, so no other property can share the attribute.
    EXPECT_EQ(attribute(glyph->tag, "style"), glyph_colour_marker);
    EXPECT_EQ(glyph->parent, GetParam().parent);
}

TEST_P(glyph_documents_test, outline_lies_inside_the_view_and_spans_its_line) {
    const glyph_metrics &doc = metrics_of(GetParam());
    std::vector<element> elements = elements_of(text);
    const element *glyph = marked_element(elements);
    ASSERT_NE(glyph, nullptr);
    // A missing d attribute comes back as "<missing>", which read_path reports as faults.
    path_data path = read_path(attribute(glyph->tag, "d"));
    EXPECT_EQ(path.faults, "");
    ASSERT_FALSE(path.ys.empty());
    // The loop below indexes both lists with one counter.
    ASSERT_EQ(path.xs.size(), path.ys.size());
    // Started at the opposite edges so that points inside the view pull them apart. Control points
    // of curves count too; a curve stays within the hull of its control points, so the bounds
    // checks cover the drawn outline.
    double top = doc.height, bottom = 0;
    for (size_t i = 0; i < path.xs.size(); ++i) {
        EXPECT_TRUE(path.xs[i] >= 0 && path.xs[i] <= doc.width) << "x " << path.xs[i];
        EXPECT_TRUE(path.ys[i] >= 0 && path.ys[i] <= doc.height) << "y " << path.ys[i];
        top = std::min(top, path.ys[i]);
        bottom = std::max(bottom, path.ys[i]);
    }
    // A glyph drawn upside down or shifted would miss the line it marks.
    EXPECT_LT(top, doc.line_y);
    EXPECT_GT(bottom, doc.line_y);
    if (GetParam().centred) {
        // With top 2 and bottom 10 the middle is 6, so a line_y from 5.5 to 6.5 is accepted.
        EXPECT_NEAR((top + bottom) / 2, doc.line_y, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(documents, glyph_documents_test, ::testing::ValuesIn(documents),
                         [](const ::testing::TestParamInfo<glyph_document> &row) {
                             // Skips the first 11 characters of the id by pointer arithmetic,
                             // without comparing them, so every id has to begin with that prefix.
                             std::string name = metrics_of(row.param).id + std::string("pitchstaff-").size();
                             // gtest allows only letters, digits and underscores in these names.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
