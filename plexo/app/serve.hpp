// serve.hpp: `plexo serve`, the patch page on a local HTTP server. The
// server is a thin shell around PageServer: it carries requests and the
// event stream, and binds to the loopback address alone. Built where
// cpp-httplib is installed (the native build); elsewhere `plexo serve` says
// it is missing.
#pragma once

#include "plexo/app/page_server.hpp"

#include <functional>
#include <memory>
#include <string>

namespace plexo_app {

// Whether this build has the HTTP server.
bool serve_available();

class HttpShell {
public:
    explicit HttpShell(PageServer &pages);
    ~HttpShell();
    HttpShell(const HttpShell &) = delete;
    HttpShell &operator=(const HttpShell &) = delete;

    // Binds to 127.0.0.1 at `port`; port 0, or one that is taken, gets a
    // free one. Returns the port (and tells the page server), or -1.
    int bind(int port);
    // Answers requests until stop(); false when it could not listen.
    bool listen();
    // Ends listen(), from any thread.
    void stop();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// `plexo serve [--port N] [--open] [--modules DIR] [SCRIPT]`, from the
// program's arguments (argv[1] is "serve"); `usage` is the program's usage
// text. `load_modules` loads the modules of the given path list ("" for the
// default) and says whether it could. Returns the exit status.
int serve_main(int argc, char **argv, const char *usage,
               const std::function<bool(const std::string &)> &load_modules);

}  // namespace plexo_app
