/*
 * glyph_metrics.h: the measurements of the glyph documents in
 * resources/, their ink, and where painting places them, in document
 * units.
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
 * sharp, flat, natural, double sharp, then the labels' characters: the
 * letters A to G, the digits 0 to 9, minus, sharp and flat. */
constexpr std::array<glyph_metrics, 27> glyph_table = {{
    {"pitchstaff-gclef", 64.51, 170.626, 106},     /* treble clef */
    {"pitchstaff-fclef", 69.5, 79.625, 20},        /* bass clef */
    {"pitchstaff-notehead", 27.183, 24.257, 11},   /* note head */
    {"pitchstaff-sharp", 20.703, 72.385, 36},      /* sharp */
    {"pitchstaff-flat", 20.703, 72.385, 50},       /* flat */
    {"pitchstaff-natural", 20.703, 72.385, 36},    /* natural */
    {"pitchstaff-doublesharp", 20.703, 72.385, 36}, /* double sharp */
    {"pitchstaff-label-A", 13.1, 19.1, 9.55},      /* label A */
    {"pitchstaff-label-B", 13.1, 19.1, 9.55},      /* label B */
    {"pitchstaff-label-C", 13.1, 19.1, 9.55},      /* label C */
    {"pitchstaff-label-D", 13.1, 19.1, 9.55},      /* label D */
    {"pitchstaff-label-E", 13.1, 19.1, 9.55},      /* label E */
    {"pitchstaff-label-F", 13.1, 19.1, 9.55},      /* label F */
    {"pitchstaff-label-G", 13.1, 19.1, 9.55},      /* label G */
    {"pitchstaff-label-0", 12.1, 19.1, 9.55},      /* label 0 */
    {"pitchstaff-label-1", 12.1, 19.1, 9.55},      /* label 1 */
    {"pitchstaff-label-2", 12.1, 19.1, 9.55},      /* label 2 */
    {"pitchstaff-label-3", 12.1, 19.1, 9.55},      /* label 3 */
    {"pitchstaff-label-4", 12.1, 19.1, 9.55},      /* label 4 */
    {"pitchstaff-label-5", 12.1, 19.1, 9.55},      /* label 5 */
    {"pitchstaff-label-6", 12.1, 19.1, 9.55},      /* label 6 */
    {"pitchstaff-label-7", 12.1, 19.1, 9.55},      /* label 7 */
    {"pitchstaff-label-8", 12.1, 19.1, 9.55},      /* label 8 */
    {"pitchstaff-label-9", 12.1, 19.1, 9.55},      /* label 9 */
    {"pitchstaff-label-minus", 10.1, 19.1, 9.55},  /* label minus */
    {"pitchstaff-label-sharp", 12.1, 19.1, 9.55},  /* label sharp */
    {"pitchstaff-label-flat", 10.1, 19.1, 9.55},   /* label flat */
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

/* A band of a glyph's outline: between top and bottom (below the
 * document's top) its ink lies between left and right. */
struct ink_band {
    double top, bottom, left, right;
};

/* A glyph's ink: its bounding box in the document, and its bands, if any,
 * band_count of them from glyph_ink_bands[first_band], top first. */
struct glyph_ink {
    double left, top, right, bottom;
    int first_band, band_count;
};

/* Bands of 0.125 staff space, counted from each glyph's reference line. */
constexpr double ink_band_spaces = 0.125;

constexpr std::array<glyph_ink, 27> glyph_ink_table = {{
    {0.05, 0.16, 57.011, 162.253, 0, 0}, /* treble clef */
    {0.05, 0.05, 51.025, 58.914, 0, 0}, /* bass clef */
    {0.468, 0.05, 26.715, 21.95, 0, 8}, /* note head */
    {0.05, 7.905, 20.653, 64.095, 8, 20}, /* sharp */
    {0.05, 7.796, 20.653, 64.794, 28, 21}, /* flat */
    {3.571, 7.381, 17.132, 64.619, 49, 20}, /* natural */
    {0.227, 25.876, 20.476, 46.124, 69, 8}, /* double sharp */
    {0.05, 0.05, 13.05, 19.05, 77, 0}, /* label A */
    {0.05, 0.05, 13.05, 19.05, 77, 0}, /* label B */
    {0.05, 0.089, 11.586, 19.011, 77, 0}, /* label C */
    {0.05, 0.05, 13.05, 19.05, 77, 0}, /* label D */
    {0.05, 0.05, 13.05, 19.05, 77, 0}, /* label E */
    {0.05, 0.05, 13.05, 19.05, 77, 0}, /* label F */
    {0.055, 0.102, 13.05, 19.047, 77, 0}, /* label G */
    {0.05, 0.05, 12.05, 19.05, 77, 0}, /* label 0 */
    {1.55, 0.05, 8.55, 19.05, 77, 0}, /* label 1 */
    {0.05, 0.067, 12.05, 19.05, 77, 0}, /* label 2 */
    {0.653, 0.05, 12.05, 19.05, 77, 0}, /* label 3 */
    {0.05, 0.05, 12.05, 19.05, 77, 0}, /* label 4 */
    {0.65, 0.05, 12.012, 19.007, 77, 0}, /* label 5 */
    {0.05, 0.05, 12.05, 19.05, 77, 0}, /* label 6 */
    {0.05, 0.05, 12.05, 19.05, 77, 0}, /* label 7 */
    {0.05, 0.05, 12.05, 19.05, 77, 0}, /* label 8 */
    {0.05, 0.05, 12.05, 19.05, 77, 0}, /* label 9 */
    {0.05, 9.05, 10.05, 12.05, 77, 0}, /* label minus */
    {0.05, 0.05, 12.05, 19.05, 77, 0}, /* label sharp */
    {0.05, 0.05, 9.45, 19.05, 77, 0}, /* label flat */
}};

constexpr std::array<ink_band, 77> glyph_ink_bands = {{
    {-0.538, 2.346, 9.591, 24.711},
    {2.346, 5.231, 5.506, 26.447},
    {5.231, 8.115, 2.9, 26.715},
    {8.115, 11, 1.27, 26.668},
    {11, 13.885, 0.515, 25.913},
    {13.885, 16.769, 0.468, 24.283},
    {16.769, 19.654, 0.736, 21.677},
    {19.654, 22.538, 2.472, 17.592},
    {7.154, 10.038, 13.461, 16.233},
    {10.038, 12.923, 4.47, 16.233},
    {12.923, 15.808, 4.47, 16.233},
    {15.808, 18.692, 4.47, 16.233},
    {18.692, 21.577, 4.47, 20.653},
    {21.577, 24.462, 4.47, 20.653},
    {24.462, 27.346, 0.05, 20.653},
    {27.346, 30.231, 0.05, 17.636},
    {30.231, 33.115, 0.05, 16.233},
    {33.115, 36, 4.47, 16.233},
    {36, 38.885, 4.47, 16.233},
    {38.885, 41.769, 4.47, 20.653},
    {41.769, 44.654, 3.067, 20.653},
    {44.654, 47.538, 0.05, 20.653},
    {47.538, 50.423, 0.05, 16.233},
    {50.423, 53.308, 0.05, 16.233},
    {53.308, 56.192, 4.47, 16.233},
    {56.192, 59.077, 4.47, 16.233},
    {59.077, 61.962, 4.47, 16.233},
    {61.962, 64.846, 4.47, 7.242},
    {6.731, 9.615, 0.05, 4.951},
    {9.615, 12.5, 0.072, 4.929},
    {12.5, 15.385, 0.13, 4.871},
    {15.385, 18.269, 0.188, 4.812},
    {18.269, 21.154, 0.246, 4.754},
    {21.154, 24.038, 0.304, 4.695},
    {24.038, 26.923, 0.362, 4.637},
    {26.923, 29.808, 0.421, 4.578},
    {29.808, 32.692, 0.479, 4.52},
    {32.692, 35.577, 0.537, 4.461},
    {35.577, 38.462, 0.595, 17.294},
    {38.462, 41.346, 0.653, 19.565},
    {41.346, 44.231, 0.711, 20.504},
    {44.231, 47.115, 0.77, 20.653},
    {47.115, 50, 0.828, 20.583},
    {50, 52.885, 0.886, 19.764},
    {52.885, 55.769, 0.944, 17.819},
    {55.769, 58.654, 1.002, 14.691},
    {58.654, 61.538, 1.06, 10.799},
    {61.538, 64.423, 1.119, 7.104},
    {64.423, 67.308, 2.065, 4.475},
    {7.154, 10.038, 3.571, 7.242},
    {10.038, 12.923, 3.597, 7.219},
    {12.923, 15.808, 3.632, 7.188},
    {15.808, 18.692, 3.668, 7.156},
    {18.692, 21.577, 3.703, 16.61},
    {21.577, 24.462, 3.739, 16.645},
    {24.462, 27.346, 3.774, 16.681},
    {27.346, 30.231, 3.81, 16.716},
    {30.231, 33.115, 3.845, 16.752},
    {33.115, 36, 3.88, 16.787},
    {36, 38.885, 3.916, 16.823},
    {38.885, 41.769, 3.951, 16.858},
    {41.769, 44.654, 3.987, 16.893},
    {44.654, 47.538, 4.022, 16.929},
    {47.538, 50.423, 4.058, 16.964},
    {50.423, 53.308, 4.093, 17},
    {53.308, 56.192, 13.547, 17.035},
    {56.192, 59.077, 13.515, 17.071},
    {59.077, 61.962, 13.484, 17.106},
    {61.962, 64.846, 13.461, 17.132},
    {24.462, 27.346, 0.227, 20.476},
    {27.346, 30.231, 0.31, 20.393},
    {30.231, 33.115, 0.609, 20.094},
    {33.115, 36, 0.908, 19.795},
    {36, 38.885, 0.908, 19.795},
    {38.885, 41.769, 0.609, 20.094},
    {41.769, 44.654, 0.31, 20.393},
    {44.654, 47.538, 0.227, 20.476},
}};

#endif
