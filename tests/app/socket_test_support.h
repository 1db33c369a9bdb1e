// Helpers of the tests that talk to the page server over real sockets on
// 127.0.0.1: connecting, sending, reading an answer and its parts.
#pragma once

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace socket_test {

// A socket connected to `address`:`port`, or -1.
inline int connect_to(const char *address, int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &to.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    // a server that never answers fails the test rather than hanging it
    timeval wait{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return s;
}

inline void send_all(int s, const std::string &bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the server may close early on a refused body
        sent += static_cast<size_t>(n);
    }
}

// Reads until `enough` is in the text or the peer closes.
inline std::string receive(int s, const std::string &enough = "") {
    std::string text;
    char chunk[4096];
    while (enough.empty() || text.find(enough) == std::string::npos) {
        ssize_t n = recv(s, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    return text;
}

// One answer on a connection kept open: its head, then as many bytes as
// its Content-Length says.
inline std::string receive_answer(int s) {
    std::string text = receive(s, "\r\n\r\n");
    size_t end = text.find("\r\n\r\n");
    size_t field = text.find("Content-Length: ");
    if (end == std::string::npos || field == std::string::npos || field > end) return text;
    size_t length = std::stoul(text.substr(field + 16));
    char chunk[4096];
    while (text.size() < end + 4 + length) {
        ssize_t n = recv(s, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    return text;
}

// One request on its own connection; the whole answer.
inline std::string round_trip(int port, const std::string &request) {
    int s = connect_to("127.0.0.1", port);
    if (s < 0) return "";
    send_all(s, request);
    std::string answer = receive(s);
    close(s);
    return answer;
}

inline std::string status_line(const std::string &answer) { return answer.substr(0, answer.find("\r\n")); }

inline std::string body_of(const std::string &answer) {
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
}

// Whether the peer closed the connection within `wait`.
inline bool closed_within(int s, std::chrono::milliseconds wait) {
    pollfd p{s, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char c;
    return recv(s, &c, 1, MSG_PEEK) <= 0;
}

}  // namespace socket_test
#endif
