// The HTTP shell of the page server on real sockets: it listens on
// 127.0.0.1 alone, finds a free port when its own is taken, carries the
// page server's answers and its event stream, refuses with the page
// server's JSON what it refuses itself (overlong headers and bodies, what
// is no HTTP), closes a request that does not arrive in time, and answers
// a request while hundreds of streams and slow clients are open.
#include "app_test_support.h"

#include "plexo/app/serve.hpp"
#include "socket_test_support.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <future>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

#ifndef _WIN32

using namespace socket_test;

// The local addresses listening on `port`, from the kernel's socket tables
// (hex address:port pairs), IPv6 included.
std::vector<std::string> listeners(int port) {
    std::vector<std::string> found;
    char want[8];
    std::snprintf(want, sizeof want, "%04X", port);
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == want)
                found.push_back(local.substr(0, local.size() - 5));
        }
    }
    return found;
}

// The machine's IPv4 addresses other than loopback.
std::vector<std::string> outside_addresses() {
    std::vector<std::string> found;
    ifaddrs *all = nullptr;
    if (getifaddrs(&all) != 0) return found;
    for (ifaddrs *a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(a->ifa_addr)->sin_addr, text, sizeof text);
        if (std::string(text).rfind("127.", 0) != 0) found.push_back(text);
    }
    freeifaddrs(all);
    return found;
}

class Serve : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::load_build_modules(); }

    void SetUp() override {
        if (!plexo_app::serve_available()) GTEST_SKIP() << "this build has no page server";
        pages_ = std::make_unique<plexo_app::PageServer>();
        pages_->ensure_box();
        shell_ = std::make_unique<plexo_app::HttpShell>(*pages_);
    }

    void TearDown() override {
        if (listening_.joinable()) {
            shell_->stop();
            listening_.join();
        }
    }

    int start(int port = 0) {
        int bound = shell_->bind(port);
        if (bound > 0) listening_ = std::thread([this] { shell_->listen(); });
        return bound;
    }

    std::string get(int port, const std::string &path, const std::string &host) {
        return round_trip(port, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    }

    std::string post(int port, const std::string &path, const std::string &body) {
        return round_trip(port, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                  "\r\nContent-Type: application/json\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

    std::unique_ptr<plexo_app::PageServer> pages_;
    std::unique_ptr<plexo_app::HttpShell> shell_;
    std::thread listening_;
};

TEST_F(Serve, ListensOnTheLoopbackAddressAlone) {
    int port = start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(pages_->port(), port);
    // 0100007F is 127.0.0.1 as the kernel's table writes it
    EXPECT_EQ(listeners(port), (std::vector<std::string>{"0100007F"}));
    for (const std::string &address : outside_addresses()) {
        int s = connect_to(address.c_str(), port);
        EXPECT_LT(s, 0) << "reachable at " << address;
        if (s >= 0) close(s);
    }
    std::string page = get(port, "/", "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(status_line(page), "HTTP/1.1 200 OK");
    EXPECT_NE(page.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
}

TEST_F(Serve, ATakenPortGetsAnotherOne) {
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = 0;
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t size = sizeof at;
    getsockname(holder, reinterpret_cast<sockaddr *>(&at), &size);
    int taken = ntohs(at.sin_port);
    int port = start(taken);
    close(holder);
    ASSERT_GT(port, 0);
    EXPECT_NE(port, taken);
    EXPECT_EQ(status_line(get(port, "/api/state", "127.0.0.1:" + std::to_string(port))),
              "HTTP/1.1 200 OK");
}

TEST_F(Serve, RefusalsTravelAndTheServerKeepsWorking) {
    int port = start();
    ASSERT_GT(port, 0);
    std::string me = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(status_line(get(port, "/", "evil.example")), "HTTP/1.1 421 Misdirected Request");
    EXPECT_EQ(status_line(get(port, "/nothing", me)), "HTTP/1.1 404 Not Found");
    // a body beyond the limit is refused before it is read
    std::string big(plexo_app::PageServer::max_body_bytes + 1, '6');
    EXPECT_EQ(status_line(post(port, "/api/message", big)), "HTTP/1.1 413 Payload Too Large");
    // a 1 MB path, and a 1 MB header line
    std::string long_path = "/" + std::string(1 << 20, 'a');
    EXPECT_EQ(status_line(get(port, long_path, me)).substr(0, 10), "HTTP/1.1 4");
    EXPECT_EQ(status_line(round_trip(port, "GET / HTTP/1.1\r\nHost: " + me + "\r\nX-Long: " +
                                               std::string(1 << 20, 'b') + "\r\n\r\n"))
                  .substr(0, 10),
              "HTTP/1.1 4");
    // a request line that is no HTTP
    EXPECT_EQ(status_line(round_trip(port, std::string("GET /\0 HTTP/1.1\r\n\r\n", 18))).substr(0, 12),
              "HTTP/1.1 400");
    std::string answer = post(port, "/api/message", R"({"inlet":0,"line":"61"})");
    EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(answer.find(R"("value":"61 64")"), std::string::npos) << answer;
}

TEST_F(Serve, TheShellsOwnRefusalsCarryTheSameJsonAsThePageServers) {
    int port = start();
    ASSERT_GT(port, 0);
    std::string me = "127.0.0.1:" + std::to_string(port);
    std::string many_headers;
    for (int i = 0; i < 2000; ++i) many_headers += "X-Line-" + std::to_string(i) + ": " + std::string(40, 'h') + "\r\n";
    struct Case {
        const char *name;
        std::string request;
        std::string status;
    } cases[] = {
        {"a body beyond the limit", "POST /api/message HTTP/1.1\r\nHost: " + me + "\r\nContent-Type: application/json\r\nContent-Length: 70000\r\n\r\n", "HTTP/1.1 413 Payload Too Large"},
        {"headers without end", "GET / HTTP/1.1\r\nHost: " + me + "\r\n" + many_headers + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
        {"no HTTP", std::string("GET /\0 HTTP/1.1\r\n\r\n", 18), "HTTP/1.1 400 Bad Request"},
        {"two Host headers", "GET / HTTP/1.1\r\nHost: " + me + "\r\nHost: evil.example\r\nConnection: close\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const Case &c : cases) {
        std::string answer = round_trip(port, c.request);
        EXPECT_EQ(status_line(answer), c.status) << c.name;
        EXPECT_NE(answer.find("Content-Type: application/json"), std::string::npos) << c.name << answer;
        EXPECT_EQ(body_of(answer).rfind("{\"error\":\"", 0), 0u) << c.name << answer;
    }
}

TEST_F(Serve, HeadAnswersAsGetWithoutItsBodyAndTheFaviconIsThere) {
    int port = start();
    ASSERT_GT(port, 0);
    std::string me = "127.0.0.1:" + std::to_string(port);
    std::string got = get(port, "/api/state", me);
    std::string head = round_trip(port, "HEAD /api/state HTTP/1.1\r\nHost: " + me + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status_line(head), "HTTP/1.1 200 OK");
    EXPECT_EQ(body_of(head), "");
    std::string length = "Content-Length: " + std::to_string(body_of(got).size());
    EXPECT_NE(head.find(length), std::string::npos) << head;
    std::string icon = get(port, "/favicon.ico", me);
    EXPECT_EQ(status_line(icon), "HTTP/1.1 200 OK");
    EXPECT_NE(icon.find("Content-Type: image/svg+xml"), std::string::npos);
}

// One connection, as a browser reuses it: answers one after another, then
// the event stream on the same connection.
TEST_F(Serve, AConnectionCarriesAnswersInTurnAndThenTheStream) {
    int port = start();
    ASSERT_GT(port, 0);
    std::string me = "127.0.0.1:" + std::to_string(port);
    int s = connect_to("127.0.0.1", port);
    ASSERT_GE(s, 0);
    for (int i = 0; i < 3; ++i) {
        send_all(s, "GET /api/state HTTP/1.1\r\nHost: " + me + "\r\n\r\n");
        std::string answer = receive(s, "\"event\":");
        EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << i;
    }
    send_all(s, "GET /api/events HTTP/1.1\r\nHost: " + me + "\r\n\r\n");
    std::string hello = receive(s, "\"}\n\n");
    EXPECT_NE(hello.find("event: hello\ndata: {\"server\":\"" + pages_->instance() + "\"}"),
              std::string::npos)
        << hello;
    close(s);
}

// A page that reconnects says what it saw last: what came since arrives at
// once, before anything new happens.
TEST_F(Serve, AStreamStartsWithWhatCameSinceThePageSawLast) {
    int port = start();
    ASSERT_GT(port, 0);
    uint64_t seen = pages_->last_event();
    ASSERT_EQ(status_line(post(port, "/api/message", R"({"inlet":0,"line":"62"})")), "HTTP/1.1 200 OK");
    int s = connect_to("127.0.0.1", port);
    ASSERT_GE(s, 0);
    send_all(s, "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\nLast-Event-ID: " + std::to_string(seen) + "\r\n\r\n");
    std::string events = receive(s, "\"value\":62");
    close(s);
    EXPECT_NE(events.find("id: " + std::to_string(seen + 1) + "\n"), std::string::npos) << events;
    EXPECT_NE(events.find(R"("kind":"out","outlet":0,"value":62)"), std::string::npos) << events;
}

TEST_F(Serve, ARequestThatDoesNotArriveInTimeIsClosed) {
    shell_->set_request_deadline(std::chrono::milliseconds(300));
    int port = start();
    ASSERT_GT(port, 0);
    int slow = connect_to("127.0.0.1", port);
    ASSERT_GE(slow, 0);
    send_all(slow, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    // a header line now and then does not keep it open
    send_all(slow, "X-Slow: 1\r\n");
    EXPECT_TRUE(closed_within(slow, std::chrono::milliseconds(5000)));
    close(slow);
}

// A stop (SIGTERM's) ends the server while a request is half sent, rather
// than waiting for its deadline: it once took seconds. The bound is the
// request's deadline, far above what a stop takes.
TEST_F(Serve, AStopDoesNotWaitForAHalfSentRequest) {
    shell_->set_request_deadline(std::chrono::seconds(30));
    int port = start();
    ASSERT_GT(port, 0);
    int half = connect_to("127.0.0.1", port);
    ASSERT_GE(half, 0);
    send_all(half, "POST /api/message HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{\"in");
    int headers = connect_to("127.0.0.1", port);
    ASSERT_GE(headers, 0);
    send_all(headers, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    // both are being read before the stop comes
    ASSERT_EQ(status_line(get(port, "/", "127.0.0.1:" + std::to_string(port))), "HTTP/1.1 200 OK");
    auto ended = std::async(std::launch::async, [this] {
        shell_->stop();
        listening_.join();
    });
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ended.wait();
    // and the shell, gone, leaves no connection open
    shell_.reset();
    EXPECT_TRUE(closed_within(half, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(closed_within(headers, std::chrono::milliseconds(5000)));
    close(half);
    close(headers);
}

// 200 event streams and 50 clients sending their headers a line at a time
// hold sockets, not the server: a request still gets its answer. (How long
// it takes is measured, not asserted: see docs/page.md.)
TEST_F(Serve, ManyStreamsAndSlowClientsDoNotStopARequest) {
    int port = start();
    ASSERT_GT(port, 0);
    std::string me = "127.0.0.1:" + std::to_string(port);
    std::vector<int> held;
    for (int i = 0; i < 200; ++i) {
        int s = connect_to("127.0.0.1", port);
        ASSERT_GE(s, 0) << i;
        send_all(s, "GET /api/events HTTP/1.1\r\nHost: " + me + "\r\n\r\n");
        held.push_back(s);
    }
    for (int i = 0; i < 50; ++i) {
        int s = connect_to("127.0.0.1", port);
        ASSERT_GE(s, 0) << i;
        send_all(s, "GET / HTTP/1.1\r\nHost: " + me + "\r\nX-Slow: 1\r\n");
        held.push_back(s);
    }
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 200; i < held.size(); ++i) send_all(held[i], "X-Slow: 1\r\n");
        auto before = std::chrono::steady_clock::now();
        std::string answer = post(port, "/api/message", R"({"inlet":0,"line":"61"})");
        auto took = std::chrono::steady_clock::now() - before;
        EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << round;
        std::printf("a message with 250 connections held: %.2f ms\n",
                    std::chrono::duration<double, std::milli>(took).count());
    }
    // and every stream heard the notes
    std::string events = receive(held[0], "\"value\":61");
    EXPECT_NE(events.find("\"kind\":\"out\""), std::string::npos);
    for (int s : held) close(s);
}

TEST_F(Serve, TheEventStreamCarriesWhatTheBoxSends) {
    int port = start();
    ASSERT_GT(port, 0);
    int stream = connect_to("127.0.0.1", port);
    ASSERT_GE(stream, 0);
    send_all(stream, "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
    std::string head = receive(stream, "\"}\n\n");
    EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;
    ASSERT_EQ(status_line(post(port, "/api/message", R"({"inlet":0,"line":"61"})")), "HTTP/1.1 200 OK");
    std::string events = receive(stream, R"("kind":"redraw")");
    close(stream);
    size_t velocity = events.find(R"(data: {"kind":"out","outlet":1,"value":64)");
    size_t pitch = events.find(R"(data: {"kind":"out","outlet":0,"value":61)");
    ASSERT_NE(velocity, std::string::npos) << events;
    ASSERT_NE(pitch, std::string::npos) << events;
    EXPECT_LT(velocity, pitch);
}

#endif

}  // namespace
