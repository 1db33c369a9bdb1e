// Loading modules and serving their resources: a module linked into the
// program with a resource folder, and tiny module files loaded from disk.
#include "runtime/runtime_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace runtime_test;
namespace fs = std::filesystem;

namespace {

// Holds the reference static_entry was last called with. A test reads it right after registering,
// because the next registration replaces it.
void *static_reference = nullptr;
void static_entry(void *module) { static_reference = module; }

void write_file(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string resource(void *module, const char *name) {
    t_atom type;
    atom_setsym(&type, common_symbols_gettable()[COMMON_SYM_RESOURCE_TYPE]);
    void *data = reinterpret_cast<void *>(&type);
    uint32_t size = 99;
    jgraphics_get_resource_data(module, name, 1, &type, &data, &size);
    if (!data) return size == 0 ? "<none>" : "<bad size>";
    return std::string(static_cast<const char *>(data), size);
}

bool on_windows() { return std::string(plexo_module_suffix()) == ".dll"; }

class Modules : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The fixture's own address goes into the name, which keeps two fixtures alive together in
        // one process in separate folders.
        dir_ = fs::temp_directory_path() /
               ("plexo-modules-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        RuntimeTest::TearDown();
    }
    fs::path dir_;
};

}  // namespace

TEST_F(Modules, AStaticModuleServesItsFolderByNameOrStemInAnyCase) {
    write_file(dir_ / "Glyph-One.svg", "<svg id=\"one\"/>");
    write_file(dir_ / "PLAIN", "plain");
    write_file(dir_ / "empty.txt", "");
    ASSERT_EQ(plexo_module_register_static("static", dir_.string().c_str(), static_entry), ERR_NONE);
    ASSERT_NE(static_reference, nullptr);
    struct Case {
        const char *name;
        const char *expected;
    };
    // A file answers to its full name or its stem, in any case, but not to part of a stem: "glyph"
    // does not reach Glyph-One.svg. A file of zero bytes gives the same null and 0 as a missing
    // one.
    const Case cases[] = {
        {"glyph-one", "<svg id=\"one\"/>"}, {"GLYPH-ONE", "<svg id=\"one\"/>"},
        {"Glyph-One.svg", "<svg id=\"one\"/>"}, {"plain", "plain"},
        {"empty", "<none>"}, {"missing", "<none>"}, {"glyph", "<none>"},
    };
    for (const Case &c : cases) EXPECT_EQ(resource(static_reference, c.name), c.expected) << c.name;
}

TEST_F(Modules, ResourceBytesLiveAsLongAsTheModule) {
    write_file(dir_ / "clef.svg", "<svg/>");
    plexo_module_register_static("lasting", dir_.string().c_str(), static_entry);
    void *module = static_reference;
    void *first = nullptr, *second = nullptr;
    uint32_t size = 0;
    jgraphics_get_resource_data(module, "clef", 0, nullptr, &first, &size);
    // With the file gone, the second lookup can succeed only from bytes the host already holds. It
    // asks in another case and must still get the same pointer.
    fs::remove(dir_ / "clef.svg");
    jgraphics_get_resource_data(module, "CLEF", 0, nullptr, &second, &size);
    EXPECT_EQ(first, second);
    ASSERT_EQ(size, 6u);
    EXPECT_EQ(std::string(static_cast<const char *>(second), size), "<svg/>");
}

TEST_F(Modules, AnUnknownModuleReferenceHasNoResources) {
    // The address of a local variable is a non-null reference that no registration handed out.
    int stranger = 0;
    EXPECT_EQ(resource(&stranger, "clef"), "<none>");
    EXPECT_EQ(plexo_module_register_static("none", "", nullptr), ERR_INVALID_PTR);
}

// From a folder whose name is not ASCII, given in UTF-8 as every name is:
// on Windows such a folder once could not be loaded from (error 126).
TEST_F(Modules, LoadingADirectoryLoadsEveryModuleInNameOrder) {
    // beside the test's folder, which goes at its end: Windows removes no
    // module in use, and a module is never unloaded
    fs::path copy = fs::temp_directory_path() / fs::path(u8"plexo-modules-\u00e9\u266a");
    std::error_code ignored;
    fs::remove_all(copy, ignored);
    fs::copy(RUNTIME_TINY_MODULE_DIR, copy, fs::copy_options::recursive);
    // u8string gives UTF-8 on every platform, while string() on Windows gives the native narrow
    // encoding. The iterator pair then copies the char8_t units into plain chars unchanged.
    std::u8string name = copy.u8string();
    char error[512] = "";
    ASSERT_EQ(plexo_module_load_dir(std::string(name.begin(), name.end()).c_str(), error, sizeof error),
              ERR_NONE)
        << error;
    // An assertion that stops the test, since the next lines index the first two entries. More
    // lines than two are allowed.
    ASSERT_GE(reports_.console.size(), 2u);
    EXPECT_EQ(reports_.console[0], "loaded a_tiny");
    EXPECT_EQ(reports_.console[1], "loaded b_tiny");
    t_class *c = plexo_class_find("b_tiny");
    ASSERT_NE(c, nullptr);

    t_object *box = plexo_box_new(c, nullptr);
    ASSERT_NE(box, nullptr);
    char text[PLEXO_ASSIST_TEXT_SIZE] = "";
    // tiny_assist asks for "GREETING" only when its `which` is 1, so 0 takes the path without data
    // and writes "none".
    plexo_box_assist(box, 0, 0, text);
    EXPECT_STREQ(text, "none");
    plexo_box_assist(box, 1, 0, text);
    // a Windows module carries its resources in a table of its own
    EXPECT_STREQ(text, on_windows() ? "hello from a resource table" : "hello from a resource");
    plexo_box_free(box);
}

TEST_F(Modules, FailuresSayWhy) {
    char error[256] = "";
    std::string missing = (dir_ / ("nowhere" + std::string(plexo_module_suffix()))).string();
    EXPECT_EQ(plexo_module_load(missing.c_str(), error, sizeof error), ERR_GENERIC);
    EXPECT_NE(std::string(error), "");

    std::string fake = (dir_ / ("fake" + std::string(plexo_module_suffix()))).string();
    write_file(fake, "not a module");
    char small[8];
    // Filled without a terminator, so the length of 7 below (8 bytes less the final zero) shows
    // that the call itself ended the text.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(plexo_module_load(fake.c_str(), small, sizeof small), ERR_GENERIC);
    EXPECT_EQ(std::strlen(small), 7u) << "the reason is cut to the buffer";

    // Emptied so that the reason left by the first failure cannot satisfy the check below.
    error[0] = '\0';
    EXPECT_EQ(plexo_module_load_dir(dir_.string().c_str(), error, sizeof error), ERR_GENERIC)
        << "the directory holds a file that is no module";
    EXPECT_NE(std::string(error), "");
    EXPECT_EQ(plexo_module_load_dir((dir_ / "absent").string().c_str(), error, sizeof error), ERR_GENERIC);
    EXPECT_EQ(plexo_module_load(nullptr, error, sizeof error), ERR_GENERIC);
}
