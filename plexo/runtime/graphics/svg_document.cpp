// svg_document.cpp: reads an SVG text into a t_jsvg. A small XML reader
// walks the text tag by tag (no recursion, never past the end) and checks
// that the elements nest; the document keeps the root's size and id and the
// outline and fill of every path that renders (paths inside defs, patterns,
// masks and the like are only definitions and are skipped). Group transforms
// are not applied to the outline: the glyph documents have none.
#include "svg_document.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

namespace plexo::graphics {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_start(char c) {
    auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}
bool is_name_char(char c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The name without its namespace prefix ("svg:path" is "path").
std::string_view local_name(std::string_view name) {
    std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void append_utf8(std::string &out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One entity's text (between & and ;) as characters; false when unknown.
bool decode_entity(std::string_view name, std::string &out) {
    static constexpr std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (auto [entity, c] : named) {
        if (name == entity) {
            out += c;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') return false;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return false;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    append_utf8(out, code);
    return true;
}

// An attribute value with its entities replaced; unknown ones stay as written.
// Only for values that hold an '&': the others are their own text.
std::string decode_value(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    constexpr std::size_t longest_entity = 10;  // "#x10FFFF" and the names fit
    while (!raw.empty()) {
        std::size_t amp = raw.find('&');
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos) break;
        raw.remove_prefix(amp + 1);
        // only a short look ahead, so that a run of bare '&' stays linear
        std::size_t semicolon = raw.substr(0, longest_entity).find(';');
        if (semicolon != std::string_view::npos && decode_entity(raw.substr(0, semicolon), out)) {
            raw.remove_prefix(semicolon + 1);
            continue;
        }
        out += '&';
    }
    return out;
}

struct Attribute {
    std::string_view name;
    std::string_view value;  // into the text, or into the tag's decoded values
};

// The attributes the document keeps; the others are read over and dropped,
// so that a tag with a great many attributes costs no more than its length.
bool is_kept_attribute(std::string_view name) {
    static constexpr std::string_view kept[] = {"id", "width", "height", "viewBox",
                                                "d",  "style", "fill"};
    for (std::string_view k : kept)
        if (name == k) return true;
    return false;
}

// One step of the reader. A document is read with one Tag, which keeps its
// room from tag to tag; it is not copied, as its values may point into its
// own decoded text.
struct Tag {
    enum Kind { start, end, other, text, finished, error };
    Kind kind = other;
    std::string_view name;
    std::vector<Attribute> attributes;
    std::list<std::string> decoded;  // values that held entities (a list: they stay put)
    bool self_closing = false;
    bool blank_text = true;  // for text: whether it is only blanks

    Tag() = default;
    Tag(const Tag &) = delete;
    Tag &operator=(const Tag &) = delete;

    void reset() {
        kind = other;
        name = {};
        attributes.clear();
        decoded.clear();
        self_closing = false;
        blank_text = true;
    }
    const std::string_view *attribute(std::string_view wanted) const {
        for (const Attribute &a : attributes)
            if (a.name == wanted) return &a.value;
        return nullptr;
    }
};

class XmlReader {
public:
    explicit XmlReader(std::string_view text) : s_(text) {}

    // Reads the next step into `t`: false once the text is finished.
    bool next(Tag &t) {
        t.reset();
        if (i_ >= s_.size()) return t.kind = Tag::finished, false;
        if (s_[i_] != '<') return read_text(t), true;
        if (starts("<?")) return skip_to("?>", t), true;
        if (starts("<!--")) return skip_to("-->", t), true;
        if (starts("<![CDATA[")) return skip_to("]]>", t), true;
        if (starts("<!")) return skip_declaration(t), true;
        if (starts("</")) return read_end(t), true;
        return read_start(t), true;
    }

private:
    bool starts(std::string_view prefix) const { return s_.substr(i_).starts_with(prefix); }
    void skip_blanks() {
        while (i_ < s_.size() && is_blank(s_[i_])) ++i_;
    }
    Tag &fail(Tag &t) {
        t.kind = Tag::error;
        return t;
    }
    Tag &read_text(Tag &t) {
        std::size_t end = s_.find('<', i_);
        if (end == std::string_view::npos) end = s_.size();
        t.kind = Tag::text;
        t.blank_text = trim(s_.substr(i_, end - i_)).empty();
        i_ = end;
        return t;
    }
    Tag &skip_to(std::string_view terminator, Tag &t) {
        std::size_t end = s_.find(terminator, i_ + 2);
        if (end == std::string_view::npos) return fail(t);
        i_ = end + terminator.size();
        t.kind = Tag::other;
        return t;
    }
    // <!DOCTYPE ...> with an internal subset in brackets.
    Tag &skip_declaration(Tag &t) {
        int depth = 0;
        for (std::size_t k = i_ + 2; k < s_.size(); ++k) {
            char c = s_[k];
            if (c == '[') ++depth;
            if (c == ']') --depth;
            if (c == '>' && depth <= 0) {
                i_ = k + 1;
                t.kind = Tag::other;
                return t;
            }
        }
        return fail(t);
    }
    bool read_name(std::string_view &name) {
        std::size_t begin = i_;
        if (i_ >= s_.size() || !is_name_start(s_[i_])) return false;
        while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
        name = s_.substr(begin, i_ - begin);
        return true;
    }
    Tag &read_end(Tag &t) {
        i_ += 2;
        if (!read_name(t.name)) return fail(t);
        skip_blanks();
        if (i_ >= s_.size() || s_[i_] != '>') return fail(t);
        ++i_;
        t.kind = Tag::end;
        return t;
    }
    bool read_attribute(Tag &t) {
        Attribute a;
        if (!read_name(a.name)) return false;
        skip_blanks();
        if (i_ >= s_.size() || s_[i_] != '=') return false;
        ++i_;
        skip_blanks();
        if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return false;
        char quote = s_[i_++];
        std::size_t end = s_.find(quote, i_);
        if (end == std::string_view::npos) return false;
        std::string_view raw = s_.substr(i_, end - i_);
        i_ = end + 1;
        if (is_kept_attribute(a.name) && !t.attribute(a.name)) {
            if (raw.find('&') == std::string_view::npos) {
                a.value = raw;
            } else {
                t.decoded.push_back(decode_value(raw));
                a.value = t.decoded.back();
            }
            t.attributes.push_back(a);
        }
        return true;
    }
    Tag &read_start(Tag &t) {
        ++i_;
        if (!read_name(t.name)) return fail(t);
        for (;;) {
            std::size_t before = i_;
            skip_blanks();
            if (i_ >= s_.size()) return fail(t);
            if (s_[i_] == '>') {
                ++i_;
                break;
            }
            if (starts("/>")) {
                i_ += 2;
                t.self_closing = true;
                break;
            }
            // attributes need a blank before them
            if (i_ == before || !read_attribute(t)) return fail(t);
        }
        t.kind = Tag::start;
        return t;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// A leading number ("64.51px" is 64.51); nothing for percentages and text
// that starts with no number.
std::optional<double> leading_number(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (error != std::errc() || !std::isfinite(v)) return std::nullopt;
    std::string_view unit = trim(s.substr(end - s.data()));
    if (unit == "%") return std::nullopt;
    return v;
}

std::optional<ViewBox> parse_view_box(std::string_view s) {
    double v[4];
    for (double &value : v) {
        while (!s.empty() && (is_blank(s.front()) || s.front() == ',')) s.remove_prefix(1);
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
        s.remove_prefix(end - s.data());
    }
    if (!trim(s).empty() || v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return ViewBox{v[0], v[1], v[2], v[3]};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A fill value: #rgb, #rrggbb, a few colour names, or "none".
// Outer nothing: not understood (the inherited fill applies); inner
// nothing: no fill.
std::optional<std::optional<Rgb>> parse_fill(std::string_view s) {
    s = trim(s);
    // the empty inner value is made in place: a copy of it would read the
    // colour it does not hold
    if (s == "none") return std::optional<std::optional<Rgb>>(std::in_place);
    static constexpr std::pair<std::string_view, Rgb> names[] = {{"black", {0, 0, 0}},
                                                                 {"white", {255, 255, 255}},
                                                                 {"red", {255, 0, 0}},
                                                                 {"green", {0, 128, 0}},
                                                                 {"blue", {0, 0, 255}}};
    for (auto [name, rgb] : names)
        if (s == name) return std::optional<Rgb>{rgb};
    if (s.size() != 4 && s.size() != 7) return std::nullopt;
    if (s.front() != '#') return std::nullopt;
    int d[6];
    std::size_t n = s.size() - 1;
    for (std::size_t k = 0; k < n; ++k)
        if ((d[k] = hex_digit(s[k + 1])) < 0) return std::nullopt;
    auto byte = [](int hi, int lo) { return static_cast<unsigned char>(hi * 16 + lo); };
    Rgb rgb = n == 3 ? Rgb{byte(d[0], d[0]), byte(d[1], d[1]), byte(d[2], d[2])}
                     : Rgb{byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5])};
    return std::optional<Rgb>{rgb};
}

// The "fill" declaration of a style attribute ("fill:#782121;stroke:none").
std::optional<std::string_view> style_fill(std::string_view style) {
    std::optional<std::string_view> found;
    while (!style.empty()) {
        std::size_t semicolon = style.find(';');
        std::string_view declaration = style.substr(0, semicolon);
        std::size_t colon = declaration.find(':');
        if (colon != std::string_view::npos && trim(declaration.substr(0, colon)) == "fill")
            found = trim(declaration.substr(colon + 1));
        if (semicolon == std::string_view::npos) break;
        style.remove_prefix(semicolon + 1);
    }
    return found;
}

// The fill an element paints with: its style's fill over its fill
// attribute, else the inherited one.
std::optional<Rgb> element_fill(const Tag &t, std::optional<Rgb> inherited) {
    std::optional<std::optional<Rgb>> own;
    if (const std::string_view *fill = t.attribute("fill")) own = parse_fill(*fill);
    if (const std::string_view *style = t.attribute("style"))
        if (auto declared = style_fill(*style))
            if (auto parsed = parse_fill(*declared)) own = parsed;
    return own ? *own : inherited;
}

// Elements whose content defines things and draws nothing where it stands.
bool is_definition(std::string_view name) {
    static constexpr std::string_view names[] = {
        "defs",   "pattern",  "clipPath",       "mask",           "symbol",
        "marker", "metadata", "linearGradient", "radialGradient", "filter"};
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

std::string first_fill_marker(std::string_view text) {
    std::size_t at = text.find("fill:#");
    if (at == std::string_view::npos) return {};
    std::string marker;
    for (std::size_t k = at + 6; k < text.size() && marker.size() < 6; ++k) {
        char c = text[k];
        if (c <= ' ' || c > '~' || c == '"' || c == '\'' || c == ';' || c == '<' || c == '>') break;
        marker += c;
    }
    return marker;
}

void read_root(const Tag &t, t_jsvg &doc) {
    if (const std::string_view *id = t.attribute("id")) doc.id = *id;
    if (const std::string_view *w = t.attribute("width"))
        doc.width = leading_number(*w).value_or(0);
    if (const std::string_view *h = t.attribute("height"))
        doc.height = leading_number(*h).value_or(0);
    std::optional<ViewBox> box;
    if (const std::string_view *v = t.attribute("viewBox")) box = parse_view_box(*v);
    doc.view_box = box.value_or(ViewBox{0, 0, doc.width, doc.height});
}

// Parsed outlines by their path data. A recoloured glyph differs from the
// one before only in its fill, and every box builds its documents from the
// same texts: so each outline is parsed once and copied after that. Outlines
// are kept for the host's life up to a limit (glyphs are few and small:
// 4 MiB of text and segments, 4096 outlines); past it the cache starts
// again. The host calls from one thread.
class OutlineCache {
public:
    PathData outline(std::string_view d) {
        auto found = outlines_.find(d);
        if (found != outlines_.end()) return found->second;
        PathData parsed = parse_path_data(d);
        std::size_t bytes = d.size() + parsed.segments.size() * sizeof(Segment);
        if (bytes > limit_bytes) return parsed;
        if (bytes_ + bytes > limit_bytes || outlines_.size() >= limit_outlines) {
            outlines_.clear();
            bytes_ = 0;
        }
        outlines_.emplace(std::string(d), parsed);
        bytes_ += bytes;
        return parsed;
    }

private:
    static constexpr std::size_t limit_bytes = 4 << 20;
    static constexpr std::size_t limit_outlines = 4096;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, PathData, Hash, std::equal_to<>> outlines_;
    std::size_t bytes_ = 0;  // of the texts and segments kept
};

PathData cached_outline(std::string_view d) {
    static OutlineCache cache;
    return cache.outline(d);
}

struct Open {
    std::string_view name;
    std::optional<Rgb> fill;
    bool hidden;
};

// Takes one start tag inside or as the root; false when it is not allowed.
bool take_start(const Tag &t, std::vector<Open> &open, bool &root_seen, t_jsvg &doc) {
    std::string_view name = local_name(t.name);
    if (open.empty()) {
        if (root_seen || name != "svg") return false;
        root_seen = true;
        read_root(t, doc);
    }
    std::optional<Rgb> inherited = open.empty() ? std::optional<Rgb>{Rgb{}} : open.back().fill;
    bool hidden = (!open.empty() && open.back().hidden) || is_definition(name);
    std::optional<Rgb> fill = element_fill(t, inherited);
    if (name == "path" && !hidden) {
        const std::string_view *d = t.attribute("d");
        doc.paths.push_back({cached_outline(d ? *d : std::string_view{}), fill});
    }
    if (!t.self_closing) open.push_back({t.name, fill, hidden});
    return true;
}

}  // namespace

std::unique_ptr<t_jsvg> parse_svg_document(std::string_view text) {
    auto doc = std::make_unique<t_jsvg>();
    XmlReader reader(text);
    std::vector<Open> open;
    bool root_seen = false;
    Tag t;
    while (reader.next(t)) {
        switch (t.kind) {
            case Tag::error: return nullptr;
            case Tag::text:
                if (open.empty() && !t.blank_text) return nullptr;  // text outside the root
                break;
            case Tag::start:
                if (!take_start(t, open, root_seen, *doc)) return nullptr;
                break;
            case Tag::end:
                if (open.empty() || open.back().name != t.name) return nullptr;
                open.pop_back();
                break;
            default: break;
        }
    }
    if (!root_seen || !open.empty()) return nullptr;
    doc->fill_marker = first_fill_marker(text);
    return doc;
}

}  // namespace plexo::graphics
