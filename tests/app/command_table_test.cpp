// The table of host commands in docs/plexo.md is the one the program runs
// from: the usage each command's count errors name and what it does. A
// command added, renamed or given other arguments without the docs fails
// here, and the failure prints the table to paste.
#include "plexo/app/session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The first table after the heading, each of its lines with its newline.
std::string table_after(const std::string &page, const std::string &heading) {
    std::size_t at = page.find("\n" + heading + "\n");
    if (at == std::string::npos) return "";
    std::istringstream lines(page.substr(at + heading.size() + 2));
    std::string line, table;
    while (std::getline(lines, line)) {
        if (line.rfind("|", 0) == 0)
            table += line + "\n";
        else if (!table.empty())
            break;
    }
    return table;
}

TEST(CommandTable, TheDocsShowTheTableTheProgramRunsFrom) {
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "PLEXO_SOURCE_DIR names the source tree";
    std::ifstream in(std::string(source) + "/docs/plexo.md");
    ASSERT_TRUE(in) << "docs/plexo.md cannot be read";
    std::stringstream page;
    page << in.rdbuf();
    std::string expected = plexo_app::Session::command_table();
    EXPECT_EQ(table_after(page.str(), "## Host commands"), expected)
        << "docs/plexo.md's table under \"## Host commands\" should read:\n"
        << expected;
}

}  // namespace
