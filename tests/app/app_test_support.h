// Helpers of the plexo program's tests: the build's modules, and a session
// whose transcript can be read back.
#pragma once

#include "plexo/app/session.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace app_test {

// The whole of a file, byte for byte ("" when it cannot be read).
inline std::string read_file(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the modules of the build (PLEXO_MODULE_DIR) once per process.
inline void load_build_modules() {
    if (plexo_class_find("pitchstaff")) return;
    const char *dir = std::getenv("PLEXO_MODULE_DIR");
    ASSERT_NE(dir, nullptr) << "PLEXO_MODULE_DIR is not set";
    char error[512] = "";
    ASSERT_EQ(plexo_module_load_dir(dir, error, sizeof error), ERR_NONE) << error;
}

// A session whose transcript is kept in memory (a temporary file is not
// always to be had: the C library of Windows makes them in a drive's root).
class recorded_session {
public:
    explicit recorded_session(double scale = 1.0)
        : transcript_(std::make_unique<plexo_app::Transcript>(
              [this](const std::string &line) { text_ += line + "\n"; }, false)),
          session_(std::make_unique<plexo_app::Session>(*transcript_, scale)) {}
    ~recorded_session() {
        session_.reset();
        transcript_.reset();
    }

    // The reason of the bad line, or "" when the line was carried out.
    std::string run(const std::string &line) {
        try {
            session_->run_line(line);
        } catch (const plexo_app::BadLine &e) {
            return e.what();
        }
        return "";
    }

    // Everything printed so far.
    std::string transcript_text() const { return text_; }

private:
    std::string text_;
    std::unique_ptr<plexo_app::Transcript> transcript_;
    std::unique_ptr<plexo_app::Session> session_;
};

}  // namespace app_test
