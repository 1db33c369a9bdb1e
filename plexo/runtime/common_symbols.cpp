// common_symbols.cpp: the host's table of predefined symbols
// (common_symbols_gettable). Positions that plug-ins rely on hold the
// symbols below; every other position holds a host-private symbol of its own
// ("#common_NNNN"), so that no position is null and no two positions share a
// symbol by accident.
#include "runtime.hpp"

#include <array>
#include <cstdio>
#include <memory>

namespace {

struct Predefined {
    int position;
    const char *text;  // null: the host's "nothing"
};

constexpr std::array<Predefined, 10> predefined{{
    // the object bound here collects the records of a preset; host-private
    // text, so that no user message can reach the collector by name
    {COMMON_SYM_PRESET_COLLECTOR, "#preset"},
    // the background colour attribute of boxes
    {COMMON_SYM_BGCOLOR, "bgcolor"},
    // the chord message
    {COMMON_SYM_CHORD, "chord"},
    // the foreground colour attribute of boxes
    {COMMON_SYM_FGCOLOR, "fgcolor"},
    // the integer message
    {COMMON_SYM_INT, "int"},
    // the display mode attribute
    {COMMON_SYM_MODE, "mode"},
    // "nothing": what atom_getsym gives for a non-symbol; empty text, and
    // not the symbol of gensym("")
    {COMMON_SYM_NOTHING, nullptr},
    // the box's position and size
    {COMMON_SYM_PATCHING_RECT, "patching_rect"},
    // the legacy-arguments marker of a box's dictionary
    {COMMON_SYM_LEGACY_MARKER, "newfromargs"},
    // the type of module resources
    {COMMON_SYM_RESOURCE_TYPE, "resource"},
}};

t_symbol **build_table() {
    auto table = std::make_unique<t_symbol *[]>(COMMON_SYM_COUNT);
    for (int position = 0; position < COMMON_SYM_COUNT; ++position) {
        char text[32];
        std::snprintf(text, sizeof text, "#common_%04d", position);
        table[position] = plexo::intern(text);
    }
    for (const Predefined &entry : predefined)
        table[entry.position] = entry.text ? plexo::intern(entry.text) : plexo::nothing_symbol();
    return table.release();
}

}  // namespace

// Made on the first call; a first call that finds no memory leaves it to the
// next.
extern "C" PLEXO_API t_symbol **common_symbols_gettable(void) PLEXO_NOEXCEPT {
    return plexo::guarded(nullptr, [] {
        static t_symbol **table = build_table();
        return table;
    });
}
