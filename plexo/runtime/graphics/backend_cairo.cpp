// backend_cairo.cpp: the raster back-end on cairo. A paint draws into an
// image of the box's size times the view's scale (at least one pixel each
// way, at most cairo's 32767); fills, lines and glyphs are drawn by cairo
// itself. A glyph is the document's parsed outlines, filled with the nonzero
// rule as an SVG renderer fills them; each outline becomes a cairo path once,
// on its first paint, and documents that draw the same (every box builds its
// clefs and heads from the same texts) share those paths. Written as PNG.
//
// A box is repainted far more often than it changes, and what changes (the
// notes) is drawn after what does not (background, staves, clefs). So a
// paint is first only noted, operation by operation, and drawn once it goes
// its own way:
// - a view keeps the operations its picture holds; a paint that repeats
//   them all draws nothing, one that carries on after them draws only what
//   follows;
// - the process keeps, per picture size and scale, a few pictures of the
//   operations that paints of that size had in common before they differed
//   (the static part: background, staves, clefs, in the box's colours), and
//   a paint that begins with one of them starts from a copy of it, on any
//   view. Where paints first differ is learnt from the view's last paint
//   and the process's few recent ones of that size. A view notes how far
//   each of those lists went with its picture, so that the next paint, which
//   goes with the picture to some point, compares each only from there.
// Operations are compared whole (kind, numbers, colour, what a document
// draws), and cairo draws the same operations on the same pixels the same
// way, so the picture is exactly the one a paint from nothing makes.
#include "backend.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace plexo::graphics {
namespace {

// How far beyond the picture a fill or glyph may reach (box units): far
// enough for any antialiasing, near enough for cairo's 24.8 fixed-point
// coordinates.
constexpr double margin = 16;

// One filled outline of a document as cairo path data, in document units
// with the viewBox origin at 0 0.
struct CairoOutline {
    std::vector<cairo_path_data_t> data;
    double red = 0, green = 0, blue = 0;
};

// What a document draws on cairo, and a number for it that every document
// drawing the same shares (no two different drawings share one).
struct DrawnDocument {
    unsigned long long content = 0;
    std::vector<CairoOutline> outlines;
};

void append_point(std::vector<cairo_path_data_t> &data, Point p) {
    cairo_path_data_t point;
    std::memset(&point, 0, sizeof point);
    point.point.x = p.x;
    point.point.y = p.y;
    data.push_back(point);
}

void append_header(std::vector<cairo_path_data_t> &data, cairo_path_data_type_t type, int length) {
    cairo_path_data_t header;
    std::memset(&header, 0, sizeof header);  // the key of the drawing reads every byte
    header.header.type = type;
    header.header.length = length;
    data.push_back(header);
}

// The outline as cairo path data: a close returns to its subpath's start,
// as cairo's own close_path does, so that a following line starts there.
CairoOutline cairo_outline(const GlyphPath &glyph_path, const ViewBox &box) {
    CairoOutline out;
    const Rgb &rgb = *glyph_path.fill;
    out.red = rgb.r / 255.0;
    out.green = rgb.g / 255.0;
    out.blue = rgb.b / 255.0;
    auto local = [&](Point p) { return Point{p.x - box.x, p.y - box.y}; };
    for (const Segment &s : glyph_path.outline.segments) {
        switch (s.kind) {
            case Segment::move:
                append_header(out.data, CAIRO_PATH_MOVE_TO, 2);
                append_point(out.data, local(s.p[0]));
                break;
            case Segment::line:
                append_header(out.data, CAIRO_PATH_LINE_TO, 2);
                append_point(out.data, local(s.p[0]));
                break;
            case Segment::cubic:
                append_header(out.data, CAIRO_PATH_CURVE_TO, 4);
                for (const Point &p : s.p) append_point(out.data, local(p));
                break;
            case Segment::close: append_header(out.data, CAIRO_PATH_CLOSE_PATH, 1); break;
        }
    }
    return out;
}

void append_bytes(std::string &key, const void *bytes, std::size_t size) {
    key.append(static_cast<const char *>(bytes), size);
}

// Everything of a document that its drawing depends on, as bytes: the
// viewBox's size (which decides whether it is drawn) and each outline's
// colour and path data.
std::string drawing_key(const ViewBox &box, const std::vector<CairoOutline> &outlines) {
    std::string key;
    append_bytes(key, &box.width, sizeof box.width);
    append_bytes(key, &box.height, sizeof box.height);
    for (const CairoOutline &o : outlines) {
        const double rgb[3] = {o.red, o.green, o.blue};
        const std::size_t size = o.data.size();
        append_bytes(key, rgb, sizeof rgb);
        append_bytes(key, &size, sizeof size);
        append_bytes(key, o.data.data(), size * sizeof(cairo_path_data_t));
    }
    return key;
}

// The drawings made so far, by their key, so that documents that draw the
// same share one. Glyphs are few and small; past 4 MiB or 4096 drawings the
// table starts again (documents keep what they hold; only sharing with them
// ends). The host calls from one thread.
std::shared_ptr<const DrawnDocument> shared_drawing(const t_jsvg &doc) {
    static std::unordered_map<std::string, std::shared_ptr<const DrawnDocument>> drawings;
    // documents of one text draw the same: found by it without their key
    static std::unordered_map<unsigned long long, std::shared_ptr<const DrawnDocument>> by_text;
    static std::size_t bytes = 0;
    static unsigned long long last_content = 0;
    if (doc.text_serial) {
        auto known = by_text.find(doc.text_serial);
        if (known != by_text.end()) return known->second;
        if (by_text.size() >= 4096) by_text.clear();
    }
    auto remember = [&](std::shared_ptr<const DrawnDocument> drawing) {
        if (doc.text_serial) by_text.emplace(doc.text_serial, drawing);
        return drawing;
    };
    auto made = std::make_shared<DrawnDocument>();
    for (const GlyphPath &glyph_path : doc.paths)
        if (glyph_path.fill) made->outlines.push_back(cairo_outline(glyph_path, doc.view_box));
    std::string key = drawing_key(doc.view_box, made->outlines);
    auto found = drawings.find(key);
    if (found != drawings.end()) return remember(found->second);
    made->content = ++last_content;
    if (bytes + 2 * key.size() > (4u << 20) || drawings.size() >= 4096) {
        drawings.clear();
        bytes = 0;
    }
    bytes += 2 * key.size();
    drawings.emplace(std::move(key), made);
    return remember(made);
}

const DrawnDocument &drawing_of(const t_jsvg &doc) {
    if (!doc.renderer_cache)
        doc.renderer_cache = std::const_pointer_cast<DrawnDocument>(shared_drawing(doc));
    return *static_cast<const DrawnDocument *>(doc.renderer_cache.get());
}

// One drawing operation as the back-end was handed it.
struct Operation {
    enum Kind { fill, line, glyph } kind = fill;
    // fill: x y w h, line: x1 y1 x2 y2, glyph: tx ty sx sy; then the colour
    double v[8] = {};
    const t_jsvg *document = nullptr;  // drawn, not compared: it may be gone since
    unsigned long long content = 0;    // what the document draws

    bool operator==(const Operation &o) const {
        if (kind != o.kind || content != o.content) return false;
        // the same bits are the same numbers; only NaNs and signed zeros need
        // comparing one by one
        if (std::memcmp(v, o.v, sizeof v) == 0) return true;
        for (int i = 0; i < 8; ++i)
            if (!(v[i] == o.v[i]) && !(std::isnan(v[i]) && std::isnan(o.v[i]))) return false;
        return true;
    }
};

// How many operations two paints have in common from the start, when their
// first `from` are known to be the same.
std::size_t common_start(const std::vector<Operation> &a, const std::vector<Operation> &b,
                         std::size_t from = 0) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = std::min(from, n);
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// What a picture's pixels depend on besides its operations.
struct PictureKey {
    double scale = 0, width = 0, height = 0;
    bool operator==(const PictureKey &o) const {
        return scale == o.scale && width == o.width && height == o.height;
    }
};

// The picture after the first operations of a paint, kept for every view.
struct StaticPart {
    PictureKey key;
    std::vector<Operation> ops;
    std::vector<unsigned char> pixels;
    unsigned long long used = 0;    // when last made or used, for keeping the recent ones
    unsigned long long serial = 0;  // never another's, so that a view may note what it knows of it
};

using Operations = std::vector<Operation>;

// A recent paint of a picture size in the process, to find where the next
// paint of that size, on any view, differs from it.
struct Reference {
    PictureKey key;
    std::shared_ptr<const Operations> ops;
    unsigned long long used = 0;
    unsigned long long serial = 0;  // as a static part's
};

// What a view knows of one of the process's lists (a reference or a static
// part, by its serial): how many first operations it has in common with the
// view's picture, so that the next paint compares it only from there.
struct Known {
    unsigned long long serial;
    std::size_t common;
};

// What `known` says of the list `serial`, or null.
const Known *known_of(const std::vector<Known> &known, unsigned long long serial) {
    for (const Known &k : known)
        if (k.serial == serial) return &k;
    return nullptr;
}

// The process's static parts and references: a few per size, the least
// recently used given up first. The host calls from one thread.
class StaticParts {
public:
    // The parts of pictures of `key`. A view holds on to those it compares
    // with, as a paint on another view may give some up meanwhile.
    void parts_of(const PictureKey &key, std::vector<std::shared_ptr<StaticPart>> &out) const {
        out.clear();
        for (const auto &p : parts_)
            if (p->key == key) out.push_back(p);
    }

    void used(StaticPart &part) { part.used = ++clock_; }

    // Whether a part of `key` holds the picture after exactly `ops`.
    bool holds(const PictureKey &key, const Operations &ops, std::size_t count) const {
        for (const auto &p : parts_)
            if (p->key == key && p->ops.size() == count &&
                std::equal(p->ops.begin(), p->ops.end(), ops.begin()))
                return true;
        return false;
    }

    // Whether a paint of `key` drew exactly these first `count` operations
    // from nothing before: the picture after a layer is kept the second
    // time, so that a process that paints a box once (or a box in one view
    // only) does not pay for a copy no other view takes. Notes them
    // otherwise (the last 64 such beginnings are told apart).
    bool drawn_before(const PictureKey &key, const Operations &ops, std::size_t count) {
        std::uint64_t h = 0x9e3779b97f4a7c15u;
        auto mix = [&](const void *bytes, std::size_t size) {
            for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
                std::uint64_t word = 0;
                std::memcpy(&word, static_cast<const char *>(bytes) + i,
                            std::min(sizeof word, size - i));
                h = (h ^ word) * 0xff51afd7ed558ccdu;
            }
        };
        mix(&key, sizeof key);
        for (std::size_t i = 0; i < count; ++i) {
            const int kind = ops[i].kind;
            mix(&kind, sizeof kind);
            mix(ops[i].v, sizeof ops[i].v);
            mix(&ops[i].content, sizeof ops[i].content);
        }
        h = h ? h : 1;
        for (std::uint64_t seen : drawn_)
            if (seen == h) return true;
        drawn_[next_drawn_++ % drawn_.size()] = h;
        return false;
    }

    // Keeps the picture `pixels` after `ops` and gives its serial (0: not
    // kept, too large); may throw std::bad_alloc, leaving the parts as they
    // were.
    unsigned long long add(const PictureKey &key, const Operation *ops, std::size_t count,
                           const unsigned char *pixels, std::size_t bytes) {
        if (bytes > largest_bytes) return 0;
        auto part = std::make_shared<StaticPart>();
        part->key = key;
        part->ops.assign(ops, ops + count);
        part->pixels.assign(pixels, pixels + bytes);
        part->used = ++clock_;
        part->serial = ++serials_;
        parts_.reserve(parts_.size() + 1);
        std::size_t same_key = 0, total = bytes;
        for (auto &p : parts_) {
            total += p->pixels.size();
            if (p->key == key) ++same_key;
        }
        while (!parts_.empty() &&
               (same_key >= per_size || parts_.size() >= most_parts || total > largest_bytes)) {
            auto oldest =
                std::min_element(parts_.begin(), parts_.end(), [&](const auto &a, const auto &b) {
                    // within the size first, when it holds too many
                    bool a_first = same_key >= per_size && a->key == key;
                    bool b_first = same_key >= per_size && b->key == key;
                    if (a_first != b_first) return a_first;
                    return a->used < b->used;
                });
            total -= (*oldest)->pixels.size();
            if ((*oldest)->key == key) --same_key;
            parts_.erase(oldest);
        }
        const unsigned long long serial = part->serial;
        parts_.push_back(std::move(part));
        return serial;
    }

    // The recent paints of `key` in the process, each a different list. A
    // view holds on to them while it compares, as above.
    void references_of(const PictureKey &key, std::vector<Reference> &out) const {
        out.clear();
        for (const Reference &r : references_)
            if (r.key == key) out.push_back(r);
    }

    // Notes `ops` as a recent paint of `key`, unless it is one already (what
    // `known` says of a reference is taken for its common start with `ops`);
    // gives the reference's serial. May throw std::bad_alloc, leaving the
    // references as they were.
    unsigned long long add_reference(const PictureKey &key, const Operations &ops,
                                     const std::vector<Known> &known) {
        std::size_t same_key = 0;
        for (Reference &r : references_) {
            if (!(r.key == key)) continue;
            if (r.ops->size() == ops.size()) {
                const Known *k = known_of(known, r.serial);
                if ((k ? k->common : common_start(*r.ops, ops)) == ops.size()) {
                    r.used = ++clock_;
                    return r.serial;
                }
            }
            ++same_key;
        }
        auto copy = std::make_shared<const Operations>(ops);
        references_.reserve(references_.size() + 1);
        while (!references_.empty() &&
               (same_key >= references_per_size || references_.size() >= most_references)) {
            // the least recently noted, within the size first when it holds
            // too many
            auto oldest =
                std::min_element(references_.begin(), references_.end(),
                                 [&](const Reference &a, const Reference &b) {
                                     bool a_first = same_key >= references_per_size && a.key == key;
                                     bool b_first = same_key >= references_per_size && b.key == key;
                                     if (a_first != b_first) return a_first;
                                     return a.used < b.used;
                                 });
            if (oldest->key == key) --same_key;
            references_.erase(oldest);
        }
        references_.push_back({key, std::move(copy), ++clock_, ++serials_});
        return serials_;
    }

    void forget() {
        parts_.clear();
        references_.clear();
        drawn_.fill(0);
    }

private:
    static constexpr std::size_t per_size = 4, most_parts = 16;
    static constexpr std::size_t references_per_size = 4, most_references = 16;
    static constexpr std::size_t largest_bytes = 32u << 20;
    std::vector<std::shared_ptr<StaticPart>> parts_;
    std::vector<Reference> references_;
    std::array<std::uint64_t, 64> drawn_{};  // see drawn_before; 0: none
    std::size_t next_drawn_ = 0;
    unsigned long long clock_ = 0;
    unsigned long long serials_ = 0;
};

StaticParts &static_parts() {
    static StaticParts parts;
    return parts;
}

// The pixels of pictures, kept a while after their view lets them go, so
// that the next view of a size takes memory the process has touched already
// (fresh memory costs a page fault for every 4 KiB) and nothing zeroes it
// first: a paint clears it, or copies a static part over it, before it
// draws. At most 4 blocks of up to 8 MiB each are kept. The host calls
// from one thread.
class PictureMemory {
public:
    // Memory for `bytes` of pixels, or null.
    unsigned char *take(std::size_t bytes) {
        for (std::size_t i = 0; i < free_.size(); ++i) {
            if (free_[i].bytes != bytes) continue;
            unsigned char *pixels = free_[i].pixels;
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
            return pixels;
        }
        return static_cast<unsigned char *>(std::malloc(bytes));
    }

    void give(unsigned char *pixels, std::size_t bytes) {
        if (!pixels) return;
        if (bytes > largest || free_.size() >= most) {
            if (free_.empty() || bytes > largest) {
                std::free(pixels);
                return;
            }
            std::free(free_.front().pixels);  // the oldest goes
            free_.erase(free_.begin());
        }
        free_.push_back({pixels, bytes});  // room is reserved: cannot throw
    }

    PictureMemory() { free_.reserve(most); }

private:
    struct Block {
        unsigned char *pixels;
        std::size_t bytes;
    };
    static constexpr std::size_t most = 4, largest = 8u << 20;
    std::vector<Block> free_;
};

// Never destroyed: a view freed as the process ends still gives its memory
// back here.
PictureMemory &picture_memory() {
    static PictureMemory *memory = new PictureMemory;
    return *memory;
}

void set_colour(cairo_t *cr, const t_jrgba &c) {
    cairo_set_source_rgba(cr, colour_unit(c.red), colour_unit(c.green), colour_unit(c.blue),
                          colour_unit(c.alpha));
}

class CairoBackend final : public Backend {
public:
    explicit CairoBackend(double scale) : scale_(scale) {}
    ~CairoBackend() override { release(); }

    bool begin(double width, double height) override {
        finish();
        int w = 0, h = 0;
        if (!raster_size(width, height, scale_, w, h)) {
            release();
            return false;
        }
        const PictureKey key{scale_, width, height};
        if (!surface_ || w != cairo_image_surface_get_width(surface_) ||
            h != cairo_image_surface_get_height(surface_)) {
            release();
            const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
            pixel_bytes_ = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
            pixels_ = picture_memory().take(pixel_bytes_);
            if (!pixels_) return false;
            surface_ =
                cairo_image_surface_create_for_data(pixels_, CAIRO_FORMAT_ARGB32, w, h, stride);
            cr_ = cairo_create(surface_);
            if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
                release();
                return false;
            }
            cairo_scale(cr_, scale_, scale_);
        }
        // the picture holds the last paint only if that paint was of this
        // size, and whole
        if (!(key == key_) || damaged_) {
            last_.clear();
            known_.clear();
        }
        key_ = key;
        width_ = width;
        height_ = height;
        current_.clear();
        static_parts().parts_of(key_, candidates_);
        matched_ = nullptr;
        // what this paint is compared with: the picture's own paint and the
        // process's recent ones of this size
        static_parts().references_of(key_, references_);
        compared_.clear();
        learning_.clear();
        if (!last_.empty()) compared_.push_back({&last_, 0, true, 0});
        for (const Reference &r : references_)
            compared_.push_back({r.ops.get(), r.serial, true, 0});
        repeats_view_ = !last_.empty();
        if (last_.empty()) last_mark_ = {};
        mark_ = pending_ = {};
        fixed_ = 0;
        layer_from_ = no_layer;
        noting_ = true;
        painting_ = true;
        damaged_ = in_step_ = false;
        return true;
    }

    void fill(double x, double y, double w, double h, const t_jrgba &c) override {
        submit({Operation::fill, {x, y, w, h, c.red, c.green, c.blue, c.alpha}});
    }

    void line(Point a, Point b, const t_jrgba &c) override {
        submit({Operation::line, {a.x, a.y, b.x, b.y, c.red, c.green, c.blue, c.alpha}});
    }

    void glyph(const t_jsvg &doc, const Transform &t) override {
        submit({Operation::glyph, {t.tx, t.ty, t.sx, t.sy}, &doc, drawing_of(doc).content});
    }

    // A layer painted first in the paint is what the box keeps the same
    // while its notes change (background, staves, clefs): the picture
    // after it is kept for every view, unless one is kept already, from the
    // second paint that draws it from nothing (see drawn_before).
    void layer_begin(unsigned long long layer, const Transform &at) override {
        if (!painting_) return;
        layer_from_ = current_.size();
        pending_ = {layer, at, current_.size(), 0};
    }

    // While the paint repeats the view's picture, a layer the last paint
    // had at the same place is its operations there again: noted at once.
    bool layer_again(std::size_t) override {
        const LayerMark &m = last_mark_;
        if (!cr_ || !painting_ || !noting_ || !repeats_view_ || damaged_ || !pending_.layer ||
            m.layer != pending_.layer || m.start != current_.size() ||
            std::memcmp(&m.at, &pending_.at, sizeof m.at) != 0 || last_.size() < m.start + m.count)
            return false;
        begin_step();
        current_.insert(current_.end(), last_.begin() + static_cast<std::ptrdiff_t>(m.start),
                        last_.begin() + static_cast<std::ptrdiff_t>(m.start + m.count));
        in_step_ = false;
        return true;
    }

    void layer_end() override {
        if (painting_ && !mark_.layer && pending_.layer) {
            mark_ = pending_;
            mark_.count = current_.size() - pending_.start;
        }
        if (!cr_ || !painting_ || layer_from_ != 0 || current_.empty()) return;
        layer_from_ = no_layer;
        fixed_ = current_.size();
        if (!noting_ && !damaged_ && !static_parts().holds(key_, current_, fixed_) &&
            static_parts().drawn_before(key_, current_, fixed_))
            keep_static_part(fixed_);
    }

    void end() override { finish(); }

    t_err document(std::string &bytes) const override {
        if (!surface_) return ERR_GENERIC;
        cairo_surface_flush(surface_);
        bytes.clear();
        cairo_write_func_t append = [](void *closure, const unsigned char *data,
                                       unsigned int length) {
            auto *to = static_cast<std::string *>(closure);
            try {
                to->append(reinterpret_cast<const char *>(data), length);
            } catch (const std::bad_alloc &) {
                return CAIRO_STATUS_NO_MEMORY;
            }
            return CAIRO_STATUS_SUCCESS;
        };
        cairo_status_t status = cairo_surface_write_to_png_stream(surface_, append, &bytes);
        if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
        if (status != CAIRO_STATUS_SUCCESS) return PLEXO_ERR_IO;
        return ERR_NONE;
    }

private:
    // Takes the next operation of the paint: noted while the paint repeats
    // the view's picture or a static part, drawn once it goes its own way.
    void submit(const Operation &op) {
        if (!cr_ || !painting_) return;
        begin_step();
        if (!noting_) {
            draw(op);
            current_.push_back(op);
        } else {
            const std::size_t i = current_.size();
            current_.push_back(op);
            // while the paint repeats its view's, nothing else need be
            // compared: the rest is compared with what was noted so far
            // once it stops (or at its end)
            if (repeats_view_ && i < last_.size() && op == last_[i]) {
                in_step_ = false;
                return;
            }
            if (repeats_view_) {
                repeats_view_ = false;
                compare_noted(i);
            } else {
                compare(i);
            }
            bool repeats = false;
            for (const Compared &c : compared_) repeats = repeats || c.repeats;
            if (!repeats && candidates_.empty()) catch_up();
        }
        in_step_ = false;
    }

    // Compares the noted operation `i` with the paints and static parts the
    // paint has repeated so far.
    void compare(std::size_t i) {
        const Operation &op = current_[i];
        for (Compared &c : compared_) {
            if (c.repeats && !(i < c.ops->size() && op == (*c.ops)[i])) {
                c.repeats = false;
                c.first_difference = i;
                note_common(c.serial, i);
            }
        }
        std::size_t kept = 0;
        for (std::size_t c = 0; c < candidates_.size(); ++c) {
            StaticPart &part = *candidates_[c];
            if (i >= part.ops.size() || !(op == part.ops[i])) {
                note_common(part.serial, std::min(i, part.ops.size()));
                continue;
            }
            if (i + 1 == part.ops.size()) {
                matched_ = candidates_[c];  // whole: the longest yet, as i only grows
                note_common(part.serial, part.ops.size());
                continue;
            }
            if (kept != c) candidates_[kept] = candidates_[c];
            ++kept;
        }
        candidates_.resize(kept);
    }

    // Compares all the operations noted so far, as compare() one by one
    // would have; the first `same` of them are the picture's own.
    void compare_noted(std::size_t same) {
        const std::size_t count = current_.size();
        for (Compared &c : compared_) {
            const std::size_t common = common_with_noted(*c.ops, c.serial, same);
            c.repeats = common == count;
            c.first_difference = common;
            if (!c.repeats) note_common(c.serial, common);
        }
        std::size_t kept = 0;
        for (std::size_t c = 0; c < candidates_.size(); ++c) {
            StaticPart &part = *candidates_[c];
            const std::size_t size = part.ops.size();
            const std::size_t common = common_with_noted(part.ops, part.serial, same);
            if (common == size && size <= count) {
                if (!matched_ || matched_->ops.size() < size) matched_ = candidates_[c];
                note_common(part.serial, size);
                continue;
            }
            if (common < count) {
                note_common(part.serial, common);
                continue;
            }
            if (kept != c) candidates_[kept] = candidates_[c];
            ++kept;
        }
        candidates_.resize(kept);
    }

    // How many first operations `ops` (the list `serial`, 0 for the
    // picture's own) has in common with those noted so far, the first `same`
    // of which are the picture's: a list known to part from the picture
    // before them parts from this paint there too; one that goes with the
    // picture at least that far is compared only from there.
    std::size_t common_with_noted(const Operations &ops, unsigned long long serial,
                                  std::size_t same) const {
        if (serial == 0) return common_start(ops, current_, same);
        const Known *k = known_of(known_, serial);
        if (!k) return common_start(ops, current_);
        if (k->common < same) return k->common;
        return common_start(ops, current_, same);
    }

    // Notes that the list `serial` has `common` first operations in common
    // with this paint (it is compared no further).
    void note_common(unsigned long long serial, std::size_t common) {
        if (serial == 0) return;
        try {
            learning_.push_back({serial, common});
        } catch (const std::bad_alloc &) {
            // not known, that list is compared from the start next time
        }
    }

    // A step that throws half-way (no memory) leaves the picture and the
    // list of what it holds apart: the next step, or the paint's end, sees
    // that it never ended, and the next paint starts from nothing.
    void begin_step() {
        if (in_step_) damaged_ = true;
        in_step_ = true;
    }

    // The paint has gone its own way, or ended: brings the picture to what
    // the operations noted so far make, from the view's picture when they
    // carry on after it, else from the longest static part they begin with,
    // else from nothing; where they first differ from the paint they are
    // compared with, the picture there becomes a static part.
    void catch_up() {
        noting_ = false;
        const std::size_t count = current_.size();
        // the first of those compared is the picture's own, when it holds any
        std::size_t with_picture = 0;
        if (!last_.empty()) {
            const Compared &own = compared_.front();
            with_picture = own.repeats ? count : own.first_difference;
        }
        std::size_t from = 0;
        if (!last_.empty() && last_.size() <= count && with_picture == last_.size()) {
            from = last_.size();  // the picture holds them already
        } else if (matched_) {
            const std::size_t bytes = picture_bytes();
            if (matched_->pixels.size() == bytes) {
                cairo_surface_flush(surface_);
                std::memcpy(cairo_image_surface_get_data(surface_), matched_->pixels.data(), bytes);
                cairo_surface_mark_dirty(surface_);
                from = matched_->ops.size();
                static_parts().used(*matched_);
            }
        }
        if (from == 0) clear_picture();
        // the furthest this paint went with one it is compared with before it
        // differed (a paint it repeats so far, it may differ from later; one
        // it repeats whole tells nothing)
        std::size_t differs = 0;
        for (const Compared &c : compared_) {
            std::size_t at = c.repeats ? count : c.first_difference;
            if (c.repeats && count == c.ops->size()) at = 0;
            differs = std::max(differs, at);
        }
        const bool learn = differs > from && !(matched_ && matched_->ops.size() >= differs);
        // the paint's first layer is kept where none is (learnt at the same
        // place, it is kept once)
        const bool keep_fixed = fixed_ > from && !(learn && differs == fixed_) &&
                                !static_parts().holds(key_, current_, fixed_) &&
                                static_parts().drawn_before(key_, current_, fixed_);
        for (std::size_t i = from; i < count; ++i) {
            if (learn && i == differs) keep_static_part(differs);
            if (keep_fixed && i == fixed_) keep_static_part(fixed_);
            draw(current_[i]);
        }
        if (learn && differs == count) keep_static_part(differs);
        if (keep_fixed && fixed_ == count) keep_static_part(fixed_);
        // what is left to compare goes with this paint as far as it went
        for (const Compared &c : compared_)
            if (c.repeats) note_common(c.serial, count);
        for (const auto &part : candidates_) note_common(part->serial, count);
        candidates_.clear();
        matched_ = nullptr;
        compared_.clear();
        references_.clear();
    }

    void keep_static_part(std::size_t count) {
        cairo_surface_flush(surface_);
        try {
            note_common(static_parts().add(key_, current_.data(), count,
                                           cairo_image_surface_get_data(surface_), picture_bytes()),
                        count);
        } catch (const std::bad_alloc &) {
            // no memory for it: later paints draw this part themselves
        }
    }

    void clear_picture() {
        cairo_surface_flush(surface_);
        std::memset(cairo_image_surface_get_data(surface_), 0, picture_bytes());
        cairo_surface_mark_dirty(surface_);
    }

    std::size_t picture_bytes() const {
        return static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) *
               static_cast<std::size_t>(cairo_image_surface_get_height(surface_));
    }

    // The paint under way is complete: one that repeated the view's picture
    // whole leaves it as it is; otherwise the picture is made now. It becomes
    // the view's, and one of the process's recent paints of its size.
    void finish() {
        if (!cr_ || !painting_) return;
        begin_step();
        painting_ = false;
        if (noting_ && repeats_view_ && current_.size() == last_.size()) {
            noting_ = false;
            candidates_.clear();
            matched_ = nullptr;
            compared_.clear();
            references_.clear();
            learning_.clear();
            current_.clear();  // the same as last_
            in_step_ = false;
            return;
        }
        if (noting_) {
            if (repeats_view_) {  // a shorter paint: compared with the rest only now
                repeats_view_ = false;
                compare_noted(current_.size());
            }
            catch_up();
        }
        in_step_ = false;
        if (damaged_) {
            last_.clear();
            current_.clear();
            known_.clear();
            last_mark_ = {};
            return;
        }
        last_.swap(current_);
        last_mark_ = mark_;
        current_.clear();
        known_.swap(learning_);
        learning_.clear();
        try {
            const unsigned long long serial = static_parts().add_reference(key_, last_, known_);
            known_.push_back({serial, last_.size()});
        } catch (const std::bad_alloc &) {
        }
    }

    void draw(const Operation &op) {
        const double *v = op.v;
        const t_jrgba c{v[4], v[5], v[6], v[7]};
        switch (op.kind) {
            case Operation::fill: draw_fill(v[0], v[1], v[2], v[3], c); break;
            case Operation::line: draw_line({v[0], v[1]}, {v[2], v[3]}, c); break;
            case Operation::glyph: draw_glyph(*op.document, {v[2], v[3], v[0], v[1]}); break;
        }
    }

    void draw_fill(double x, double y, double w, double h, const t_jrgba &c) {
        if (!all_finite({x, y, w, h})) return;
        if (!clip_rectangle(x, y, w, h, width_, height_, margin)) return;
        cairo_new_path(cr_);
        cairo_rectangle(cr_, x, y, w, h);
        set_colour(cr_, c);
        cairo_fill(cr_);
    }

    void draw_line(Point a, Point b, const t_jrgba &c) {
        if (!all_finite({a.x, a.y, b.x, b.y})) return;
        cairo_new_path(cr_);
        cairo_move_to(cr_, a.x, a.y);
        cairo_line_to(cr_, b.x, b.y);
        cairo_set_line_width(cr_, 1);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        set_colour(cr_, c);
        cairo_stroke(cr_);
    }

    void draw_glyph(const t_jsvg &doc, const Transform &t) {
        // a scale of zero, or one so small or large that its square leaves
        // the doubles, would leave cairo's matrix singular, which stops it
        // for good; such a glyph covers nothing or everything anyway
        if (!all_finite({t.sx, t.sy, t.tx, t.ty}) || !invertible_scale(t, scale_)) return;
        if (doc.view_box.width <= 0 || doc.view_box.height <= 0) return;
        if (!glyph_meets_picture(doc.view_box, t, width_, height_, margin)) return;
        const std::vector<CairoOutline> &outlines = drawing_of(doc).outlines;
        if (outlines.empty()) return;
        cairo_save(cr_);
        cairo_translate(cr_, t.tx, t.ty);
        cairo_scale(cr_, t.sx, t.sy);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        for (const CairoOutline &outline : outlines) {
            cairo_new_path(cr_);
            cairo_path_t path{CAIRO_STATUS_SUCCESS,
                              const_cast<cairo_path_data_t *>(outline.data.data()),
                              static_cast<int>(outline.data.size())};
            cairo_append_path(cr_, &path);
            cairo_set_source_rgb(cr_, outline.red, outline.green, outline.blue);
            cairo_fill(cr_);
        }
        cairo_restore(cr_);
    }

    void release() {
        last_mark_ = mark_ = pending_ = {};
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
        picture_memory().give(pixels_, pixel_bytes_);
        cr_ = nullptr;
        surface_ = nullptr;
        pixels_ = nullptr;
        last_.clear();
        current_.clear();
        candidates_.clear();
        matched_ = nullptr;
        compared_.clear();
        references_.clear();
        known_.clear();
        learning_.clear();
        noting_ = painting_ = false;
        damaged_ = in_step_ = false;
    }

    double scale_;
    double width_ = 0, height_ = 0;  // the box's size, of the paint under way
    PictureKey key_;                 // of the paint under way, or the last
    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    unsigned char *pixels_ = nullptr;  // the surface's, from picture_memory()
    std::size_t pixel_bytes_ = 0;
    std::vector<Operation> last_;     // what the picture holds (empty: nothing known)
    std::vector<Operation> current_;  // this paint's so far
    // the static parts this paint has begun alike so far, and the longest it
    // began with whole
    std::vector<std::shared_ptr<StaticPart>> candidates_;
    std::shared_ptr<StaticPart> matched_;
    bool painting_ = false;  // between begin and the paint's end
    // the paints this one is compared with (last_, and the process's recent
    // ones of the size, held while compared), whether it has repeated each
    // so far, and where it stopped
    struct Compared {
        const Operations *ops;
        unsigned long long serial;  // 0: the picture's own
        bool repeats;
        std::size_t first_difference;
    };
    std::vector<Reference> references_;
    // what is known of the process's lists, with the picture (known_) and
    // with this paint so far (learning_)
    std::vector<Known> known_, learning_;
    std::vector<Compared> compared_;
    // Where a paint's first layer lay in it (layer 0: none): this paint's,
    // the one being handed, and the picture's own paint's.
    struct LayerMark {
        unsigned long long layer = 0;
        Transform at;
        std::size_t start = 0, count = 0;
    };
    LayerMark mark_, pending_, last_mark_;
    static constexpr std::size_t no_layer = static_cast<std::size_t>(-1);
    std::size_t layer_from_ = no_layer;  // where a layer being handed began
    std::size_t fixed_ = 0;              // the operations of the paint's first layer
    bool repeats_view_ = false;          // this paint has repeated the picture's operations so far
    bool noting_ = false;                // the paint's operations are noted, not yet drawn
    bool in_step_ = false;               // a step of the paint under way (see begin_step)
    bool damaged_ = false;               // one stopped half-way: the picture is not last_
};

}  // namespace

std::unique_ptr<Backend> make_cairo_backend(double scale) {
    return std::make_unique<CairoBackend>(scale);
}

void forget_cairo_static_parts() { static_parts().forget(); }

}  // namespace plexo::graphics
