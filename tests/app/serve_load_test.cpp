// `plexo serve` as its own process under load from the same machine, its
// descriptor limit lowered as a hostile neighbour would meet it: more held
// event streams than it has descriptors leave a normal request answered
// and the server idle; descriptors that run out make it wait, not spin;
// unread streams under floods of chords stay within the memory budget, the
// stream that reads keeping its events.
#include "socket_test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

#ifndef _WIN32

using namespace socket_test;
using Clock = std::chrono::steady_clock;

// The server's CPU time so far (user and system), in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // the fields after the name, which may hold blanks, in its parentheses
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A line of /proc/PID/status in KiB (VmRSS, VmHWM).
long status_kib(pid_t pid, const std::string &name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

class ServeLoad : public ::testing::Test {
protected:
    void SetUp() override {
        const char *program = std::getenv("PLEXO_PROGRAM");
        const char *modules = std::getenv("PLEXO_MODULE_DIR");
        ASSERT_TRUE(program && modules) << "PLEXO_PROGRAM and PLEXO_MODULE_DIR are not set";
        program_ = program;
        modules_ = modules;
        // the test's own sockets are not to run out before the server's
        rlimit mine{};
        getrlimit(RLIMIT_NOFILE, &mine);
        mine.rlim_cur = mine.rlim_max;
        setrlimit(RLIMIT_NOFILE, &mine);
    }

    void TearDown() override {
        for (int s : held_) close(s);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (output_.joinable()) output_.join();
    }

    // Starts the server with at most `descriptors` open files; its port, or
    // 0 when it did not start (a build without the page server).
    int start(rlim_t descriptors) {
        int out[2];
        if (pipe(out) != 0) return 0;
        pid_ = fork();
        if (pid_ == 0) {
            rlimit limit{descriptors, descriptors};
            setrlimit(RLIMIT_NOFILE, &limit);
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl(program_.c_str(), "plexo", "serve", "--port", "0", "--modules", modules_.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // the transcript is read all along, or the server would wait on the pipe
        std::promise<int> port;
        auto found = port.get_future();
        output_ = std::thread([fd = out[0], port = std::move(port)]() mutable {
            std::string text;
            bool told = false;
            char chunk[4096];
            for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
                if (told) continue;
                text.append(chunk, static_cast<size_t>(n));
                size_t at = text.find("http://127.0.0.1:");
                if (at != std::string::npos && text.find('/', at + 17) != std::string::npos) {
                    port.set_value(std::atoi(text.c_str() + at + 17));
                    told = true;
                }
            }
            if (!told) port.set_value(0);
            close(fd);
        });
        if (found.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return 0;
        port_ = found.get();
        me_ = "127.0.0.1:" + std::to_string(port_);
        return port_;
    }

    // A connection that asks for the event stream and is kept.
    int open_stream(int receive_buffer = 0) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer > 0)
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port_));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        if (connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            close(s);
            return -1;
        }
        timeval wait{5, 0};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        send_all(s, "GET /api/events HTTP/1.1\r\nHost: " + me_ + "\r\n\r\n");
        held_.push_back(s);
        return s;
    }

    std::string get_state() {
        return round_trip(port_, "GET /api/state HTTP/1.1\r\nHost: " + me_ + "\r\nConnection: close\r\n\r\n");
    }

    // A POST of `body` to `path`, its connection kept open unless `closing`.
    std::string post_request(const std::string &path, const std::string &body, bool closing) {
        return "POST " + path + " HTTP/1.1\r\nHost: " + me_ + "\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + (closing ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
    }

    // How long a normal request takes, in ms, the median of five.
    double state_request_ms() {
        std::vector<double> took;
        for (int i = 0; i < 5; ++i) {
            auto before = Clock::now();
            std::string answer = get_state();
            took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            EXPECT_EQ(status_line(answer), "HTTP/1.1 200 OK") << answer;
        }
        std::sort(took.begin(), took.end());
        return took[2];
    }

    std::string program_, modules_, me_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::thread output_;
    std::vector<int> held_;
};

// With 128 descriptors the server holds at most 48 streams; 300 asked for
// are each answered at once, held or refused with 503, and a page's
// request still gets through fast while the server idles.
TEST_F(ServeLoad, MoreHeldStreamsThanDescriptorsLeaveARequestAnsweredAndTheServerIdle) {
    if (start(128) == 0) GTEST_SKIP() << "this build has no page server";
    for (int i = 0; i < 300; ++i) ASSERT_GE(open_stream(), 0) << i;
    int streaming = 0, refused = 0;
    for (int s : held_) {
        std::string head = receive(s, "\r\n\r\n");
        std::string status = status_line(head);
        if (status == "HTTP/1.1 200 OK") {
            ++streaming;
        } else {
            EXPECT_EQ(status, "HTTP/1.1 503 Service Unavailable") << head;
            std::string answer = head + receive(s);
            EXPECT_NE(answer.find("{\"error\":\"the server holds as many"), std::string::npos) << answer;
            ++refused;
        }
    }
    EXPECT_GT(streaming, 0);
    EXPECT_LE(streaming, 64);
    EXPECT_EQ(streaming + refused, 300);
    EXPECT_LT(state_request_ms(), 100.0);
    double before = cpu_seconds(pid_);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpu_seconds(pid_) - before, 0.2) << "the server is busy while the streams are held";
    // the held streams still hear what the box sends
    std::string sent = round_trip(port_, post_request("/api/message", R"({"inlet":0,"line":"61"})", true));
    EXPECT_EQ(status_line(sent), "HTTP/1.1 200 OK");
    for (int s : held_) {
        std::string events = receive(s, "\"value\":61");
        if (events.empty()) continue;  // one refused: closed, nothing more
        EXPECT_NE(events.find("\"kind\":\"out\""), std::string::npos);
        break;
    }
}

// The limit lowered under a running server (its caps were set for more):
// accepting fails for want of descriptors and pauses, the server idles, and
// the requests that waited are answered once descriptors free.
TEST_F(ServeLoad, DescriptorsThatRunOutMakeTheServerWaitNotSpin) {
    if (start(256) == 0) GTEST_SKIP() << "this build has no page server";
    // answered once: the server has set its caps for 256
    ASSERT_EQ(status_line(get_state()), "HTTP/1.1 200 OK");
    rlimit lower{48, 48};
    ASSERT_EQ(prlimit(pid_, RLIMIT_NOFILE, &lower, nullptr), 0);
    for (int i = 0; i < 80; ++i) ASSERT_GE(open_stream(), 0) << i;
    // a page's request, sent now and read for as long as it takes
    int asking = connect_to("127.0.0.1", port_);
    ASSERT_GE(asking, 0);
    timeval patient{30, 0};
    setsockopt(asking, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    send_all(asking, "GET /api/state HTTP/1.1\r\nHost: " + me_ + "\r\nConnection: close\r\n\r\n");
    auto waiting = std::async(std::launch::async, [asking] {
        std::string answer = receive(asking);
        close(asking);
        return answer;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double before = cpu_seconds(pid_);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(cpu_seconds(pid_) - before, 0.2) << "the server spins while descriptors are out";
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    for (int s : held_) close(s);
    held_.clear();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(status_line(waiting.get()), "HTTP/1.1 200 OK");
}

// 400 streams whose pages read nothing, and floods of chords: the server's
// memory grows by less than 64 MiB, the unread streams are cut, and the
// one page that reads hears every note.
TEST_F(ServeLoad, UnreadStreamsUnderFloodsStayWithinTheBudget) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
    if (start(2048) == 0) GTEST_SKIP() << "this build has no page server";
    int reader = open_stream();
    ASSERT_GE(reader, 0);
    ASSERT_NE(receive(reader, "\"}\n\n").find("event: hello"), std::string::npos);
    // each chord changes the stored value, which every page is told of
    const int rounds = 1500;
    auto heard = std::async(std::launch::async, [&] {
        std::string text;
        int values = 0;
        char chunk[65536];
        while (values < rounds) {
            ssize_t n = recv(reader, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            text.append(chunk, static_cast<size_t>(n));
            for (size_t at; (at = text.find("\"kind\":\"value\"")) != std::string::npos;) {
                ++values;
                text.erase(0, at + 10);
            }
            if (text.size() > 64) text.erase(0, text.size() - 64);
        }
        return values;
    });
    for (int i = 0; i < 400; ++i) ASSERT_GE(open_stream(4096), 0) << i;
    ASSERT_EQ(status_line(get_state()), "HTTP/1.1 200 OK");
    long idle = status_kib(pid_, "VmRSS");
    std::string chords[2] = {"chord", "chord"};
    for (int note = 0; note < 128; ++note) {
        chords[0] += " " + std::to_string(note);
        chords[1] += " " + std::to_string(127 - note) + "b";
    }
    int flood = connect_to("127.0.0.1", port_);
    ASSERT_GE(flood, 0);
    ASSERT_EQ(status_line(round_trip(port_, post_request("/api/attribute", R"({"name":"mode","values":[1]})", true))),
              "HTTP/1.1 200 OK");
    const std::string requests[2] = {post_request("/api/message", "{\"inlet\":0,\"line\":\"" + chords[0] + "\"}", false),
                                     post_request("/api/message", "{\"inlet\":0,\"line\":\"" + chords[1] + "\"}", false)};
    for (int i = 0; i < rounds; ++i) {
        send_all(flood, requests[i % 2]);
        std::string answer = receive_answer(flood);
        ASSERT_EQ(status_line(answer), "HTTP/1.1 200 OK") << i << answer;
    }
    close(flood);
    long peak = status_kib(pid_, "VmHWM");
    EXPECT_LT(peak - idle, 64 * 1024) << "idle " << idle << " KiB, peak " << peak << " KiB";
    ASSERT_EQ(heard.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(heard.get(), rounds);
    // the streams that read nothing were cut: past what their buffers hold,
    // each ends
    int cut = 0;
    char chunk[65536];
    timeval brief{1, 0};
    for (size_t i = 1; i < held_.size(); ++i) {
        setsockopt(held_[i], SOL_SOCKET, SO_RCVTIMEO, &brief, sizeof brief);
        ssize_t n;
        while ((n = recv(held_[i], chunk, sizeof chunk, 0)) > 0) {
        }
        if (n == 0) ++cut;
    }
    EXPECT_EQ(cut, 400);
}

#endif

}  // namespace
