// page_requests_fuzz.cpp: requests of the patch page, straight into
// PageServer::handle, as the HTTP shell hands them over. An input is a
// request line ("METHOD PATH"), header lines, a blank line and the body; the
// right Host comes first, so that most inputs get past it. Whatever the
// request, the answer is the server's own: a status from 200 to 599, a body
// of valid JSON (UTF-8 included) holding "error" when refused, and events
// of valid JSON; no request makes it throw.
#include "fuzz_support.h"
#include "plexo/app/page_server.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int port = 8400;

std::string_view next_line(std::string_view &text) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

plexo_app::HttpRequest request_of(std::string_view text) {
    plexo_app::HttpRequest r;
    std::string_view first = next_line(text);
    std::size_t blank = first.find(' ');
    r.method = std::string(first.substr(0, blank));
    std::string target(blank == std::string_view::npos ? "/" : first.substr(blank + 1));
    std::size_t query = target.find('?');
    r.path = target.substr(0, query);
    if (query != std::string::npos) r.params.emplace_back("after", target.substr(query + 1));
    r.headers.emplace_back("Host", "127.0.0.1:" + std::to_string(port));
    while (!text.empty()) {
        std::string_view line = next_line(text);
        if (line.empty()) break;
        std::size_t colon = line.find(':');
        r.headers.emplace_back(std::string(line.substr(0, colon)),
                               colon == std::string_view::npos
                                   ? std::string()
                                   : std::string(line.substr(colon + 1)));
    }
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = std::string(text);
    return r;
}

[[noreturn]] void fault(const char *what, const std::string &text) {
    std::fprintf(stderr, "%s:\n%s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    register_module_once();
    static plexo_app::PageServer *pages = [] {
        auto *p = new plexo_app::PageServer();
        p->set_port(port);
        p->ensure_box();
        return p;
    }();
    const uint64_t mark = pages->last_event();
    plexo_app::HttpRequest request =
        request_of(std::string_view(reinterpret_cast<const char *>(data), size));
    plexo_app::HttpResponse r = pages->handle(request);
    if (r.status < 200 || r.status > 599) fault("a status out of range", std::to_string(r.status));
    if (r.content_type == "application/json" && !r.event_stream) {
        nlohmann::json body;
        try {
            body = nlohmann::json::parse(r.body);
        } catch (const nlohmann::json::exception &) {
            fault("an answer that is no valid JSON", r.body);
        }
        if (r.status >= 400 && !(body.is_object() && body.contains("error")))
            fault("a refusal without its reason", r.body);
    }
    for (const plexo_app::PageEvent &e : pages->events_after(mark, std::chrono::milliseconds(0))) {
        try {
            (void)nlohmann::json::parse(e.data);
        } catch (const nlohmann::json::exception &) {
            fault("an event that is no valid JSON", e.data);
        }
    }
    // a box that was freed or replaced must leave one the page can show
    if (!pages->patch().current_box()) fault("the page's box is gone", request.path);
    return 0;
}
