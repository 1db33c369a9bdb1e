// The program run on scripts it cannot read and with a transcript it cannot
// write: each once ended with status 0 and no message, the rest of the
// script silently never run.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct run_result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScriptReading : public ::testing::Test {
protected:
    void SetUp() override {
        const char *program = std::getenv("PLEXO_PROGRAM");
        const char *modules = std::getenv("PLEXO_MODULE_DIR");
        ASSERT_TRUE(program && modules) << "PLEXO_PROGRAM and PLEXO_MODULE_DIR are not set";
        program_ = std::string(program) + " run --modules " + modules + " ";
        dir_ = fs::temp_directory_path() /
               ("plexo-reading-test-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `plexo run ARGUMENTS` (after `before`, a pipe into it, say), standard
    // output sent to `out` unless it is empty.
    run_result run(const std::string &arguments, const std::string &out = "",
                   const std::string &before = "") {
        fs::path out_file = dir_ / "out", err_file = dir_ / "err";
        std::string line = "cd '" + dir_.string() + "' && " + before + program_ + arguments + " >" +
                           (out.empty() ? "'" + out_file.string() + "'" : out) + " 2>'" +
                           err_file.string() + "'";
        int status = std::system(line.c_str());
        run_result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = out.empty() ? read_file(out_file) : "";
        r.err = read_file(err_file);
        return r;
    }

    std::string program_;
    fs::path dir_;
};

TEST_F(ScriptReading, AReadErrorEndsTheRunNamingTheScriptAndTheLine) {
    struct {
        const char *arguments;
        const char *message;
    } cases[] = {
        {"/proc/self/mem", "plexo: /proc/self/mem:1: cannot read the script: Input/output error\n"},
        {"- </tmp", "plexo: -:1: cannot read the script: Is a directory\n"},
    };
    for (const auto &c : cases) {
        run_result r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_EQ(r.err, c.message);
    }
}

// A line of 1 MiB is read; a longer one is a bad line, and what follows it
// is not run.
TEST_F(ScriptReading, ALineBeyondTheLimitIsABadLine) {
    std::string longest(1 << 20, 'x');
    longest[0] = '#';
    std::ofstream(dir_ / "longest.plx") << ".new pitchstaff\n" << longest << "\n60\n";
    run_result r = run("longest.plx");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "out 1 64\nout 0 60\n");

    std::ofstream(dir_ / "long.plx") << ".new pitchstaff\n" << longest << "x\n60\n";
    r = run("long.plx");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "plexo: long.plx:2: line longer than 1048576 bytes\n");
}

// A script file is read in blocks, a pipe line by line: lines that cross
// the blocks' edges, carriage returns, long comment lines and a last line
// with no line end give the same transcript both ways.
TEST_F(ScriptReading, AFileReadInBlocksRunsAsAPipeReadByLines) {
    std::string script = ".new pitchstaff\n.attr mode 1\n";
    const char *lines[] = {"60", "C#4 100", "62 90\r", "list 64 80", "-61"};
    for (int i = 0; script.size() < 300000; ++i) {
        script += lines[i % 5];
        script += '\n';
        if (i % 997 == 0)
            script += "# " + std::string(static_cast<std::size_t>(i % 5000), '.') + "\n";
        if (i % 50 == 49) script += "clear\n";
    }
    script += "E4 100";
    std::ofstream(dir_ / "long.plx", std::ios::binary) << script;
    run_result from_file = run("long.plx");
    run_result from_pipe = run("-", "", "cat long.plx | ");
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_GT(from_file.out.size(), 100000u);
    EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
    EXPECT_TRUE(from_file.out == from_pipe.out) << "the transcripts differ";
    EXPECT_EQ(from_file.err, from_pipe.err);
}

// A module folder that is not there stops the run before its first line,
// named, whether it is the only folder or one of a list (whose other
// folders would have given the script other modules than it asked for).
TEST_F(ScriptReading, AMissingModuleFolderIsNamedAndNothingRuns) {
    std::ofstream(dir_ / "notes.plx") << ".new pitchstaff\n60\n";
    const std::string modules = std::getenv("PLEXO_MODULE_DIR");
    struct {
        std::string list;
        std::string message;
    } cases[] = {
        {"missing", "plexo: no module folder missing\n"},
        {modules + ":missing",
         "plexo: no module folder missing (one of the module folders " + modules + ":missing)\n"},
        {"missing:" + modules,
         "plexo: no module folder missing (one of the module folders missing:" + modules + ")\n"},
    };
    for (const auto &c : cases) {
        run_result r = run("--modules '" + c.list + "' notes.plx");
        EXPECT_EQ(r.status, 1) << c.list;
        EXPECT_EQ(r.out, "") << c.list;
        EXPECT_EQ(r.err, c.message);
    }
    // an empty entry of the list is no folder, and the list still loads
    run_result r = run("--modules '" + modules + "::' notes.plx");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "out 1 64\nout 0 60\n");
}

TEST_F(ScriptReading, ATranscriptThatCannotBeWrittenIsStatus1) {
    std::ofstream(dir_ / "notes.plx") << ".new pitchstaff\n60\n";
    run_result r = run("notes.plx", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plexo: cannot write the transcript: No space left on device\n");
    // and so after a bad line
    std::ofstream(dir_ / "bad.plx") << ".new pitchstaff\n60\n.bogus\n";
    r = run("bad.plx", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("plexo: cannot write the transcript: No space left on device\n"),
              std::string::npos)
        << r.err;
}

}  // namespace

#endif
