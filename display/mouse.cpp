/*
 * mouse.cpp: picking notes with the pointer.
 */
#include "display.h"

int32_t pitch_from_mouse(double height, double y)
{
    (void)height;
    (void)y;
    return 0;
}

void pitchstaff_mousedown(pitchstaff_instance *x, t_object *view, t_pt point,
                          t_atom_long modifiers)
{
    (void)x;
    (void)view;
    (void)point;
    (void)modifiers;
}

void pitchstaff_mousedrag(pitchstaff_instance *x, t_object *view, t_pt point,
                          t_atom_long modifiers)
{
    (void)x;
    (void)view;
    (void)point;
    (void)modifiers;
}
