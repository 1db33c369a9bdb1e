/*
 * placed_list.cpp: the list of placed items a layout fills and hands on to
 * its sink in batches.
 */
#include "layout.h"

void placed_add(placed_list *list, const placed_item &item)
{
    if (list->count == list->capacity)
        placed_flush(list);
    list->items[list->count++] = item;
}

void placed_glyph(placed_list *list, int slot, double x, double y, double scale, placed_ink ink)
{
    placed_add(list, {PLACED_GLYPH, slot, x, y, 0, 0, scale, ink});
}

void placed_line(placed_list *list, double x1, double y1, double x2, double y2)
{
    placed_add(list, {PLACED_LINE, -1, x1, y1, x2, y2, 0, PLACED_INK_FOREGROUND});
}

void placed_flush(placed_list *list)
{
    if (list->count == 0)
        return;
    list->sink(list, list->context);
    list->count = 0;
}
