/*
 * layout.h: the display lays out before it draws. A layout turns a
 * staff_view into placed items (the background, a glyph with its top-left
 * corner and scale, or a line) and hands them, in drawing order, to a
 * placed_list; one drawer (draw_placed) gives them to the host. What the
 * layout could not place (a clef without its glyph) it reports beside the
 * list. Tests read the same items without any drawing.
 *
 * A placed_list holds a fixed number of items and passes them on to its
 * sink each time it fills and once more at the end, so that no layout asks
 * for memory however large the chord.
 */
#ifndef PITCHSTAFF_LAYOUT_H
#define PITCHSTAFF_LAYOUT_H

#include "display.h"
#include "staff_geometry.h"

#include <cstddef>

enum placed_kind : int {
    PLACED_GLYPH = 0,      /* glyph `slot` at (x1, y1), one document unit `scale` */
    PLACED_LINE = 1,       /* a line from (x1, y1) to (x2, y2) */
    PLACED_BACKGROUND = 2, /* the box's background, filling (x1, y1) to (x2, y2) */
    PLACED_CLEAR = 3,      /* the background colour again over (x1, y1) to (x2, y2), behind a
                              label, so that no staff line runs through its characters */
};

/* The colour an item is drawn in. */
enum placed_ink : int {
    PLACED_INK_FOREGROUND = 0,
    PLACED_INK_MARKED = 1, /* a marked note's head or sign: the highlight colour */
};

struct placed_item {
    placed_kind kind;
    int slot;
    double x1, y1;
    double x2, y2;
    double scale;
    placed_ink ink;
};

struct placed_list;
/* Takes the list's items (count of them); the list empties afterwards. */
typedef void (*placed_sink)(placed_list *list, void *context);

struct placed_list {
    placed_item *items;
    std::size_t count;
    std::size_t capacity; /* at least 1 */
    placed_sink sink;
    void *context;
};

void placed_add(placed_list *list, const placed_item &item);
void placed_glyph(placed_list *list, int slot, double x, double y, double scale,
                  placed_ink ink = PLACED_INK_FOREGROUND);
void placed_line(placed_list *list, double x1, double y1, double x2, double y2);
/* Hands what is left to the sink. */
void placed_flush(placed_list *list);

/* What a layout reports beside its list. */
struct layout_report {
    bool missing_clef[2]; /* by slot, treble then bass: shown, but without a glyph */
};

/* The whole box of `size` (its width and height; its corner is not read):
 * its fixed part, then its notes; flushed at the end. */
layout_report layout_box(const staff_view *x, const staff_geometry &geo, const t_rect &size,
                         placed_list *list);

/* What of the box does not depend on its notes: the background, staff
 * lines, clefs and key signature. The drawer keeps it as the box's fixed
 * layer and lays it out again only when what it is laid out from changes:
 * the box's size, the colours, the clefs and staffs switches, the key and
 * the staves' glyph documents (look_of in drawer.cpp). Anything else read
 * here must be added there too. Not flushed. */
layout_report layout_fixed(const staff_view *x, const staff_geometry &geo, const t_rect &size,
                           placed_list *list);

/* What layout_fixed reports, without laying anything out. */
layout_report fixed_report(const staff_view *x);

/* The current note or the chord, written or engraved as the view asks.
 * Not flushed. */
void layout_notes(const staff_view *x, const staff_geometry &geo, const t_rect &size,
                  placed_list *list);

/* The x range, in the box's coordinates, that the notes may use: from
 * clef_clearance staff spaces after the clefs' ink (from the staff lines'
 * start while the clefs are hidden) to the staff lines' end. It may be
 * empty (left > right) in a box too narrow for anything beside its clefs. */
struct notes_span {
    double left, right;
};
notes_span notes_region(const staff_view *x, const staff_geometry &geo);

/* The staves' lines and the clefs, as the view shows them; a shown clef
 * without its glyph is left out and reported. */
void layout_staves(const staff_view *x, const staff_geometry &geo, placed_list *list,
                   layout_report *report);

/* The current note or the chord as written: each note in list order, its
 * head, its sign, then its ledger lines. */
void layout_written_notes(const staff_view *x, const staff_geometry &geo, placed_list *list);

/* The same as an engraver sets them (engraved_layout.cpp); false, having placed
 * nothing, when a large chord finds no memory for its layout. */
bool layout_engraved_notes(const staff_view *x, const staff_geometry &geo, double box_height,
                           placed_list *list);

/* The heads a layout placed, for their labels (label_layout.cpp): each
 * head's note and the y of its line or space, and how far right the notes
 * reach. Up to label_heads_at_hand heads need no memory from the host;
 * without the memory for more, no labels are placed. */
struct label_head {
    const note_record *note;
    double y;
};
constexpr std::size_t label_heads_at_hand = 64;
struct label_heads {
    label_head *at;
    std::size_t count, capacity;
    double right; /* the right end of every head and ledger line placed */
    bool owned;
    label_head at_hand[label_heads_at_hand];
};
/* Ready for up to `count` heads. */
void label_heads_begin(label_heads *h, std::size_t count);
/* A head on `y` (its line or space) whose ink, or ledger line, ends at `right`. */
void label_heads_add(label_heads *h, const note_record *note, double y, double right);
/* Places the labels of the heads added, as the view asks, and frees the heads. */
void layout_labels(const staff_view *x, const staff_geometry &geo, label_heads *h,
                   placed_list *list);
void label_heads_end(label_heads *h);
/* The width of a note's label, in its characters' document units. */
double label_units(const note_record &note, int32_t labels);
/* How much room, in the box, `columns` columns of labels that wide take
 * beside the heads at full size. */
double label_room(const staff_geometry &geo, double widest_units, int columns);

/* The ink of a note's head and sign: the highlight colour when it is marked. */
inline placed_ink note_ink(const staff_view *x, const note_record &note)
{
    return pitch_marked(x->marks, note.number) ? PLACED_INK_MARKED : PLACED_INK_FOREGROUND;
}

/* One paint's drawing: the view's documents, the context and colours, and
 * the host's line drawer, made when the first item after the background
 * needs it. */
struct drawing {
    const staff_view *x;
    t_jgraphics *g;
    const t_jrgba *bgcolor, *fgcolor;
    line_drawer *d; /* null until made */
    bool no_drawer; /* the host could make none: nothing but the background is drawn */
};

/* Gives items to the host: the background in its colour, glyphs from the
 * view's documents (a marked one's in the highlight colour, when it could
 * be built), lines through the line drawer. */
void draw_placed(drawing *dr, const placed_item *items, std::size_t count);

#endif
