// serve.cpp: the HTTP shell of the patch page. Everything a request may do
// is decided by PageServer::handle; this file only moves requests and
// answers between the sockets and it, streams the events, binds to the
// loopback address, and runs the command line of `plexo serve`. It is
// event-driven (Boost.Asio and Boost.Beast, one thread): an open event
// stream or a slow client holds a socket, never a thread, so that hundreds
// of them cannot delay a request; a request must arrive whole within a
// deadline and its headers within a size limit. What a local attacker could
// exhaust is bounded: the connections and the event streams are capped below
// the descriptor limit (one beyond is answered 503 and closed), accepting
// pauses instead of spinning when the descriptors run out all the same, and
// the streams share one budget for the events their pages have not read.
#include "plexo/app/serve.hpp"
#include "plexo/app/command_line.hpp"
#include "plexo/app/session.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#if defined(PLEXO_HAVE_BEAST)
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <pthread.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>

extern char **environ;
#endif

namespace plexo_app {

#if defined(PLEXO_HAVE_BEAST)

bool serve_available() { return true; }

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using beast::error_code;

// A request, headers and body, must arrive within this time of the
// connection's start or of the answer before it (an idle connection of a
// browser is closed after it too; the browser opens another).
constexpr auto request_deadline = std::chrono::seconds(10);
// The request line and headers together: far above what a browser sends.
constexpr uint32_t header_limit = 16 * 1024;
// A comment on every event stream this often finds a page that went away.
constexpr auto heartbeat = std::chrono::seconds(10);
// Bytes an event stream may have waiting for a page that does not read them,
// and all the streams together: past the budget, the stream furthest behind
// is cut (its page reconnects and is given what it missed, as after a sleep).
constexpr size_t stream_backlog_limit = 4 * 1024 * 1024;
constexpr size_t streams_backlog_budget = 8 * 1024 * 1024;
// What the kernel may hold for a stream's page besides: a page that reads
// takes events as they come, and one that does not should not pin megabytes
// of the kernel's memory each.
constexpr int stream_send_buffer = 64 * 1024;
// Descriptors kept free of connections under the process's limit (standard
// streams, the reactor's own, the modules, a script's files), and the most
// connections a local page needs by far; at most half of them event streams,
// so that requests keep room while streams are held.
constexpr size_t descriptor_reserve = 32;
constexpr size_t most_connections = 1024;
// While the descriptors are out, accepting waits this long at most for a
// connection to close before it tries again.
constexpr auto accept_pause = std::chrono::milliseconds(250);

// Headers of every answer: nothing is cached, nothing sniffed, and the page
// may load and reach only this server (it fetches nothing from anywhere).
const std::pair<const char *, const char *> common_headers[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' data: blob:; frame-ancestors 'none'; "
     "form-action 'none'; base-uri 'none'"},
    {"Referrer-Policy", "no-referrer"},
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded (and '+' as a blank in a query); a bad escape stays as it is.
std::string percent_decoded(std::string_view text, bool query) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        int high = i + 2 < text.size() && text[i] == '%' ? hex_digit(text[i + 1]) : -1;
        int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += query && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

HttpRequest request_of(const http::request<http::string_body> &from) {
    HttpRequest r;
    r.method = std::string(from.method_string());
    // HEAD is answered as GET without its body
    if (r.method == "HEAD") r.method = "GET";
    std::string_view target(from.target().data(), from.target().size());
    size_t question = target.find('?');
    r.path = percent_decoded(target.substr(0, question), false);
    if (question != std::string_view::npos) {
        std::string_view query = target.substr(question + 1);
        while (!query.empty()) {
            size_t amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            size_t eq = pair.find('=');
            r.params.emplace_back(percent_decoded(pair.substr(0, eq), true),
                                  eq == std::string_view::npos
                                      ? std::string()
                                      : percent_decoded(pair.substr(eq + 1), true));
            query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
        }
    }
    for (const auto &field : from)
        r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    r.body = from.body();
    return r;
}

// The whole answer as one block of bytes, written in one go.
std::string answer_bytes(const HttpResponse &r, unsigned version, bool keep_alive, bool head) {
    http::response<http::string_body> to;
    to.version(version);
    to.result(static_cast<unsigned>(r.status));
    for (const auto &[name, value] : common_headers) to.set(name, value);
    for (const auto &[name, value] : r.headers) to.set(name, value);
    to.set(http::field::content_type, r.content_type);
    to.body() = r.body;
    to.prepare_payload();
    to.keep_alive(keep_alive);
    std::ostringstream bytes;
    bytes << to.base();
    if (!head) bytes << to.body();
    return bytes.str();
}

// A refusal by the shell itself, before the page server sees the request:
// the same JSON body as the page server's own.
std::string refusal_bytes(int status, const std::string &why) {
    HttpResponse r;
    r.status = status;
    r.body = "{\"error\":\"" + why + "\"}";
    return answer_bytes(r, 11, false, false);
}

// The connections this process may hold open: its descriptor limit less the
// reserve, and never more than a page needs.
size_t connection_cap() {
    rlimit limit{};
    size_t room = most_connections + descriptor_reserve;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = static_cast<size_t>(limit.rlim_cur);
    return std::clamp<size_t>(room > descriptor_reserve ? room - descriptor_reserve : 0, 4,
                              most_connections);
}

// The errors of accept that say the process or the system is out of
// descriptors or memory: trying again at once fails again.
bool out_of_room(const error_code &ec) {
    return ec == net::error::no_descriptors || ec == net::error::no_buffer_space ||
           ec == net::error::no_memory || ec.value() == ENFILE;
}

}  // namespace

struct HttpShell::Parts {
    struct Connection;

    PageServer &pages;
    // before the reactor, whose end frees the last connections, which count
    // themselves out here
    std::atomic<bool> flush_posted{false};
    std::atomic<bool> stopped{false};
    std::chrono::milliseconds deadline = request_deadline;
    size_t max_connections = 0, max_streams = 0;
    size_t connections = 0, open_streams = 0;
    uint64_t connections_made = 0;
    bool accept_paused = false;
    net::io_context io{1};
    tcp::acceptor acceptor{io};
    net::steady_timer beat{io};
    net::steady_timer accept_retry{io};
    std::vector<std::weak_ptr<Connection>> streams;

    explicit Parts(PageServer &p) : pages(p) {}

    void accept();
    void resume_accept();
    void flush_streams();
    void keep_streams_in_budget();
    void beat_streams();
    void close_all();
};

struct HttpShell::Parts::Connection : std::enable_shared_from_this<Connection> {
    Parts &parts;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    // one beyond the cap: its request, read within a second, is refused
    bool over_cap = false;
    // an event stream: what the page has seen, and what waits for it
    bool streaming = false;
    uint64_t after = 0;
    std::string outbox;
    std::string writing;
    char ignored[512];
    // the order of its making, oldest first
    uint64_t serial;

    Connection(Parts &p, tcp::socket socket)
        : parts(p), stream(std::move(socket)), serial(++p.connections_made) {
        ++parts.connections;
    }

    // A descriptor is free again: accepting goes on if it had to pause.
    ~Connection() {
        --parts.connections;
        if (streaming) --parts.open_streams;
        if (parts.accept_paused && !parts.stopped) parts.resume_accept();
    }

    // What its page has not yet been given.
    size_t backlog() const { return outbox.size() + writing.size(); }

    void read_request() {
        parser.emplace();
        parser->header_limit(header_limit);
        parser->body_limit(PageServer::max_body_bytes);
        stream.expires_after(over_cap ? std::chrono::milliseconds(1000) : parts.deadline);
        http::async_read(stream, buffer, *parser,
                         [self = shared_from_this()](error_code ec, size_t) { self->on_read(ec); });
    }

    void on_read(error_code ec) {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted || ec == net::error::eof || parts.stopped)
            return close();
        if (ec == http::error::body_limit)
            return send(refusal_bytes(413, "the body is longer than " +
                                               std::to_string(PageServer::max_body_bytes) +
                                               " bytes"),
                        false);
        if (ec == http::error::header_limit)
            return send(refusal_bytes(431, "the request's headers are too long"), false);
        if (ec)
            return send(refusal_bytes(400, "the request is not HTTP/1.1 as the page sends it"),
                        false);
        if (over_cap)
            return send(refusal_bytes(503, "the server holds as many connections as it takes (" +
                                               std::to_string(parts.max_connections) +
                                               "); try again when one has closed"),
                        false);
        const auto &request = parser->get();
        bool head = request.method() == http::verb::head;
        HttpResponse r = parts.pages.handle(request_of(request));
        if (r.event_stream && !head && parts.open_streams >= parts.max_streams)
            return send(refusal_bytes(503, "the server holds as many event streams as it takes (" +
                                               std::to_string(parts.max_streams) +
                                               "); try again when one has closed"),
                        false);
        if (r.event_stream && !head) return start_stream(r, request.version());
        send(answer_bytes(r, request.version(), request.keep_alive(), head), request.keep_alive());
    }

    void send(std::string bytes, bool keep_alive) {
        writing = std::move(bytes);
        stream.expires_after(parts.deadline);
        net::async_write(stream, net::buffer(writing),
                         [self = shared_from_this(), keep_alive](error_code ec, size_t) {
                             self->writing.clear();
                             if (ec || !keep_alive) return self->close();
                             self->read_request();
                         });
    }

    // The answer's head, then the events as they come, until either side
    // ends it; the body ends with the connection.
    void start_stream(const HttpResponse &r, unsigned version) {
        std::string head = "HTTP/1." + std::to_string(version % 10) + " 200 OK\r\n";
        for (const auto &[name, value] : common_headers)
            head += std::string(name) + ": " + value + "\r\n";
        head += "Content-Type: text/event-stream\r\nConnection: close\r\n\r\n";
        head += "retry: 1000\n\n";
        // the server's instance: a page that saw another one reloads
        head += "event: hello\ndata: {\"server\":\"" + parts.pages.instance() + "\"}\n\n";
        streaming = true;
        ++parts.open_streams;
        error_code ignored_error;
        stream.socket().set_option(net::socket_base::send_buffer_size(stream_send_buffer),
                                   ignored_error);
        after = r.first_event;
        // what came after what the page saw (a page that reconnects), at once
        append_new_events(head);
        outbox = std::move(head);
        stream.expires_never();
        parts.streams.push_back(shared_from_this());
        // the page sends nothing more: its end or any byte closes the stream
        stream.async_read_some(net::buffer(ignored),
                               [self = shared_from_this()](error_code, size_t) { self->close(); });
        flush();
    }

    // The events after the last one the page was given, as the stream's
    // records, appended to `text`; they count as given.
    void append_new_events(std::string &text) {
        for (const PageEvent &e : parts.pages.events_after(after, std::chrono::milliseconds(0))) {
            text += "id: " + std::to_string(e.id) + "\ndata: " + e.data + "\n\n";
            after = e.id;
        }
    }

    void queue(const std::string &text) {
        if (backlog() + text.size() > stream_backlog_limit) return close();
        outbox += text;
        flush();
    }

    void flush() {
        if (!writing.empty() || outbox.empty() || !stream.socket().is_open()) return;
        writing.swap(outbox);
        net::async_write(stream, net::buffer(writing),
                         [self = shared_from_this()](error_code ec, size_t) {
                             self->writing.clear();
                             if (ec) return self->close();
                             self->flush();
                         });
    }

    void close() {
        error_code ignored_error;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored_error);
        stream.socket().close(ignored_error);
        // what was waiting is dropped now, not when the last handler lets go
        std::string().swap(outbox);
    }
};

void HttpShell::Parts::accept() {
    acceptor.async_accept(net::make_strand(io), [this](error_code ec, tcp::socket socket) {
        if (stopped || !acceptor.is_open()) return;
        if (out_of_room(ec)) {
            // the waiting connections stay in the listen queue until a
            // descriptor frees (a connection of ours closing, or the pause
            // running out), rather than failing to be accepted over and over
            accept_paused = true;
            accept_retry.expires_after(accept_pause);
            accept_retry.async_wait([this](error_code timer) {
                if (!timer) resume_accept();
            });
            return;
        }
        if (!ec) {
            error_code ignored;
            // an answer goes out at once, not after the next one
            socket.set_option(tcp::no_delay(true), ignored);
            auto c = std::make_shared<Connection>(*this, std::move(socket));
            c->over_cap = connections > max_connections;
            c->read_request();
        }
        accept();
    });
}

void HttpShell::Parts::resume_accept() {
    if (!accept_paused || stopped) return;
    accept_paused = false;
    accept_retry.cancel();
    // from the reactor, not from inside a closing connection's handler
    net::post(io, [this] {
        if (!stopped && acceptor.is_open()) accept();
    });
}

// New events, for every open stream.
void HttpShell::Parts::flush_streams() {
    flush_posted = false;
    std::erase_if(streams, [](const std::weak_ptr<Connection> &w) { return w.expired(); });
    for (const std::weak_ptr<Connection> &w : streams) {
        std::shared_ptr<Connection> c = w.lock();
        if (!c || !c->stream.socket().is_open()) continue;
        std::string text;
        c->append_new_events(text);
        if (!text.empty()) c->queue(text);
    }
    keep_streams_in_budget();
}

// While the streams' pages have more waiting than the budget, the stream
// with the most waiting is cut, the oldest of those as far behind.
void HttpShell::Parts::keep_streams_in_budget() {
    for (;;) {
        size_t total = 0;
        std::shared_ptr<Connection> furthest;
        for (const std::weak_ptr<Connection> &w : streams) {
            std::shared_ptr<Connection> c = w.lock();
            if (!c || !c->stream.socket().is_open()) continue;
            total += c->backlog();
            if (!furthest || c->backlog() > furthest->backlog() ||
                (c->backlog() == furthest->backlog() && c->serial < furthest->serial))
                furthest = c;
        }
        if (total <= streams_backlog_budget || !furthest) return;
        furthest->close();
    }
}

void HttpShell::Parts::beat_streams() {
    beat.expires_after(heartbeat);
    beat.async_wait([this](error_code ec) {
        if (ec || stopped) return;
        for (const std::weak_ptr<Connection> &w : streams)
            if (std::shared_ptr<Connection> c = w.lock()) c->queue(": still here\n\n");
        keep_streams_in_budget();
        beat_streams();
    });
}

void HttpShell::Parts::close_all() {
    error_code ignored;
    acceptor.close(ignored);
    beat.cancel();
    accept_retry.cancel();
    for (const std::weak_ptr<Connection> &w : streams)
        if (std::shared_ptr<Connection> c = w.lock()) c->close();
}

HttpShell::HttpShell(PageServer &pages) : parts_(std::make_unique<Parts>(pages)) {
    Parts *p = parts_.get();
    pages.on_events([p] {
        // one flush for however many events a request made
        if (!p->flush_posted.exchange(true)) net::post(p->io, [p] { p->flush_streams(); });
    });
}

HttpShell::~HttpShell() {
    stop();
    parts_->pages.on_events(nullptr);
}

// Only SO_REUSEADDR, so that a port in use is found taken (a shared port
// would split the page's requests between two servers). The backlog is the
// system's largest, for a burst of new connections.
int HttpShell::bind(int port) {
    tcp::acceptor &a = parts_->acceptor;
    auto try_port = [&](int p) {
        error_code ec;
        if (a.is_open()) a.close(ec);
        a.open(tcp::v4(), ec);
        if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec)
            a.bind(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"),
                                 static_cast<unsigned short>(p)),
                   ec);
        if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
        return !ec;
    };
    if (!(port > 0 && try_port(port)) && !try_port(0)) return -1;
    int bound = a.local_endpoint().port();
    parts_->pages.set_port(bound);
    return bound;
}

void HttpShell::set_request_deadline(std::chrono::milliseconds deadline) {
    parts_->deadline = deadline;
}

bool HttpShell::listen() {
    if (!parts_->acceptor.is_open() || parts_->stopped) return false;
    parts_->max_connections = connection_cap();
    parts_->max_streams = std::max<size_t>(1, parts_->max_connections / 2);
    parts_->accept();
    parts_->beat_streams();
    parts_->io.run();
    return true;
}

void HttpShell::stop() {
    parts_->pages.stop();
    if (parts_->stopped.exchange(true)) return;
    Parts *p = parts_.get();
    net::post(p->io, [p] {
        p->close_all();
        p->io.stop();
    });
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

#if defined(PLEXO_HAVE_BEAST)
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
                     "Boost.Beast)\n";
        return 1;
    }
    if (!load_modules(module_path(o.modules))) return 1;
#if defined(PLEXO_HAVE_BEAST)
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
