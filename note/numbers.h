/*
 * numbers.h: how the host's 64-bit integers and floats become the signed
 * 32-bit note numbers and velocities the object works with, and the
 * magnitude a pitch is sent as. The handlers convert their arguments with
 * these, and painting and the pointer convert the host's doubles (sizes,
 * positions, colour components) the same way.
 */
#ifndef PITCHSTAFF_NOTE_NUMBERS_H
#define PITCHSTAFF_NOTE_NUMBERS_H

#include "../host/plexo_api.h"

#include <cmath>
#include <cstdint>
#include <limits>

/* The low 32 bits of a host integer: 2^32 + 60 is 60. */
constexpr int32_t int32_from_long(t_atom_long v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

/* A float truncated toward zero. Floats with no 32-bit value get a safe one:
 * not-a-number gives 0, and values beyond the range (infinities included)
 * saturate to the nearest end of it, so 1e10 stays a very high note. */
inline int32_t int32_from_float(double f)
{
    if (std::isnan(f))
        return 0;
    if (f >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (f <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

inline bool atom_is_number(const t_atom *a)
{
    return a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT;
}

/* An integer atom's low 32 bits or a float atom truncated; 0 for any other
 * kind of atom. */
inline int32_t int32_from_atom(const t_atom *a)
{
    if (a->a_type == ATOM_LONG)
        return int32_from_long(a->a_w.w_long);
    if (a->a_type == ATOM_FLOAT)
        return int32_from_float(a->a_w.w_float);
    return 0;
}

/* The pitch as the left outlet sends it: never negative. Taken in 64 bits so
 * that -2^31 goes out as 2^31. */
constexpr t_atom_long pitch_magnitude(int64_t number)
{
    return number < 0 ? -number : number;
}

/* The number of atoms a handler may read: none when the array is absent or
 * the count is not positive. */
constexpr int32_t usable_count(t_atom_long argc, const t_atom *argv)
{
    return (argv && argc > 0) ? static_cast<int32_t>(argc) : 0;
}

#endif
