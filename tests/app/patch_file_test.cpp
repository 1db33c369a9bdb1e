// Patch files: what a save keeps, and how a load treats malformed,
// truncated and hostile files (a clear error naming the file, nothing made,
// the open patch left as it was).
#include "app_test_support.h"

#include "plexo/app/patch_file.hpp"

#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

class PatchFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }

    void SetUp() override { blocks_before_ = plexo_sysmem_live_blocks(); }
    void TearDown() override { EXPECT_EQ(plexo_sysmem_live_blocks(), blocks_before_); }

    static fs::path temp_file(const std::string &name) {
        return fs::temp_directory_path() / ("plexo-patch-test-" + name);
    }

    t_atom_long blocks_before_ = 0;
};

// The attribute's values as the transcript prints them.
std::string attribute_text(t_object *box, const char *name) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_get(box, gensym(name), &argc, &argv) != ERR_NONE) return "<none>";
    std::string text = plexo_app::format_atoms(argc, argv);
    sysmem_freeptr(argv);
    return text;
}

t_object *make_box(const char *class_name) {
    return plexo_box_new(plexo_class_find(class_name), nullptr);
}

TEST_F(PatchFiles, ASavedPatchComesBackWithEverySavedAttributeOfEveryBox) {
    t_object *first = make_box("pitchstaff");
    t_object *second = make_box("chord");
    auto set = [](t_object *box, const char *name, std::vector<t_atom> values) {
        plexo_attr_set(box, gensym(name), values.size(), values.data());
    };
    auto f = [](double x) { t_atom a; atom_setfloat(&a, x); return a; };
    auto l = [](t_atom_long x) { t_atom a; atom_setlong(&a, x); return a; };
    set(first, "mode", {l(1)});
    set(first, "clefs", {l(0)});
    set(first, "engrave", {l(1)});
    set(first, "fgcolor", {f(0.1), f(0.2), f(0.3), f(0.4)});
    set(first, "patching_rect", {f(12.5), f(7), f(100), f(264)});
    set(second, "staves", {l(0)});
    set(second, "bgcolor", {f(1.0 / 3), f(0), f(1), f(1)});

    const char *names[] = {"patching_rect", "mode", "bgcolor", "fgcolor", "clefs", "staffs",
                           "engrave"};
    std::vector<std::string> before;
    for (t_object *box : {first, second})
        for (const char *n : names) before.push_back(attribute_text(box, n));

    fs::path file = temp_file("roundtrip.json");
    plexo_app::save_patch(file.string(), {first, second});
    std::vector<t_object *> loaded = plexo_app::load_patch(file.string());
    ASSERT_EQ(loaded.size(), 2u);
    std::vector<std::string> after;
    for (t_object *box : loaded)
        for (const char *n : names) after.push_back(attribute_text(box, n));
    EXPECT_EQ(after, before);
    EXPECT_STREQ(plexo_box_class_name(loaded[1]), "pitchstaff");

    // a third-of-a-unit colour survives the text form exactly
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    ASSERT_EQ(plexo_attr_get(loaded[1], gensym("bgcolor"), &argc, &argv), ERR_NONE);
    EXPECT_EQ(atom_getfloat(argv), 1.0 / 3);
    sysmem_freeptr(argv);

    for (t_object *box : {first, second, loaded[0], loaded[1]}) plexo_box_free(box);
    fs::remove(file);
}

// A save over an earlier file replaces it; one that fails halfway (here the
// process may write only a few bytes to a file) leaves the earlier file
// whole and no partial file behind.
TEST_F(PatchFiles, ASaveThatFailsHalfwayKeepsTheEarlierFile) {
    t_object *box = make_box("pitchstaff");
    // a folder of its own, so that what is left beside the file shows
    fs::path folder = temp_file("halfway");
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path file = folder / "earlier.json";
    std::ofstream(file) << "earlier";
    plexo_app::save_patch(file.string(), {box});
    std::vector<t_object *> loaded = plexo_app::load_patch(file.string());
    ASSERT_EQ(loaded.size(), 1u);
    plexo_box_free(loaded[0]);
#ifndef _WIN32
    std::ofstream(file, std::ios::trunc) << "earlier";
    std::set<fs::path> before;
    for (const auto &entry : fs::directory_iterator(file.parent_path())) before.insert(entry.path());
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string refused;
    try {
        plexo_app::save_patch(file.string(), {box});
    } catch (const plexo_app::PatchError &e) {
        refused = e.what();
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // the system's reason, not a bare "cannot write"
    EXPECT_EQ(refused, file.string() + ": cannot write the file: File too large");
    std::ifstream in(file);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "earlier");
    std::set<fs::path> after;
    for (const auto &entry : fs::directory_iterator(file.parent_path())) after.insert(entry.path());
    EXPECT_EQ(after, before);
#endif
    plexo_box_free(box);
    fs::remove_all(folder);
}

TEST_F(PatchFiles, ANonFiniteColourIsRefusedRatherThanWrittenAsNull) {
    t_object *box = make_box("pitchstaff");
    t_atom values[4];
    atom_setfloat(&values[0], HUGE_VAL);
    for (int i = 1; i < 4; ++i) atom_setfloat(&values[i], 1);
    plexo_attr_set(box, gensym("bgcolor"), 4, values);
    fs::path file = temp_file("infinite.json");
    try {
        plexo_app::save_patch(file.string(), {box});
        ADD_FAILURE() << "saved a colour that JSON cannot hold";
    } catch (const plexo_app::PatchError &e) {
        EXPECT_NE(std::string(e.what()).find("bgcolor"), std::string::npos) << e.what();
    }
    plexo_box_free(box);
    fs::remove(file);
}

// A box class with a saved text attribute, which pitchstaff lacks.
struct label_box {
    t_jbox box;
    t_symbol *label;
};

t_class *label_class = nullptr;

void *label_new(t_symbol *, int16_t argc, t_atom *argv) {
    t_dictionary *saved = object_dictionaryarg(argc, argv);
    auto *x = static_cast<label_box *>(object_alloc(label_class));
    if (!x) return nullptr;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    attr_dictionary_process(x, saved);
    jbox_ready(&x->box);
    return x;
}

void label_free(label_box *x) { jbox_free(&x->box); }

void label_entry(void *) {
    auto as_method = [](auto f) { return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f)); };
    label_class = class_new("labelled", as_method(label_new), as_method(label_free),
                            sizeof(label_box), nullptr, ARGS_MESSAGE, 0);
    label_class->c_flags |= CLASS_FLAG_DICTIONARY_ARG;
    jbox_initclass(label_class, 0);
    class_addattr(label_class, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr,
                                               offsetof(label_box, label)));
    class_attr_addattr_parse(label_class, "label", "save", gensym("long"), 0, "1");
    class_register(gensym("box"), label_class);
}

void register_label_class() {
    if (!plexo_class_find("labelled")) {
        ASSERT_EQ(plexo_module_register_static("labelled", ".", label_entry), ERR_NONE);
    }
}

// What a load would refuse, a save refuses too, so that every saved patch
// loads back.
TEST_F(PatchFiles, ATextALoadWouldRefuseIsRefusedBySave) {
    register_label_class();
    struct {
        std::string text;
        const char *complaint;
    } cases[] = {
        {"a\x01b", "attribute label: text holds a control character"},
        {std::string(1025, 'x'), "attribute label: text longer than 1024"},
    };
    fs::path file = temp_file("label.json");
    for (const auto &c : cases) {
        t_object *box = make_box("labelled");
        t_atom value;
        atom_setsym(&value, gensym(c.text.c_str()));
        plexo_attr_set(box, gensym("label"), 1, &value);
        try {
            plexo_app::save_patch(file.string(), {box});
            ADD_FAILURE() << "saved " << c.complaint;
        } catch (const plexo_app::PatchError &e) {
            EXPECT_EQ(std::string(e.what()), file.string() + ": " + c.complaint);
        }
        plexo_box_free(box);
    }
    // a plain text goes and comes back
    t_object *box = make_box("labelled");
    t_atom value;
    atom_setsym(&value, gensym("Staff 1"));
    plexo_attr_set(box, gensym("label"), 1, &value);
    plexo_app::save_patch(file.string(), {box});
    std::vector<t_object *> loaded = plexo_app::load_patch(file.string());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(attribute_text(loaded[0], "label"), "Staff 1");
    for (t_object *b : {box, loaded[0]}) plexo_box_free(b);
    fs::remove(file);
}

// 5000 boxes once saved into a file whose load then said "5000 boxes, more
// than 4096": a save refuses what its load would, before the file is
// touched.
TEST_F(PatchFiles, APatchALoadWouldRefuseIsNotSaved) {
    register_label_class();
    // boxes of a light class, as the count alone matters here
    std::vector<t_object *> boxes;
    for (int i = 0; i < 4097; ++i) boxes.push_back(make_box("labelled"));
    fs::path file = temp_file("too-many.json");
    std::ofstream(file) << "earlier";
    try {
        plexo_app::save_patch(file.string(), boxes);
        ADD_FAILURE() << "saved more boxes than a load takes";
    } catch (const plexo_app::PatchError &e) {
        EXPECT_EQ(std::string(e.what()), file.string() +
                                             ": not saved, as a load would refuse it: 4097 "
                                             "boxes, more than 4096");
    }
    {
        // closed before the next save: Windows replaces no open file
        std::ifstream in(file);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                  "earlier");
    }
    // the most a load takes is saved
    plexo_box_free(boxes.back());
    boxes.pop_back();
    plexo_app::save_patch(file.string(), boxes);
    EXPECT_NE(std::ifstream(file).get(), 'e');
    for (t_object *b : boxes) plexo_box_free(b);
    fs::remove(file);
}

struct hostile_case {
    const char *name;
    std::string text;
    const char *complaint;   // a part of the error message
};

std::string with_box(const std::string &box) {
    return R"({"format": "plexo-patch", "version": 1, "boxes": [)" + box + "]}";
}

// A patch of one pitchstaff box with these attribute members.
std::string attributes(const std::string &members) {
    return with_box(R"({"class": "pitchstaff", "attributes": {)" + members + "}}");
}

std::string many_boxes(size_t n) {
    std::string boxes;
    for (size_t i = 0; i < n; ++i)
        boxes += std::string(i ? "," : "") + R"({"class": "pitchstaff", "attributes": {}})";
    return with_box(boxes);
}

std::string huge_array(size_t n) {
    std::string values;
    for (size_t i = 0; i < n; ++i) values += std::string(i ? "," : "") + "1";
    return attributes(R"("mode": [)" + values + "]");
}

class HostilePatchFiles : public PatchFiles,
                          public ::testing::WithParamInterface<hostile_case> {};

TEST_P(HostilePatchFiles, AreRefusedWithTheirFaultAndMakeNoBox) {
    const hostile_case &c = GetParam();
    try {
        std::vector<t_object *> boxes = plexo_app::load_patch_text("p.json", c.text);
        for (t_object *b : boxes) plexo_box_free(b);
        ADD_FAILURE() << "loaded " << c.name;
    } catch (const plexo_app::PatchError &e) {
        std::string what = e.what();
        EXPECT_EQ(what.rfind("p.json: ", 0), 0u) << what;
        EXPECT_NE(what.find(c.complaint), std::string::npos) << what;
    }
}

const std::string good_box = R"({"class": "pitchstaff", "attributes": {"mode": [1]}})";

INSTANTIATE_TEST_SUITE_P(
    Table, HostilePatchFiles,
    ::testing::Values(
        hostile_case{"empty", "", "not valid JSON"},
        hostile_case{"truncated", with_box(good_box).substr(0, 60), "not valid JSON"},
        hostile_case{"garbage", "\x89PNG\r\n", "not valid JSON"},
        // the parser's quote of the bytes it stopped at is kept printable
        hostile_case{"bad_utf8", with_box("{\"class\": \"\xd9\xff\"}"), "last read: '\"?\?'"},
        hostile_case{"array_root", "[1, 2]", "expected a JSON object, found a array"},
        hostile_case{"number_root", "42", "expected a JSON object"},
        hostile_case{"no_format", R"({"version": 1, "boxes": []})", "missing \"format\""},
        hostile_case{"other_format", R"({"format": "x", "version": 1, "boxes": []})",
                     "not a patch file"},
        hostile_case{"future_version", R"({"format": "plexo-patch", "version": 2, "boxes": []})",
                     "unsupported version 2"},
        hostile_case{"boxes_object", R"({"format": "plexo-patch", "version": 1, "boxes": {}})",
                     "\"boxes\" must be an array"},
        hostile_case{"unknown_member", R"({"format": "plexo-patch", "version": 1, "boxes": [], "x": 1})",
                     "unknown member \"x\""},
        hostile_case{"box_not_object", with_box("7"), "box 0: expected an object"},
        hostile_case{"class_number", with_box(R"({"class": 5, "attributes": {}})"),
                     "\"class\" must be a string"},
        hostile_case{"unknown_class", with_box(good_box + R"(,{"class": "nosuch", "attributes": {}})"),
                     "box 1: unknown class \"nosuch\""},
        hostile_case{"misspelt_class", with_box(R"({"class": "pitchstaf", "attributes": {}})"),
                     "box 0: unknown class \"pitchstaf\": did you mean pitchstaff?"},
        hostile_case{"no_attributes", with_box(R"({"class": "pitchstaff"})"),
                     "missing \"attributes\""},
        hostile_case{"attributes_array", with_box(R"({"class": "pitchstaff", "attributes": []})"),
                     "\"attributes\" must be an object"},
        hostile_case{"unknown_attribute",
                     attributes(R"("volume": [1])"),
                     "no such attribute"},
        hostile_case{"value_not_array",
                     attributes(R"("mode": 1)"),
                     "expected an array of values"},
        hostile_case{"no_values",
                     attributes(R"("mode": [])"),
                     "no values"},
        hostile_case{"text_for_integer",
                     attributes(R"("mode": ["1"])"),
                     "a long attribute cannot hold a JSON string"},
        hostile_case{"float_for_integer",
                     attributes(R"("clefs": [0.5])"),
                     "value 0: 0.5 has a point or an exponent, and an integer attribute takes"},
        hostile_case{"whole_float_for_integer",
                     attributes(R"("mode": [1.0])"),
                     "value 0: 1.0 has a point or an exponent"},
        hostile_case{"null_colour",
                     attributes(R"("bgcolor": [null, 0, 0, 1])"),
                     "cannot hold a JSON null"},
        hostile_case{"nested_value",
                     attributes(R"("bgcolor": [[1], 0, 0, 1])"),
                     "cannot hold a JSON array"},
        hostile_case{"infinite_number",
                     attributes(R"("bgcolor": [1e999, 0, 0, 1])"),
                     "number overflow"},
        hostile_case{"integer_too_large",
                     attributes(R"("mode": [18446744073709551615])"),
                     "value 0: 18446744073709551615 is beyond the 64-bit integer range"},
        // beyond 64 bits unsigned the parser keeps the number as a float
        hostile_case{"integer_beyond_64_bits",
                     attributes(R"("mode": [99999999999999999999])"),
                     "value 0: 1e+20 is beyond the 64-bit integer range"},
        hostile_case{"negative_integer_beyond_64_bits",
                     attributes(R"("mode": [-9223372036854775809])"),
                     "is beyond the 64-bit integer range"},
        // a key given twice once took its last value silently
        hostile_case{"key_twice_in_attributes", attributes(R"("mode": [1], "mode": [0])"),
                     "the key \"mode\" is given twice in one object"},
        hostile_case{"key_twice_in_box",
                     with_box(R"({"class": "pitchstaff", "class": "chord", "attributes": {}})"),
                     "the key \"class\" is given twice in one object"},
        // found by the patch fuzzer: the empty key given twice ended the
        // program instead of refusing the file
        hostile_case{"empty_key_twice", attributes(R"("": [1], "": [0])"),
                     "the key \"\" is given twice in one object"},
        // where no members are known the keys are checked once the object
        // is read: the first key given again is named, in the file's order
        hostile_case{"key_twice_in_a_value",
                     attributes(R"("mode": [{"b": 1, "a": 1, "b": 2, "a": 2}])"),
                     "the key \"b\" is given twice in one object"},
        hostile_case{"key_twice_at_the_top",
                     R"({"format": "plexo-patch", "version": 1, "version": 1, "boxes": []})",
                     "the key \"version\" is given twice in one object"},
        hostile_case{"huge_array", huge_array(100000),
                     "box 0 attribute \"mode\": more than 256 values"},
        // a box's place and size are held to the rule of .attr and the page
        hostile_case{"rect_of_zero_size", attributes(R"("patching_rect": [0, 0, 0, 0])"),
                     "p.json: box 0 attribute \"patching_rect\": patching_rect takes X Y WIDTH "
                     "HEIGHT: four numbers, the position from -100000 to 100000, the width and "
                     "height from 1 to 4096 (value 2 is beyond it)"},
        hostile_case{"rect_of_negative_height",
                     attributes(R"("patching_rect": [0, 0, 75, -198])"), "(value 3 is beyond it)"},
        hostile_case{"rect_below_one", attributes(R"("patching_rect": [0, 0, 0.5, 198])"),
                     "(value 2 is beyond it)"},
        hostile_case{"rect_too_wide", attributes(R"("patching_rect": [0, 0, 4097, 198])"),
                     "(value 2 is beyond it)"},
        hostile_case{"rect_far_away", attributes(R"("patching_rect": [1e300, 0, 75, 198])"),
                     "(value 0 is beyond it)"},
        hostile_case{"rect_far_up", attributes(R"("patching_rect": [0, -100001, 75, 198])"),
                     "(value 1 is beyond it)"},
        hostile_case{"rect_of_two_values", attributes(R"("patching_rect": [10, 20])"),
                     "(2 given)"},
        hostile_case{"rect_of_five_values", attributes(R"("patching_rect": [0, 0, 75, 198, 1])"),
                     "(5 given)"},
        hostile_case{"rect_in_a_later_box",
                     with_box(good_box + std::string(R"(, {"class": "chord", "attributes": )") +
                              R"({"patching_rect": [0, 0, 75, 0]}})"),
                     "p.json: box 1 attribute \"patching_rect\": patching_rect takes"},
        hostile_case{"too_many_boxes", many_boxes(5000), "5000 boxes, more than 4096"},
        hostile_case{"deep_nesting", std::string(200000, '['), "nested deeper than"},
        hostile_case{"deep_values",
                     attributes(R"("mode": [[[[[[1]]]]]])"),
                     "nested deeper than"},
        // a zero byte would cut a name short in the host, a line end would
        // split a transcript line
        hostile_case{"zero_byte_in_name", attributes(R"("mode\u0000x": [1])"),
                     "holds a control character"},
        hostile_case{"zero_byte_in_class",
                     with_box(R"({"class": "pitchstaff\u0000x", "attributes": {}})"),
                     "holds a control character"},
        hostile_case{"zero_byte_in_text", attributes(R"("style": ["a\u0000"])"),
                     "holds a control character"},
        hostile_case{"line_end_in_text", attributes(R"("style": ["a\nb"])"),
                     "holds a control character"},
        hostile_case{"escape_in_text", attributes(R"("style": ["\u001b[2J"])"),
                     "holds a control character"},
        hostile_case{"long_text", attributes(R"("style": [")" + std::string(1025, 'x') + "\"]"),
                     "value 0: text longer than 1024"},
        hostile_case{"long_name", attributes("\"" + std::string(100000, 'm') + "\": [1]"),
                     "box 0: an attribute name: text longer than 1024"},
        // the parser took a zero byte for the end of the text and loaded the
        // patch before it
        hostile_case{"zero_byte_after_the_json",
                     with_box(good_box) + std::string("\0{\"x\": 1}", 9),
                     "not valid JSON (a zero byte at byte 104)"},
        hostile_case{"text_after_the_json", with_box(good_box) + " {}", "not valid JSON"},
        // a save writes the integer 1; 1.0 and 1e0 were taken for it
        hostile_case{"version_with_a_point",
                     R"({"format": "plexo-patch", "version": 1.0, "boxes": []})",
                     "unsupported version 1.0"},
        hostile_case{"version_with_an_exponent",
                     R"({"format": "plexo-patch", "version": 1e0, "boxes": []})",
                     "unsupported version 1.0"},
        hostile_case{"version_as_text",
                     R"({"format": "plexo-patch", "version": "1", "boxes": []})",
                     "unsupported version \"1\""}),
    [](const auto &row) { return std::string(row.param.name); });

// An attribute's values are counted as they are read: a list past the limit
// is refused at its 257th value, so that the file's end is never reached
// (a list without its end would be refused as no JSON otherwise) and what
// is read stays 256 values, however long the list.
TEST_F(PatchFiles, AValueListPastTheLimitIsRefusedAsItIsRead) {
    std::string values;
    for (size_t i = 0; i < 1000000; ++i) values += i ? ",1" : "1";
    const std::string open_list =
        R"({"format": "plexo-patch", "version": 1, "boxes": [{"class": "pitchstaff", )"
        R"("attributes": {"mode": [)" + values;
    for (const std::string &text : {open_list, open_list + "]}}]}"}) {
        try {
            plexo_app::load_patch_text("p.json", text);
            ADD_FAILURE() << "loaded a million values";
        } catch (const plexo_app::PatchError &e) {
            EXPECT_EQ(std::string(e.what()),
                      "p.json: box 0 attribute \"mode\": more than 256 values");
        }
    }
    // the most an attribute takes, each a value of a list of values
    std::string most;
    for (size_t i = 0; i < 256; ++i) most += i ? ",0.5" : "0.5";
    std::vector<t_object *> boxes =
        plexo_app::load_patch_text("p.json", attributes(R"("fgcolor": [)" + most + "]"));
    EXPECT_EQ(boxes.size(), 1u);
    for (t_object *b : boxes) plexo_box_free(b);
}

// The edges of the rule for a box's place and size load.
TEST_F(PatchFiles, ABoxRectIsHeldToOneRule) {
    std::vector<t_object *> boxes = plexo_app::load_patch_text(
        "p.json", attributes(R"("patching_rect": [-100000, 100000.0, 1, 4096])"));
    ASSERT_EQ(boxes.size(), 1u);
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    ASSERT_EQ(plexo_attr_get(boxes[0], gensym("patching_rect"), &argc, &argv), ERR_NONE);
    ASSERT_EQ(argc, 4);
    const double expected[] = {-100000, 100000, 1, 4096};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(atom_getfloat(&argv[i]), expected[i]) << i;
    sysmem_freeptr(argv);
    for (t_object *b : boxes) plexo_box_free(b);
}

// The name of the patch stands once before its fault: the page's upload,
// named "the patch", once read "the patch: the patch: unknown member".
TEST_F(PatchFiles, APatchFaultIsNamedOnce) {
    struct {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"format": "plexo-patch", "version": 1, "boxes": [], "x": 1})",
         "the patch: unknown member \"x\""},
        {R"({"version": 1, "boxes": []})", "the patch: missing \"format\""},
        {with_box(R"({"class": "pitchstaff", "attributes": {}, "y": 0})"),
         "the patch: box 0: unknown member \"y\""},
        {with_box(good_box + R"(, {"attributes": {}})"), "the patch: box 1: missing \"class\""},
    };
    for (const auto &c : cases) {
        try {
            plexo_app::load_patch_text("the patch", c.text);
            ADD_FAILURE() << "loaded " << c.text;
        } catch (const plexo_app::PatchError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The largest patch a load reads (4 MiB), made of many short keys, the
// worst case of an ordered object that searches its keys: refused, with the
// fault each place has, as it is read. (A 4 MiB file of unique keys once
// took minutes to be refused.)
TEST_F(PatchFiles, AFileOfManyKeysIsRefusedForItsFault) {
    constexpr size_t most = 4 << 20;
    // "k1":0,"k2":0,... up to the size a load takes
    auto keys = [](size_t bytes) {
        std::string members;
        for (size_t i = 0; members.size() + 16 < bytes; ++i)
            members += std::string(i ? "," : "") + "\"" + std::to_string(i) + "\":0";
        return members;
    };
    struct {
        const char *name;
        std::string text;
        std::string message;
    } cases[] = {
        {"at the top", "{" + keys(most - 2) + "}", "p.json: unknown member \"0\""},
        {"in a box", with_box(R"({"class": "pitchstaff", )" + keys(most - 200) + "}"),
         "p.json: box 0: unknown member \"0\""},
        {"in the attributes", attributes(keys(most - 200)), "p.json: box 0: too many attributes"},
        // where the format has no members to know, the keys are read whole
        {"in the format",
         R"({"version": 1, "boxes": [], "format": {)" + keys(most - 100) + "}}",
         "p.json: not a patch file (\"format\" is not \"plexo-patch\")"},
        {"in a value", attributes(R"("mode": [{)" + keys(most - 200) + "}]"),
         "p.json: box 0 attribute \"mode\" value 0: a long attribute cannot hold a JSON object"},
    };
    for (const auto &c : cases) {
        ASSERT_LE(c.text.size(), most) << c.name;
        try {
            plexo_app::load_patch_text("p.json", c.text);
            ADD_FAILURE() << "loaded the keys " << c.name;
        } catch (const plexo_app::PatchError &e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
    }
}

TEST_F(PatchFiles, ABadBoxAfterGoodOnesLeavesNoBoxMade) {
    // the first box would be made; the second's class is unknown
    std::string text = with_box(good_box + "," + good_box + R"(,{"class": "x", "attributes": {}})");
    EXPECT_THROW(plexo_app::load_patch_text("p.json", text), plexo_app::PatchError);
    // TearDown checks that no box's memory is left behind
}

TEST_F(PatchFiles, ABoxTheHostCannotMakeIsReportedAndNothingIsLeft) {
    plexo_sysmem_fail_next(1);
    try {
        plexo_app::load_patch_text("p.json", with_box(good_box + "," + good_box));
        ADD_FAILURE() << "loaded without memory";
    } catch (const plexo_app::PatchError &e) {
        EXPECT_NE(std::string(e.what()).find("box 0: the class refused it or memory ran out"),
                  std::string::npos)
            << e.what();
    }
    plexo_sysmem_fail_next(0);
}

// What is not a regular file is refused unread: a FIFO without a writer
// once made a load wait for ever, and a source without end could fill the
// memory. A regular file is held to the size limit.
TEST_F(PatchFiles, FilesThatAreNotRegularFilesAreRefusedByName) {
    fs::path big = temp_file("big.json");
    std::ofstream(big) << "{";
    fs::resize_file(big, (4 << 20) + 1);
    struct {
        std::string path;
        const char *complaint;
    } cases[] = {
        {fs::temp_directory_path().string(), "is a folder, not a patch file"},
        {big.string(), "larger than 4194304 bytes"},
#ifndef _WIN32
        {"/dev/zero", "is a device, not a patch file"},
        {temp_file("fifo.json").string(), "is a FIFO, not a patch file"},
#endif
    };
#ifndef _WIN32
    fs::remove(temp_file("fifo.json"));
    ASSERT_EQ(mkfifo(temp_file("fifo.json").c_str(), 0644), 0);
#endif
    for (const auto &c : cases) {
        try {
            plexo_app::load_patch(c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const plexo_app::PatchError &e) {
            EXPECT_EQ(std::string(e.what()), c.path + ": " + c.complaint);
        }
    }
    fs::remove(big);
    fs::remove(temp_file("fifo.json"));
}

// The system's reason is given: a missing file and a loop of links once
// both read "cannot open the file".
TEST_F(PatchFiles, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    struct {
        std::string path;
        const char *reason;
    } cases[] = {
        {"/nonexistent/dir/patch.json", "No such file or directory"},
#ifndef _WIN32
        {temp_file("loop.json").string(), "Too many levels of symbolic links"},
#endif
    };
#ifndef _WIN32
    fs::remove(temp_file("loop.json"));
    fs::create_symlink(temp_file("loop.json"), temp_file("loop.json"));
#endif
    for (const auto &c : cases) {
        try {
            plexo_app::load_patch(c.path);
            ADD_FAILURE() << c.path;
        } catch (const plexo_app::PatchError &e) {
            EXPECT_EQ(std::string(e.what()), c.path + ": cannot open the file: " + c.reason);
        }
    }
    fs::remove(temp_file("loop.json"));
}

// Through the script commands: a refused load is a bad line, and the boxes
// of the open patch are still there and unchanged.
TEST_F(PatchFiles, ARefusedLoadLeavesTheOpenPatchAsItWas) {
    fs::path bad = temp_file("bad.json");
    std::ofstream(bad) << with_box(good_box + R"(,{"class": "pitchstaff", "attributes": {"mode": "x"}})");
    app_test::recorded_session patch;
    ASSERT_EQ(patch.run(".new pitchstaff @mode 1"), "");
    ASSERT_EQ(patch.run("60 100"), "");
    EXPECT_NE(patch.run(".load " + bad.string()), "");
    ASSERT_EQ(patch.run(".get mode"), "");
    ASSERT_EQ(patch.run(".getvalue"), "");
    EXPECT_EQ(patch.transcript_text(), "out 1 100\nout 0 60\nmode 1\nvalue 60 100\n");
    fs::remove(bad);
}

}  // namespace
