/*
 * staff_geometry.cpp: the staves' geometry for a box of a given size,
 * derived afresh at every paint and at every press.
 */
#include "display_private.h"
#include "staff_geometry.h"

#include <cstdint>

/* Sizes are truncated to integers as the host's boxes are measured in
 * whole units; absurd sizes saturate instead of overflowing. The right end
 * is taken in 64 bits so that no box width overflows it. */
staff_geometry staff_geometry_for(const t_rect &rect)
{
    const int32_t mid = int32_from_float(rect.height * 0.5);
    const int32_t space = int32_from_float(rect.height) / height_per_staff_space;
    const int64_t right = static_cast<int64_t>(int32_from_float(rect.width)) - space - 1;
    return {static_cast<double>(mid), static_cast<double>(space),
            glyph_unit_for_space(static_cast<double>(space)), static_cast<double>(space),
            static_cast<double>(right)};
}
