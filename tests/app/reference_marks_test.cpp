// The reference page marks what each release added, so that a patcher who
// knows an older version finds the new at a glance: every message and
// attribute that 1.0.0 lacked says "*New in VERSION.*" first in its row, with
// the version that brought it, and the older ones say nothing of the kind.
// A message or attribute that is in neither list below fails until it is
// marked on the page (resources/pitchstaff-docs.md) and added here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

const std::set<std::string> &first_release() {
    static const std::set<std::string> names = {
        // messages and the host's own calls
        "bang", "int", "float", "list", "set", "chord", "clear", "flush", "in1", "ft1", "anything",
        "preset",
        // attributes
        "patching_rect", "style", "mode", "bgcolor", "fgcolor", "clefs", "staffs", "staves",
        "engrave"};
    return names;
}

const std::map<std::string, std::string> &added() {
    static const std::map<std::string, std::string> versions = {
        {"setchord", "1.1.0"}, {"snap", "1.1.0"},  {"noteoffs", "1.1.0"},  {"key", "1.2.0"},
        {"hicolor", "1.2.0"},  {"labels", "1.2.0"}, {"highlight", "1.2.0"}, {"strict", "1.2.0"},
    };
    return versions;
}

std::string page_text() {
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    if (!source) return "";
    std::ifstream in(std::string(source) + "/docs/pitchstaff.md", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReferenceMarks, EachMessageAndAttributeSaysTheReleaseThatAddedIt) {
    std::string page = page_text();
    ASSERT_FALSE(page.empty()) << "no docs/pitchstaff.md under PLEXO_SOURCE_DIR";
    // the rows of the Messages, Called by the host and Attributes tables:
    // the name first, what it does last
    std::string tables;
    for (const char *heading : {"\n## Messages\n", "\n## Called by the host\n", "\n## Attributes\n"}) {
        size_t start = page.find(heading);
        ASSERT_NE(start, std::string::npos) << heading;
        tables += page.substr(start, page.find("\n#", start + 1) - start);
    }
    static const std::regex row(R"(\n\| `([a-z_0-9]+)` \|[^\n]*\| ([^|\n]*) \|(?=\n))");
    int rows = 0;
    for (std::sregex_iterator it(tables.begin(), tables.end(), row), end; it != end; ++it, ++rows) {
        std::string name = (*it)[1], what = (*it)[2];
        bool marked = what.rfind("*New in ", 0) == 0;
        if (first_release().count(name)) {
            EXPECT_FALSE(marked) << name << " was in 1.0.0: " << what;
            continue;
        }
        auto version = added().find(name);
        if (version == added().end()) {
            ADD_FAILURE() << name << " is new: mark it *New in VERSION.* on the page and name it here";
            continue;
        }
        EXPECT_EQ(what.rfind("*New in " + version->second + ".* ", 0), 0u) << name << ": " << what;
    }
    EXPECT_GT(rows, 20) << "the page's tables were not found";
}

}  // namespace
