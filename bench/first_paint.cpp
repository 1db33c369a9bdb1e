// first_paint.cpp: the first paint in a new process. Loads the modules,
// makes a box holding C#4, then times its first paint on a new cairo view
// (the view made, painted and freed), and prints one JSON line: the time,
// the process, and what the process had made before the paint (glyph
// documents, boxes painted at the box's size), so that a reader can see
// that nothing was. `make bench` runs it many times, each a process of its
// own.
#include "bench_support.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

int main()
{
    plexo_set_observer(nullptr);
    t_object *box = bench::make_box();
    std::vector<t_atom> c_sharp = bench::atoms("61");
    plexo_send(box, 0, gensym("int"), 1, c_sharp.data());
    t_rect rect{};
    plexo_view *none = plexo_view_new(PLEXO_VIEW_NONE, 1.0);
    jbox_get_rect_for_view(box, plexo_view_object(none), &rect);
    plexo_view_free(none);
    const t_atom_long documents_before = plexo_svg_documents_created();
    const t_atom_long painted_before = plexo_boxes_painted_at(rect.width, rect.height);

    const auto start = std::chrono::steady_clock::now();
    plexo_view *view = plexo_view_new(PLEXO_VIEW_PNG, 1.0);
    const t_err status = plexo_box_paint(box, view);
    plexo_view_free(view);
    const auto stop = std::chrono::steady_clock::now();

    const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
    std::printf("{\"ns\": %.0f, \"pid\": %ld, \"status\": %ld, \"documents_before\": %ld, "
                "\"boxes_painted_before\": %ld}\n",
                ns, static_cast<long>(getpid()), static_cast<long>(status),
                static_cast<long>(documents_before), static_cast<long>(painted_before));
    plexo_box_free(box);
    return status == ERR_NONE ? 0 : 1;
}
