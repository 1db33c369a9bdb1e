// linklist.cpp: the linked list of pointers (linklist_*). Under
// LINKLIST_FLAG_BLOCKS the elements are sysmem blocks the list releases when
// they leave it; otherwise they are host objects it frees with object_free.
#include "runtime.hpp"

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct List {
    t_atom_long flags = LINKLIST_FLAG_OBJECTS;
    std::vector<void *> elements;
};

struct ListRecord {
    t_object ob;
    List *list;
};

void release_element(const List &l, void *element) {
    if (l.flags & LINKLIST_FLAG_BLOCKS)
        sysmem_freeptr(element);
    else
        object_free(element);
}

void release_all(List &l) {
    std::vector<void *> leaving;
    leaving.swap(l.elements);  // the list is empty before any release runs
    for (void *element : leaving) release_element(l, element);
}

void destroy_list(t_object *self) {
    List *l = reinterpret_cast<ListRecord *>(self)->list;
    release_all(*l);
    delete l;
}

t_class *list_class() {
    static t_class *c = plexo::internal_class("linklist", destroy_list);
    return c;
}

List *list_of(t_linklist *l) {
    auto *ob = reinterpret_cast<t_object *>(l);
    if (!plexo::is_linklist(ob)) return nullptr;
    return reinterpret_cast<ListRecord *>(ob)->list;
}

t_atom_long index_of(const List &l, const void *element) {
    auto found = std::find(l.elements.begin(), l.elements.end(), element);
    return found == l.elements.end() ? -1 : found - l.elements.begin();
}

}  // namespace

namespace plexo {

bool is_linklist(const t_object *x) { return x && x->o_class == list_class(); }

}  // namespace plexo

extern "C" {

PLEXO_API t_linklist *linklist_new(void) {
    auto *record = reinterpret_cast<ListRecord *>(
        plexo::internal_object_new(list_class(), sizeof(ListRecord)));
    record->list = new List;
    return reinterpret_cast<t_linklist *>(record);
}

PLEXO_API void linklist_flags(t_linklist *l, t_atom_long flags) {
    if (List *list = list_of(l)) list->flags = flags;
}

PLEXO_API t_atom_long linklist_append(t_linklist *l, void *element) {
    List *list = list_of(l);
    if (!list || !element) return -1;
    try {
        list->elements.push_back(element);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return static_cast<t_atom_long>(list->elements.size());
}

PLEXO_API void *linklist_getindex(t_linklist *l, t_atom_long index) {
    List *list = list_of(l);
    if (!list || index < 0 || index >= static_cast<t_atom_long>(list->elements.size()))
        return nullptr;
    return list->elements[index];
}

PLEXO_API t_atom_long linklist_next(t_linklist *l, void *element, void **next) {
    List *list = list_of(l);
    if (next) *next = nullptr;
    if (!list) return -1;
    t_atom_long index = index_of(*list, element);
    if (index < 0) return -1;
    if (next) *next = linklist_getindex(l, index + 1);
    return 0;
}

PLEXO_API t_atom_long linklist_findfirst(t_linklist *l, void **found, t_linklist_match match,
                                         void *data) {
    List *list = list_of(l);
    if (!list || !match) return -1;
    for (std::size_t i = 0; i < list->elements.size(); ++i) {
        if (!match(list->elements[i], data)) continue;
        if (found) *found = list->elements[i];
        return static_cast<t_atom_long>(i);
    }
    return -1;
}

PLEXO_API t_atom_long linklist_deleteobject(t_linklist *l, void *element) {
    List *list = list_of(l);
    if (!list) return -1;
    t_atom_long index = index_of(*list, element);
    if (index < 0) return -1;
    list->elements.erase(list->elements.begin() + index);
    release_element(*list, element);
    return index;
}

PLEXO_API void linklist_clear(t_linklist *l) {
    if (List *list = list_of(l)) release_all(*list);
}

PLEXO_API t_atom_long linklist_getsize(t_linklist *l) {
    List *list = list_of(l);
    return list ? static_cast<t_atom_long>(list->elements.size()) : 0;
}

}  // extern "C"
