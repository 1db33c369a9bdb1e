/*
 * staff_painting.cpp: painting the box: background, staff lines, clefs, notes.
 */
#include "display.h"

void pitchstaff_paint(pitchstaff_instance *x, t_object *view)
{
    (void)x;
    (void)view;
}
