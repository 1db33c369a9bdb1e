// serve.cpp: the HTTP shell of the patch page. Everything a request may do
// is decided by PageServer::handle; this file only moves requests and
// answers between cpp-httplib and it, streams the events, binds to the
// loopback address, and runs the command line of `plexo serve`.
#include "plexo/app/serve.hpp"
#include "plexo/app/command_line.hpp"
#include "plexo/app/session.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#if defined(PLEXO_HAVE_HTTPLIB)
#include <httplib.h>

#include <csignal>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>

extern char **environ;
#endif

namespace plexo_app {

#if defined(PLEXO_HAVE_HTTPLIB)

bool serve_available() { return true; }

namespace {

constexpr auto event_wait = std::chrono::seconds(10);

HttpRequest request_of(const httplib::Request &from) {
    HttpRequest r;
    r.method = from.method;
    r.path = from.path;
    r.body = from.body;
    for (const auto &[name, value] : from.headers) r.headers.emplace_back(name, value);
    for (const auto &[name, value] : from.params) r.params.emplace_back(name, value);
    return r;
}

// Headers of every answer: nothing is cached, nothing sniffed, and the page
// may load and reach only this server (it fetches nothing from anywhere).
void set_common_headers(httplib::Response &to) {
    to.set_header("Cache-Control", "no-store");
    to.set_header("X-Content-Type-Options", "nosniff");
    to.set_header("Content-Security-Policy",
                  "default-src 'self'; img-src 'self' data: blob:; frame-ancestors 'none'; "
                  "form-action 'none'; base-uri 'none'");
    to.set_header("Referrer-Policy", "no-referrer");
}

// Only SO_REUSEADDR, so that a port in use is found taken (a shared port
// would split the page's requests between two servers).
void loopback_socket_options(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

struct HttpShell::Parts {
    PageServer &pages;
    httplib::Server server;

    explicit Parts(PageServer &p) : pages(p) {}

    void answer(const httplib::Request &from, httplib::Response &to) {
        HttpResponse r = pages.handle(request_of(from));
        set_common_headers(to);
        to.status = r.status;
        for (const auto &[name, value] : r.headers) to.set_header(name, value);
        if (!r.event_stream) {
            to.set_content(r.body, r.content_type);
            return;
        }
        uint64_t after = r.first_event;
        PageServer *p = &pages;
        to.set_chunked_content_provider(
            "text/event-stream", [p, after, first = true](size_t, httplib::DataSink &sink) mutable {
                std::string text = first ? "retry: 1000\n\n" : "";
                if (!first) {
                    std::vector<PageEvent> events = p->events_after(after, event_wait);
                    if (p->stopping()) {
                        sink.done();
                        return true;
                    }
                    // a comment now and then finds a page that went away
                    if (events.empty()) text = ": still here\n\n";
                    for (const PageEvent &e : events) {
                        text += "id: " + std::to_string(e.id) + "\ndata: " + e.data + "\n\n";
                        after = e.id;
                    }
                }
                first = false;
                return sink.write(text.data(), text.size());
            });
    }
};

HttpShell::HttpShell(PageServer &pages) : parts_(std::make_unique<Parts>(pages)) {
    httplib::Server &s = parts_->server;
    s.set_socket_options(loopback_socket_options);
    s.set_payload_max_length(PageServer::max_body_bytes);
    // A stop waits for every worker: one reading a half-sent request gives
    // up soon (the page's requests arrive whole, over the loopback), one
    // waiting on an idle connection after a second, so that SIGTERM ends
    // the server within about a second rather than five.
    s.set_read_timeout(0, 300000);
    s.set_write_timeout(0, 300000);
    s.set_keep_alive_timeout(1);
    // each open page holds one worker for its event stream
    s.new_task_queue = [] { return new httplib::ThreadPool(32); };
    auto handler = [p = parts_.get()](const httplib::Request &from, httplib::Response &to) {
        p->answer(from, to);
    };
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Patch(".*", handler);
    s.Delete(".*", handler);
    s.Options(".*", handler);
}

HttpShell::~HttpShell() { stop(); }

int HttpShell::bind(int port) {
    httplib::Server &s = parts_->server;
    int bound =
        port > 0 && s.bind_to_port("127.0.0.1", port) ? port : s.bind_to_any_port("127.0.0.1");
    if (bound > 0) parts_->pages.set_port(bound);
    return bound > 0 ? bound : -1;
}

bool HttpShell::listen() { return parts_->server.listen_after_bind(); }

void HttpShell::stop() {
    parts_->pages.stop();
    parts_->server.stop();
}

namespace {

// Hands the address to the user's browser: $BROWSER, else xdg-open.
void open_browser(const std::string &url) {
    const char *browser = std::getenv("BROWSER");
    std::string program = browser && *browser ? browser : "xdg-open";
    char *args[] = {program.data(), const_cast<char *>(url.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, args, environ) != 0)
        std::cerr << "plexo: could not start " << program << " to open " << url << "\n";
}

}  // namespace

#else

bool serve_available() { return false; }

#endif

#if defined(PLEXO_HAVE_HTTPLIB)
namespace {

// The script runs as `plexo run --trace` would run it, its transcript on
// standard output; a bad line ends the program.
bool run_script(PageServer &pages, const std::string &script) {
    auto in = open_script(script);
    if (!in) return false;
    auto run_line = [&pages](long, std::string_view line) {
        pages.run_script_line(line);
        return true;
    };
    return play_script(*in, script, run_line, [] { std::fflush(stdout); });
}

}  // namespace
#endif

int serve_main(const Options &o) {
    if (!serve_available()) {
        std::cerr << "plexo: this build has no page server (it is built natively, with "
                     "cpp-httplib)\n";
        return 1;
    }
    if (!load_modules(module_path(o.modules))) return 1;
#if defined(PLEXO_HAVE_HTTPLIB)
    // The signals are taken by a thread of their own, which ends the server;
    // every other thread, the server's workers among them, leaves them be.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    PageServer pages(stdout);
    if (!o.target.empty() && !run_script(pages, o.target)) return 1;
    try {
        pages.ensure_box(o.box_class);
    } catch (const BadLine &e) {
        std::cerr << "plexo: " << e.what() << "\n";
        return 1;
    }
    HttpShell shell(pages);
    int port = shell.bind(o.port);
    if (port < 0) {
        std::cerr << "plexo: cannot listen on 127.0.0.1\n";
        return 1;
    }
    if (o.port != 0 && port != o.port)
        std::cout << "plexo: port " << o.port << " is taken, so another was chosen\n";
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::cout << "plexo: serving the patch page at " << url << " (Ctrl-C ends)" << std::endl;
    if (o.open) open_browser(url);

    std::thread ender([&shell, ending] {
        int signal = 0;
        sigwait(&ending, &signal);
        shell.stop();
    });
    bool listened = shell.listen();
    if (!listened) {
        std::cerr << "plexo: cannot listen on 127.0.0.1:" << port << "\n";
        pthread_kill(ender.native_handle(), SIGTERM);
    }
    ender.join();
    std::cout << "plexo: the page server has ended" << std::endl;
    return listened ? 0 : 1;
#else
    return 1;
#endif
}

}  // namespace plexo_app
