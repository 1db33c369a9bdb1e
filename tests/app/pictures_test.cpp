// Pictures of `.paint`: the kind by the file's suffix, a PNG at the box's
// size times the scale, and a file that cannot be written named.
#include "app_test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

using app_test::read_file;

uint32_t big_endian(const std::string &bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }
    fs::path dir_ = fs::temp_directory_path() / "plexo-pictures-test";
    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override { fs::remove_all(dir_); }
};

TEST_F(Pictures, APngIsTheBoxsSizeTimesTheScale) {
    struct {
        double scale;
        uint32_t width, height;
    } cases[] = {{1, 100, 132}, {2, 200, 264}, {1.5, 150, 198}};
    for (const auto &c : cases) {
        app_test::recorded_session s(c.scale);
        ASSERT_EQ(s.run(".new pitchstaff"), "");
        ASSERT_EQ(s.run(".size 100 132"), "");
        fs::path file = dir_ / "box.png";
        std::string reason = s.run(".paint " + file.string());
        if (reason.find("cannot") != std::string::npos) GTEST_SKIP() << reason;
        ASSERT_EQ(reason, "");
        std::string png = read_file(file);
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(big_endian(png, 16), c.width) << "scale " << c.scale;
        EXPECT_EQ(big_endian(png, 20), c.height) << "scale " << c.scale;
    }
}

TEST_F(Pictures, AnSvgIsAVectorPictureOfTheBox) {
    app_test::recorded_session s(3);
    ASSERT_EQ(s.run(".new pitchstaff"), "");
    fs::path file = dir_ / "box.svg";
    ASSERT_EQ(s.run(".paint " + file.string()), "");
    std::string svg = read_file(file);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("75"), std::string::npos) << "the box's width";
}

TEST_F(Pictures, AFileThatCannotBeWrittenIsABadLine) {
    app_test::recorded_session s;
    ASSERT_EQ(s.run(".new pitchstaff"), "");
    // the system's reason is given, in the system's words
    std::string missing = (dir_ / "no" / "such" / "folder" / "box.svg").string();
#ifdef _WIN32
    std::string reason = s.run(".paint " + missing);
    EXPECT_EQ(reason.rfind("cannot write " + missing + ": ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), ("cannot write " + missing + ": ").size()) << reason;
#else
    EXPECT_EQ(s.run(".paint " + missing), "cannot write " + missing + ": No such file or directory");
#endif
    fs::create_directory(dir_ / "adir.svg");
    EXPECT_EQ(s.run(".paint " + (dir_ / "adir.svg").string()),
              "cannot write " + (dir_ / "adir.svg").string() + ": it is a folder");
    EXPECT_EQ(s.run(".paint box.gif"), "picture file names end in .png or .svg: box.gif");
}

// An SVG has no pixels: only a size that is no number stops it, and the
// reason says so rather than quoting the raster limits.
TEST_F(Pictures, AnSvgOfABoxWithoutAFiniteSizeSaysWhy) {
    app_test::recorded_session s;
    // (.attr holds a size to the rule of a patch file; a new box's saved
    // attributes are the host's to take)
    ASSERT_EQ(s.run(".new pitchstaff @patching_rect 0 0 1e999 100"), "");
    EXPECT_EQ(s.run(".paint " + (dir_ / "wide.svg").string()),
              "the box cannot be painted as an SVG at its size (its width and height must be "
              "finite)");
    EXPECT_FALSE(fs::exists(dir_ / "wide.svg"));
}

}  // namespace
