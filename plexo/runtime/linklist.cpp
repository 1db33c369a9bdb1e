// linklist.cpp: the linked list of pointers (linklist_*). Under
// LINKLIST_FLAG_BLOCKS the elements are sysmem blocks the list releases when
// they leave it; otherwise they are host objects it frees with object_free.
#include "runtime.hpp"

#include <algorithm>
#include <iterator>
#include <list>
#include <new>
#include <unordered_map>

namespace {

// The elements in order, each knowing its neighbours, and for every element
// where it first stands and how often it is held: a walk's step and a
// deletion find their element at once, so that walking a chord of n notes
// costs n steps, not n squared.
struct List {
    using Nodes = std::list<void *>;
    struct Place {
        Nodes::iterator first;
        t_atom_long count = 0;
    };

    t_atom_long flags = LINKLIST_FLAG_OBJECTS;
    Nodes elements;
    std::unordered_map<const void *, Place> places;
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
    List::Nodes leaving;
    leaving.swap(l.elements);  // the list is empty before any release runs
    l.places.clear();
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

// The place of the element's first stand in the list, or null.
List::Place *place_of(List &l, const void *element) {
    auto found = l.places.find(element);
    return found == l.places.end() ? nullptr : &found->second;
}

// Takes the element's first stand out of the list (not releasing it);
// returns the index it had.
t_atom_long unlink_first(List &l, List::Place &place, const void *element) {
    auto index = static_cast<t_atom_long>(std::distance(l.elements.begin(), place.first));
    auto after = l.elements.erase(place.first);
    if (--place.count > 0)
        place.first = std::find(after, l.elements.end(), element);
    else
        l.places.erase(element);
    return index;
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
        try {
            auto [place, fresh] = list->places.try_emplace(element);
            if (fresh) place->second.first = std::prev(list->elements.end());
            ++place->second.count;
        } catch (...) {
            list->elements.pop_back();
            throw;
        }
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return static_cast<t_atom_long>(list->elements.size());
}

PLEXO_API void *linklist_getindex(t_linklist *l, t_atom_long index) {
    List *list = list_of(l);
    const auto size = list ? static_cast<t_atom_long>(list->elements.size()) : 0;
    if (index < 0 || index >= size) return nullptr;
    // from whichever end is nearer
    if (index <= size / 2) return *std::next(list->elements.begin(), index);
    return *std::prev(list->elements.end(), size - index);
}

PLEXO_API t_atom_long linklist_next(t_linklist *l, void *element, void **next) {
    List *list = list_of(l);
    if (next) *next = nullptr;
    if (!list) return -1;
    const List::Place *place = place_of(*list, element);
    if (!place) return -1;
    auto after = std::next(place->first);
    if (next && after != list->elements.end()) *next = *after;
    return 0;
}

PLEXO_API t_atom_long linklist_findfirst(t_linklist *l, void **found, t_linklist_match match,
                                         void *data) {
    List *list = list_of(l);
    if (!list || !match) return -1;
    t_atom_long index = 0;
    for (void *element : list->elements) {
        if (match(element, data)) {
            if (found) *found = element;
            return index;
        }
        ++index;
    }
    return -1;
}

PLEXO_API t_atom_long linklist_deleteobject(t_linklist *l, void *element) {
    List *list = list_of(l);
    if (!list) return -1;
    List::Place *place = place_of(*list, element);
    if (!place) return -1;
    t_atom_long index = unlink_first(*list, *place, element);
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
