// Numbers cross text the same way under any locale the program runs in: a
// German one once made the word reader take "0.5" for 0 (colours and sizes
// changed) and `.draw` print "6,52". The scripts of the golden transcripts
// that read and print numbers are played under the C locale and under
// de_DE.UTF-8 (which the test set-up generates where it is missing, see
// LOCPATH) and must print the same.
#include "app_test_support.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string played(const std::string &script) {
    std::ifstream in(script);
    EXPECT_TRUE(in) << "cannot read " << script;
    app_test::recorded_session patch;
    std::string line, faults;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string fault = patch.run(line);
        if (!fault.empty()) faults += std::to_string(number) + ": " + fault + "\n";
    }
    return patch.transcript_text() + faults;
}

class GermanLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(GermanLocale, ScriptsPrintTheSameAsUnderTheCLocale) {
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::string scripts = std::string(source) + "/tests/app/scripts/";
    for (const char *name : {"draw", "hostile_numbers", "attributes", "list_and_set", "mouse",
                             "value_storage", "paint_resized"}) {
        SCOPED_TRACE(name);
        std::string script = scripts + name + ".plx";
        std::setlocale(LC_ALL, "C");
        std::string in_c = played(script);
#ifdef _WIN32
        // the older C library of Windows (and Wine's) knows the long name alone
        if (!std::setlocale(LC_ALL, "de-DE") && !std::setlocale(LC_ALL, "German_Germany.1252"))
            GTEST_SKIP() << "this system has no German locale";
#else
        const char *where = std::getenv("LOCPATH");
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "no de_DE.UTF-8 locale (LOCPATH=" << (where ? where : "") << ")";
#endif
        // the locale is in force: the C library writes a decimal comma
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        ASSERT_EQ(std::string(text), "0,5");
        EXPECT_EQ(played(script), in_c);
    }
}

}  // namespace
