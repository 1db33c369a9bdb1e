/*
 * plexo_common_symbols.h: positions in the host's table of predefined
 * symbols (common_symbols_gettable) that plug-ins may rely on.
 *
 * The table is made once by the host and never changes; each entry is an
 * interned symbol except COMMON_SYM_NOTHING, which no text interns to.
 */
#ifndef PLEXO_COMMON_SYMBOLS_H
#define PLEXO_COMMON_SYMBOLS_H

enum {
    /* the object bound here collects the records of a preset */
    COMMON_SYM_PRESET_COLLECTOR = 1,
    /* "bgcolor", the background colour attribute of boxes */
    COMMON_SYM_BGCOLOR = 92,
    /* "chord" */
    COMMON_SYM_CHORD = 168,
    /* "fgcolor", the foreground colour attribute of boxes */
    COMMON_SYM_FGCOLOR = 412,
    /* "int", the integer message */
    COMMON_SYM_INT = 667,
    /* "mode" */
    COMMON_SYM_MODE = 842,
    /* the host's "nothing": what atom_getsym gives for a non-symbol; its
     * text is empty, yet gensym("") is another symbol */
    COMMON_SYM_NOTHING = 921,
    /* "patching_rect", the box's position and size */
    COMMON_SYM_PATCHING_RECT = 1023,
    /* "newfromargs", the legacy-arguments marker of a box's dictionary */
    COMMON_SYM_LEGACY_MARKER = 1149,
    /* "resource", the type of module resources (jgraphics_get_resource_data) */
    COMMON_SYM_RESOURCE_TYPE = 1295,
    /* the table's size */
    COMMON_SYM_COUNT = 1400,
};

#endif
