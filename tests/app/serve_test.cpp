// The HTTP shell of the page server on real sockets: it listens on
// 127.0.0.1 alone, finds a free port when its own is taken, carries the
// page server's answers and its event stream, and keeps working after
// requests that httplib refuses itself.
#include "app_test_support.h"

#include "plexo/app/serve.hpp"

#ifndef _WIN32
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <fstream>
#include <sstream>
#include <thread>

namespace {

#ifndef _WIN32

// A socket connected to `address`:`port`, or -1.
int connect_to(const char *address, int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &to.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

void send_all(int s, const std::string &bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the server may close early on a refused body
        sent += static_cast<size_t>(n);
    }
}

// Reads until `enough` is in the text or the peer closes.
std::string receive(int s, const std::string &enough = "") {
    std::string text;
    char chunk[4096];
    while (enough.empty() || text.find(enough) == std::string::npos) {
        ssize_t n = recv(s, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    return text;
}

// One request on its own connection; the whole answer.
std::string round_trip(int port, const std::string &request) {
    int s = connect_to("127.0.0.1", port);
    if (s < 0) return "";
    send_all(s, request);
    std::string answer = receive(s);
    close(s);
    return answer;
}

std::string status_line(const std::string &answer) { return answer.substr(0, answer.find("\r\n")); }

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

TEST_F(Serve, TheEventStreamCarriesWhatTheBoxSends) {
    int port = start();
    ASSERT_GT(port, 0);
    int stream = connect_to("127.0.0.1", port);
    ASSERT_GE(stream, 0);
    send_all(stream, "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
    std::string head = receive(stream, "retry: 1000");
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
