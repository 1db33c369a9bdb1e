// backend_recording.cpp: the recording back-end. It keeps every operation of
// the last paint as a plexo_draw_op, for tests and for plexo's `.draw`, and
// writes them as `.draw` lines.
#include "backend.hpp"

#ifdef _WIN32
#include "../utf8_names.hpp"
#endif

#include <algorithm>
#include <cstring>

namespace plexo::graphics {
namespace {

// Copies as much of `text` as fits, always terminated.
template <std::size_t N>
void copy_field(char (&field)[N], const std::string &text) {
    std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

bool RecordingBackend::begin(double, double) {
    last_count_ = painted_ ? count_ : 0;
    last_mark_ = painted_ ? mark_ : LayerMark{};
    count_ = 0;
    mark_ = LayerMark{};
    pending_ = LayerMark{};
    has_colour_ = false;
    painted_ = true;
    return true;
}

// The next operation, made in place (an operation is 144 bytes: a copy of
// each would be most of what recording costs).
plexo_draw_op &RecordingBackend::add(int kind, std::initializer_list<double> values) {
    if (count_ < ops_.size())
        ops_[count_] = plexo_draw_op{};
    else
        ops_.emplace_back();
    plexo_draw_op &op = ops_[count_++];
    op.kind = kind;
    std::copy(values.begin(), values.end(), op.v);
    return op;
}

void RecordingBackend::fill(double x, double y, double width, double height, const t_jrgba &c) {
    add(PLEXO_OP_FILL, {x, y, width, height, c.red, c.green, c.blue, c.alpha});
}

void RecordingBackend::colour(const t_jrgba &c) {
    if (has_colour_ && std::memcmp(&c, &line_colour_, sizeof c) == 0) return;
    add(PLEXO_OP_COLOR, {c.red, c.green, c.blue, c.alpha});
    line_colour_ = c;
    has_colour_ = true;
}

void RecordingBackend::line(Point from, Point to, const t_jrgba &) {
    add(PLEXO_OP_LINE, {from.x, from.y, to.x, to.y});
}

void RecordingBackend::glyph(const t_jsvg &document, const Transform &t) {
    plexo_draw_op &op = add(PLEXO_OP_GLYPH, {t.tx, t.ty, t.sx, t.sy});
    copy_field(op.id, document.id);
    copy_field(op.fill, document.fill_marker);
}

void RecordingBackend::layer_begin(unsigned long long layer, const Transform &at) {
    pending_ = {layer, at, count_, 0, line_colour_, {}, has_colour_, false};
}

void RecordingBackend::layer_end() {
    if (mark_.layer || !pending_.layer) return;  // the paint's first layer only
    mark_ = pending_;
    mark_.count = count_ - pending_.start;
    mark_.colour_after = line_colour_;
    mark_.has_colour_after = has_colour_;
}

// The layer's operations are in place from the last paint when it had
// them here, after the same colour.
bool RecordingBackend::layer_again(std::size_t) {
    const LayerMark &m = last_mark_;
    const bool same_colour =
        m.had_colour_before == has_colour_ &&
        (!has_colour_ || std::memcmp(&m.colour_before, &line_colour_, sizeof line_colour_) == 0);
    if (!pending_.layer || m.layer != pending_.layer || m.start != count_ ||
        std::memcmp(&m.at, &pending_.at, sizeof m.at) != 0 || !same_colour ||
        last_count_ < m.start + m.count)
        return false;
    count_ += m.count;
    line_colour_ = m.colour_after;
    has_colour_ = m.has_colour_after;
    return true;
}

t_err RecordingBackend::document(std::string &text) const {
    if (!painted_) return ERR_GENERIC;
    text.clear();
    for (std::size_t i = 0; i < count_; ++i) {
        const plexo_draw_op &op = ops_[i];
        char line[256];
        plexo_draw_op_format(&op, line, sizeof line);
        text += line;
        text += '\n';
    }
    return ERR_NONE;
}

t_err Backend::write(const char *path) const {
    std::string bytes;
    t_err status = document(bytes);
    return status == ERR_NONE ? write_file(path, bytes) : status;
}

t_err write_file(const char *path, const std::string &bytes) {
    if (!path) return PLEXO_ERR_IO;
#ifdef _WIN32
    std::FILE *f = _wfopen(plexo::names::wide(path).c_str(), L"wb");
#else
    std::FILE *f = std::fopen(path, "wb");
#endif
    if (!f) return PLEXO_ERR_IO;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    bool closed = std::fclose(f) == 0;
    if (!written || !closed) return PLEXO_ERR_IO;
    return ERR_NONE;
}

}  // namespace plexo::graphics
