/*
 * glyphs.cpp: the glyph documents (clefs, note head, sharp, flat, natural,
 * double sharp, and the labels' letters, digits and signs).
 * Their texts are read once from the module's resources and shared by every
 * box; each box builds its own documents from them in its foreground colour
 * and builds them again only when that colour changes. Staff and note
 * painting place them all alike, by their top-left corner.
 */
#include "display_private.h"

#include <cstring>
#include <limits>

namespace {

/* The colour marker ends in the six digits of its colour. */
constexpr std::size_t colour_digits = 6;
constexpr std::size_t colour_marker_prefix = sizeof(glyph_colour_marker) - 1 - colour_digits;

/* A colour component as the integer the fill is written from: times 255,
 * truncated toward zero and not clamped (2 gives 510, -0.5 gives -127).
 * Not-a-number gives 0 and components too large for 32 bits saturate, so
 * that no value makes the conversion undefined. */
int32_t colour_component_value(double component)
{
    return int32_from_float(component * 255.0);
}

/* "%2x" of each component; a negative integer is written as its 32-bit
 * two's complement (eight digits), as the host's formatter does. The
 * buffer keeps six characters at most, blanks included. */
void format_colour_digits(const t_jrgba &colour, char (&digits)[colour_digits + 1])
{
    snprintf_zero(digits, sizeof digits, "%2x%2x%2x",
                  static_cast<unsigned>(colour_component_value(colour.red)),
                  static_cast<unsigned>(colour_component_value(colour.green)),
                  static_cast<unsigned>(colour_component_value(colour.blue)));
}

/* Writes the colour over the marker's digits (a blank becomes '0'); a text
 * without the marker keeps its stored colour. */
void write_colour(char *text, const t_jrgba &colour)
{
    char *marker = std::strstr(text, glyph_colour_marker);
    if (!marker)
        return;
    char digits[colour_digits + 1] = {};
    format_colour_digits(colour, digits);
    char *target = marker + colour_marker_prefix;
    for (std::size_t i = 0; i < colour_digits && digits[i] != '\0'; ++i)
        target[i] = digits[i] == ' ' ? '0' : digits[i];
}

/* A host-allocated copy of the text, or null when memory runs out. */
char *copy_text(const char *text)
{
    const t_atom_long size = static_cast<t_atom_long>(std::strlen(text)) + 1;
    char *copy = static_cast<char *>(sysmem_newptr(size));
    if (copy)
        strncpy_zero(copy, text, size);
    return copy;
}

bool same_colour(const t_jrgba &a, const t_jrgba &b)
{
    /* exact comparison: not-a-number never equals anything */
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

/* Builds `*document` anew from `text` in `colour`; false only when no
 * memory could be had for the working copy, so that the glyph is still to
 * be built. */
bool rebuild_document(t_jsvg **document, const t_jrgba &colour, const char *text)
{
    if (!text)
        return true;
    t_jsvg *previous = *document;
    char *copy = copy_text(text);
    if (!copy)
        return false;
    write_colour(copy, colour);
    *document = jsvg_create_from_xmlstring(copy);
    sysmem_freeptr(copy);
    if (previous)
        jsvg_destroy(previous);
    return true;
}

/* glyph_recolor's work. */
bool rebuild_glyph(glyph_set *set, int slot, const char *text)
{
    if (slot < 0 || slot >= GLYPH_COUNT)
        return true;
    return rebuild_document(&set->documents[slot], set->color, text);
}

/* Rebuilds documents [first, end) from the texts in `wanted` when it
 * differs in any component from `*built`, the colour they were last built
 * with. A glyph that could not be built for want of memory would otherwise
 * stay missing until the colour changed: the colour is then recorded as no
 * number, which equals nothing, so that the next paint builds them again. */
void refresh_documents(t_jsvg **documents, t_jrgba *built, const t_jrgba &wanted,
                       char *const *texts, int first, int end)
{
    if (same_colour(wanted, *built))
        return;
    *built = wanted;
    bool all_built = true;
    for (int slot = first; slot < end; ++slot)
        all_built &= rebuild_document(&documents[slot], wanted, texts[slot]);
    if (!all_built)
        built->alpha = std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

/* Called at class set-up with the module reference the host gave ext_main.
 * Returns a NUL-terminated copy of the resource from the host's allocator,
 * owned by the caller; null when the resource is absent, empty or memory
 * runs out. The host's own block is only read. */
char *glyph_load_resource(void *module, const char *name)
{
    t_atom type{};
    atom_setsym(&type, common_symbols_gettable()[COMMON_SYM_RESOURCE_TYPE]);
    void *data = nullptr;
    uint32_t size = 0;
    jgraphics_get_resource_data(module, name, 1, &type, &data, &size);
    if (!data || size == 0)
        return nullptr;
    char *text = static_cast<char *>(sysmem_newptr(static_cast<t_atom_long>(size) + 1));
    if (!text)
        return nullptr;
    sysmem_copyptr(data, text, size);
    text[size] = '\0';
    return text;
}

/* Rebuilds the glyph in `slot` from `text` in the set's colour. The new
 * document is made before the old one is destroyed; when it cannot be made
 * the slot is left empty. Without a text, or without memory for the working
 * copy, the slot is left as it was. */
void glyph_recolor(glyph_set *set, int slot, const char *text)
{
    rebuild_glyph(set, slot, text);
}

/* A new box's set: nothing built yet. Each part's colour is no number,
 * which equals no colour, so that the first paint builds it whatever the
 * colour is: a colour of all zeros (transparent black) too. */
void glyph_set_init(glyph_set *set)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (t_jrgba *built :
         {&set->color, &set->marked_color, &set->label_color, &set->marked_label_color})
        *built = t_jrgba{none, none, none, none};
}

/* Destroys every document; the set is left empty. */
void glyph_set_free(glyph_set *set)
{
    for (t_jsvg **documents : {set->documents, set->marked}) {
        for (int slot = 0; slot < GLYPH_COUNT; ++slot) {
            if (documents[slot]) {
                jsvg_destroy(documents[slot]);
                documents[slot] = nullptr;
            }
        }
    }
}

void draw_glyph(t_jgraphics *g, t_jsvg *glyph, double x, double y, double unit)
{
    jgraphics_save(g);
    jgraphics_translate(g, x, y);
    jgraphics_scale(g, unit, unit);
    jsvg_render(glyph, g);
    jgraphics_restore(g);
}

/* The first step of every paint: the clefs', heads' and signs' glyphs are
 * rebuilt together from the module's texts (any absent) when the
 * foreground colour differs in any component from the one they were last
 * built with, and left alone otherwise; one that finds no memory is built
 * again at the next paint. */
void glyph_refresh(glyph_set *set, const t_jrgba *fgcolor, char *const *texts)
{
    refresh_documents(set->documents, &set->color, *fgcolor, texts, 0, GLYPH_LABEL_FIRST);
}

/* The same for the labels' characters, for a paint that shows labels: a
 * box that never shows them never builds them. */
void glyph_refresh_labels(glyph_set *set, const t_jrgba *fgcolor, char *const *texts)
{
    refresh_documents(set->documents, &set->label_color, *fgcolor, texts, GLYPH_LABEL_FIRST,
                      GLYPH_COUNT);
}

/* The notes' glyphs in the highlight colour, for a paint that shows a
 * marked note (with the labels' characters when it shows labels): a box
 * nothing is marked in never builds them. */
void glyph_refresh_marked(glyph_set *set, const t_jrgba *hicolor, char *const *texts, bool labels)
{
    refresh_documents(set->marked, &set->marked_color, *hicolor, texts, GLYPH_NOTEHEAD,
                      GLYPH_LABEL_FIRST);
    if (labels)
        refresh_documents(set->marked, &set->marked_label_color, *hicolor, texts, GLYPH_LABEL_FIRST,
                          GLYPH_COUNT);
}
