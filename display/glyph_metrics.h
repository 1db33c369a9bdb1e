/*
 * glyph_metrics.h: the measurements of the five glyph documents in
 * resources/ and where painting places them, in document units.
 *
 * Written by tools/make_glyphs.py with the documents, from its tables;
 * change them there and run it again rather than editing this file.
 */
#ifndef PITCHSTAFF_GLYPH_METRICS_H
#define PITCHSTAFF_GLYPH_METRICS_H

#include <array>

struct glyph_metrics {
    const char *id;  /* the document's id and its resource name */
    double width;    /* the document's size, as written in it */
    double height;
    double line_y;   /* its reference line (the clef's line, the note's line
                        or space), below the top */
};

/* In the order of the glyph slots: treble clef, bass clef, note head,
 * sharp, flat. */
constexpr std::array<glyph_metrics, 5> glyph_table = {{
    {"pitchstaff-gclef", 64.51, 170.626, 106},     /* treble clef */
    {"pitchstaff-fclef", 69.5, 79.625, 20},        /* bass clef */
    {"pitchstaff-notehead", 27.183, 24.257, 11},   /* note head */
    {"pitchstaff-sharp", 20.703, 72.385, 36},      /* sharp */
    {"pitchstaff-flat", 20.703, 72.385, 50},       /* flat */
}};

/* A staff space of glyph_reference_space pixels draws a document unit
 * glyph_reference_unit wide. */
constexpr double glyph_reference_space = 6;
constexpr double glyph_reference_unit = 0.26;

/* The size of one document unit on staves `staff_space` apart. */
constexpr double glyph_unit_for_space(double staff_space)
{
    return staff_space / glyph_reference_space * glyph_reference_unit;
}

/* The fill every document is stored with; the box's colour is written
 * over the six digits after the '#'. */
constexpr char glyph_colour_marker[] = "fill:#782121";

/* a clef's left edge, right of where the staff lines start */
constexpr double anchor_clef_indent = 2;
/* a note head's left edge, from the box's left edge */
constexpr double anchor_head = 173;
/* a chord head's move right per step of its displacement */
constexpr double anchor_head_shift = 24;
/* the left edge of a single note's sharp or flat */
constexpr double anchor_accidental = 138;
/* the left edge of a chord note's sharp or flat */
constexpr double anchor_chord_accidental = 112;
/* a chord accidental's move right per step of displacement */
constexpr double anchor_accidental_shift = 16;
/* where a ledger line starts */
constexpr double anchor_ledger_left = 162;
/* where a ledger line ends */
constexpr double anchor_ledger_right = 208;

#endif
