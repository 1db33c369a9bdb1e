// serve.hpp: `plexo serve`, the patch page on a local HTTP server. The
// server is a thin shell around PageServer: it carries requests and the
// event stream, and binds to the loopback address alone. Built where
// Boost.Beast is installed (the native build); elsewhere `plexo serve` says
// it is missing.
#pragma once

#include "plexo/app/command_line.hpp"
#include "plexo/app/page_server.hpp"

#include <chrono>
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
    // How long a request may take to arrive whole (10 s unless set).
    void set_request_deadline(std::chrono::milliseconds deadline);
    // Answers requests until stop(); false when it could not listen.
    bool listen();
    // Ends listen(), from any thread.
    void stop();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// `plexo serve [--port N] [--open] [--class NAME] [--modules DIR] [SCRIPT]`, its options
// read by read_options: loads the modules, plays the script, serves until
// SIGINT or SIGTERM. Returns the exit status.
int serve_main(const Options &o);

}  // namespace plexo_app
