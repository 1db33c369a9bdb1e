// What the built Windows binaries show the loader and the host: the module's
// single export, its resource table byte for byte, and that no compiler
// run-time DLL has to be shipped beside anything.
#include "windows/pe_reader.h"
#include "windows/windows_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t machine_x86_64 = 0x8664;
constexpr uint16_t characteristic_dll = 0x2000;
constexpr uint32_t language_en_us = 1033;
constexpr uint32_t type_rcdata = 10;
constexpr uint32_t type_version = 16;
constexpr uint32_t type_manifest = 24;

std::string module_path() { return windows_tree::build_dir() + "/modules/pitchstaff.dll"; }

// Parses the DLL on the first call and keeps it until the process ends, so pointers into its
// resources stay valid. If read_image throws, the static stays unset and the next call tries
// again. Call it only after SetUp has found the file.
const pe::image &module_image()
{
    static const pe::image image = pe::read_image(module_path());
    return image;
}

// Returns all matches, not just the first, so that a caller can assert there is exactly one. An
// absent resource gives an empty vector, so check the size before using found[0].
std::vector<const pe::resource *> find_resources(const pe::resource_key &type,
                                                 const pe::resource_key &name)
{
    std::vector<const pe::resource *> found;
    for (const pe::resource &r : module_image().resources)
        if (r.type == type && r.name == name) found.push_back(&r);
    return found;
}

std::string as_text(const std::vector<uint8_t> &bytes) { return {bytes.begin(), bytes.end()}; }

// The UTF-16 form of an ASCII text, as the version resource stores its keys.
std::string utf16(const std::string &ascii)
{
    std::string wide;
    // The braces append two chars, the zero included: "ab" becomes the four bytes 61 00 62 00.
    for (char c : ascii) wide += {c, '\0'};
    return wide;
}

// Does no bounds check: the caller must first assert that offset + 4 lies within the bytes. The
// copy works at any alignment and takes the host's byte order.
uint32_t read_u32(const std::vector<uint8_t> &bytes, std::size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class ModuleImage : public ::testing::Test {
protected:
    // A skip or fatal failure raised here keeps the test body from running, so no body parses a
    // missing file.
    void SetUp() override { REQUIRE_WINDOWS_FILE(module_path()); }
};

TEST_F(ModuleImage, IsA64BitDll)
{
    EXPECT_EQ(module_image().machine, machine_x86_64);
    EXPECT_TRUE(module_image().characteristics & characteristic_dll);
}

TEST_F(ModuleImage, ExportsExtMainAndNothingElse)
{
    EXPECT_EQ(module_image().export_names, std::vector<std::string>{"ext_main"});
    // No export by ordinal alone either.
    EXPECT_EQ(module_image().export_function_count, 1u);
}

struct expected_resource {
    pe::resource_key type;
    const char *name;
    const char *file;   // the source file whose bytes it must hold
};

// Used twice: each row is a NamedResource case, and HoldsNoOtherResources builds its full list of
// keys from the table. A resource added to the DLL therefore needs a row here. The last row's type
// is a name, not a number.
const expected_resource expected_resources[] = {
    {pe::id_key(type_rcdata), "PITCHSTAFF-GCLEF", "resources/pitchstaff-gclef.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-FCLEF", "resources/pitchstaff-fclef.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-NOTEHEAD", "resources/pitchstaff-notehead.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-SHARP", "resources/pitchstaff-sharp.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-FLAT", "resources/pitchstaff-flat.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-NATURAL", "resources/pitchstaff-natural.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-DOUBLESHARP", "resources/pitchstaff-doublesharp.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-A", "resources/pitchstaff-label-A.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-B", "resources/pitchstaff-label-B.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-C", "resources/pitchstaff-label-C.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-D", "resources/pitchstaff-label-D.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-E", "resources/pitchstaff-label-E.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-F", "resources/pitchstaff-label-F.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-G", "resources/pitchstaff-label-G.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-0", "resources/pitchstaff-label-0.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-1", "resources/pitchstaff-label-1.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-2", "resources/pitchstaff-label-2.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-3", "resources/pitchstaff-label-3.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-4", "resources/pitchstaff-label-4.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-5", "resources/pitchstaff-label-5.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-6", "resources/pitchstaff-label-6.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-7", "resources/pitchstaff-label-7.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-8", "resources/pitchstaff-label-8.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-9", "resources/pitchstaff-label-9.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-MINUS", "resources/pitchstaff-label-minus.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-SHARP", "resources/pitchstaff-label-sharp.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-LABEL-FLAT", "resources/pitchstaff-label-flat.svg"},
    {pe::id_key(type_rcdata), "PITCHSTAFF-DOCS", "resources/pitchstaff-docs.md"},
    {pe::name_key("ZEBOBJECTPROPERTIES"), "ZEBOBJECTPROPERTIES", "resources/ZEBOBJECTPROPERTIES"},
};

// ModuleImage brings the file check and the one ::testing::Test base; WithParamInterface adds only
// GetParam. TestWithParam would bring a second Test base.
class NamedResource : public ModuleImage,
                      public ::testing::WithParamInterface<expected_resource> {};

TEST_P(NamedResource, HoldsTheFileOnceInUsEnglish)
{
    const expected_resource &e = GetParam();
    auto found = find_resources(e.type, pe::name_key(e.name));
    // The reader yields one resource per language, so a second language under the same type and
    // name fails here too. The assertion must stop the test, since found[0] is read next.
    ASSERT_EQ(found.size(), 1u) << pe::key_text(e.type) << "/" << e.name;
    EXPECT_EQ(found[0]->language, language_en_us);
    std::vector<uint8_t> expected = windows_tree::source_file(e.file);
    // The std::string makes this compare the text; == on two char pointers would compare
    // addresses.
    if (e.name == std::string("PITCHSTAFF-DOCS")) {
        // the build writes the project's version into the page's words
        std::string text(expected.begin(), expected.end());
        const std::string placeholder = "@PITCHSTAFF_VERSION@";
        size_t at = text.find(placeholder);
        ASSERT_NE(at, std::string::npos) << e.file << " names no version";
        text.replace(at, placeholder.size(), PITCHSTAFF_VERSION_TEXT);
        // Only the first placeholder was replaced. A second one stops the test here, with the
        // file's name, before the byte comparison.
        ASSERT_EQ(text.find(placeholder), std::string::npos) << e.file;
        expected.assign(text.begin(), text.end());
    }
    EXPECT_EQ(found[0]->bytes, expected);
}

INSTANTIATE_TEST_SUITE_P(Resources, NamedResource, ::testing::ValuesIn(expected_resources),
                         [](const auto &row) {
                             // GoogleTest takes only letters, digits and underscores in a case
                             // name, so PITCHSTAFF-LABEL-A runs as PITCHSTAFF_LABEL_A. The results
                             // must stay unique.
                             std::string name = row.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(ModuleImage, ObjectPropertiesAreTheHostsThirtyEightBytes)
{
    // Spelled out here, so that a changed source file is caught too.
    const std::string expected = "{\r\n  \"zebfactoryexternal\" : \"yes\"\r\n}\r\n";
    // Checks the literal above, not the DLL: 3 bytes for the opening line, 32 for the property and
    // 3 for the closing line.
    ASSERT_EQ(expected.size(), 38u);
    auto found = find_resources(pe::name_key("ZEBOBJECTPROPERTIES"),
                                pe::name_key("ZEBOBJECTPROPERTIES"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(as_text(found[0]->bytes), expected);
}

TEST_F(ModuleImage, ManifestAsksToRunAsInvokerWithoutUiAccess)
{
    // Id 2 is the manifest id Windows uses for a DLL; an executable's own manifest has id 1.
    auto found = find_resources(pe::id_key(type_manifest), pe::id_key(2));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->language, language_en_us);
    std::string manifest = as_text(found[0]->bytes);
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos)
        << manifest;
}

TEST_F(ModuleImage, VersionResourceDescribesTheDllOfThisVersion)
{
    auto found = find_resources(pe::id_key(type_version), pe::id_key(1));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->language, language_en_us);
    // The key VS_VERSION_INFO takes 32 bytes with its terminator, and 6 + 32 = 38 is padded to 40.
    // The fixed part is 52 bytes long, hence the 92 below.
    const std::vector<uint8_t> &v = found[0]->bytes;
    // The fixed part follows the 6-byte header and the key, padded to 40.
    ASSERT_GE(v.size(), 92u);
    // The signature that opens the fixed part. If it is not at 40, the offsets below mean nothing,
    // so the test stops.
    ASSERT_EQ(read_u32(v, 40), 0xfeef04bdu);
    // Each half of the version packs two 16-bit numbers, the more significant on top: 1.2.3 gives
    // 0x00010002 here and 0x00030000 at offset 52.
    EXPECT_EQ(read_u32(v, 48), (uint32_t{PITCHSTAFF_VERSION_MAJOR} << 16) | PITCHSTAFF_VERSION_MINOR);
    EXPECT_EQ(read_u32(v, 52), uint32_t{PITCHSTAFF_VERSION_PATCH} << 16);
    EXPECT_EQ(read_u32(v, 76), 2u) << "file type VFT_DLL";
    std::string text = as_text(v);
    EXPECT_NE(text.find(utf16("OriginalFilename")), std::string::npos);
    EXPECT_NE(text.find(utf16("pitchstaff.dll")), std::string::npos);
    EXPECT_NE(text.find(utf16("MIT License: see LICENSE.txt")), std::string::npos)
        << "the license is named where Windows shows the file's properties";
}

TEST_F(ModuleImage, HoldsNoOtherResources)
{
    std::vector<std::string> keys;
    for (const pe::resource &r : module_image().resources)
        keys.push_back(pe::key_text(r.type) + "/" + pe::key_text(r.name));
    // The table and the DLL may list resources in different orders, so both lists are sorted.
    // Duplicates are kept: a key stored in two languages appears twice and fails the comparison.
    std::sort(keys.begin(), keys.end());
    // the named resources above, the version and the manifest
    std::vector<std::string> expected = {"#16/#1", "#24/#2"};
    for (const expected_resource &e : expected_resources)
        expected.push_back(pe::key_text(e.type) + "/" + e.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
}

// Every binary a user or the tests run must load with the system's DLLs and
// PlexoAPI.dll alone: the compiler's run-time DLLs all start with "lib".
class SelfContainedBinary : public ::testing::TestWithParam<const char *> {};

TEST_P(SelfContainedBinary, ImportsNoCompilerRuntimeDll)
{
    std::string path = windows_tree::build_dir() + "/" + GetParam();
    REQUIRE_WINDOWS_FILE(path);
    // Each name is copied because it is lowered in place. The loop's range refers to a member of
    // the temporary image, which keeps that image alive until the loop ends.
    for (std::string dll : pe::read_image(path).import_dlls) {
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Searching backwards from position 0 can match only at the start: "libexample.dll" gives
        // 0 and fails, while "mylib.dll" gives npos and passes.
        EXPECT_NE(dll.rfind("lib", 0), 0u) << GetParam() << " needs " << dll;
    }
}

INSTANTIATE_TEST_SUITE_P(Binaries, SelfContainedBinary,
                         ::testing::Values("modules/pitchstaff.dll", "bin/PlexoAPI.dll",
                                           "bin/plexo.exe"),
                         [](const auto &row) {
                             std::string name = row.param;
                             // Keeps what lies between the slash and the dot. For
                             // "modules/pitchstaff.dll" these are at 7 and 18, so substr(8, 10)
                             // gives "pitchstaff". A path with a dot before its slash would break
                             // this.
                             return name.substr(name.find('/') + 1, name.find('.') - name.find('/') - 1);
                         });

TEST_F(ModuleImage, ReachesTheHostThroughPlexoApiDll)
{
    const auto &dlls = module_image().import_dlls;
    EXPECT_NE(std::find(dlls.begin(), dlls.end(), "PlexoAPI.dll"), dlls.end());
}

// A host that keeps no layers exports no layer calls: the module looks
// them up when it loads instead of importing them, so that it loads there.
TEST_F(ModuleImage, ImportsNoLayerCallOfTheHost)
{
    // at() throws if the DLL is not imported at all, which GoogleTest reports as a failure.
    const auto &names = module_image().import_names.at("PlexoAPI.dll");
    // Proves that the list of names was really read; with an empty list the loop below would pass
    // without checking anything.
    EXPECT_NE(std::find(names.begin(), names.end(), "gensym"), names.end());
    for (const char *call :
         {"jbox_start_layer", "jbox_end_layer", "jbox_paint_layer", "jbox_invalidate_layer"})
        EXPECT_EQ(std::find(names.begin(), names.end(), call), names.end()) << call;
}

}  // namespace
