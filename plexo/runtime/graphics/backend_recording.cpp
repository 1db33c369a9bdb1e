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

// A new operation at the end of `ops`, made in place (an operation is 144
// bytes: a copy of each would be most of what recording costs).
plexo_draw_op &add_op(std::vector<plexo_draw_op> &ops, int kind,
                      std::initializer_list<double> values) {
    plexo_draw_op &op = ops.emplace_back();
    op.kind = kind;
    std::copy(values.begin(), values.end(), op.v);
    return op;
}

// Copies as much of `text` as fits, always terminated.
template <std::size_t N>
void copy_field(char (&field)[N], const std::string &text) {
    std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

bool RecordingBackend::begin(double, double) {
    ops_.clear();
    has_colour_ = false;
    painted_ = true;
    return true;
}

void RecordingBackend::fill(double x, double y, double width, double height, const t_jrgba &c) {
    add_op(ops_, PLEXO_OP_FILL, {x, y, width, height, c.red, c.green, c.blue, c.alpha});
}

void RecordingBackend::colour(const t_jrgba &c) {
    if (has_colour_ && std::memcmp(&c, &line_colour_, sizeof c) == 0) return;
    line_colour_ = c;
    has_colour_ = true;
    add_op(ops_, PLEXO_OP_COLOR, {c.red, c.green, c.blue, c.alpha});
}

void RecordingBackend::line(Point from, Point to, const t_jrgba &) {
    add_op(ops_, PLEXO_OP_LINE, {from.x, from.y, to.x, to.y});
}

void RecordingBackend::glyph(const t_jsvg &document, const Transform &t) {
    plexo_draw_op &op = add_op(ops_, PLEXO_OP_GLYPH, {t.tx, t.ty, t.sx, t.sy});
    copy_field(op.id, document.id);
    copy_field(op.fill, document.fill_marker);
}

t_err RecordingBackend::document(std::string &text) const {
    if (!painted_) return ERR_GENERIC;
    text.clear();
    for (const plexo_draw_op &op : ops_) {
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
