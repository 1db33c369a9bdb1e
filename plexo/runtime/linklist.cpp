// linklist.cpp: the linked list of pointers (linklist_*). Under
// LINKLIST_FLAG_BLOCKS the elements are sysmem blocks the list releases when
// they leave it; otherwise they are host objects it frees with object_free.
#include "runtime.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// How often each element stands in a list, by the element's address.
class StandCounts {
public:
    t_atom_long count(const void *element) const {
        const t_atom_long *n = counts_.find(element);
        return n ? *n : 0;
    }

    // Counts one more stand of the element; returns how many it has now.
    // Throws std::bad_alloc when the table cannot grow.
    t_atom_long add(const void *element) { return ++counts_.entry(element); }

    void remove(const void *element) {
        t_atom_long *n = counts_.find(element);
        if (n && --*n == 0) counts_.erase(element);
    }

    void clear() { counts_.clear(); }

private:
    plexo::PointerMap<t_atom_long> counts_;
};

// The elements in order, in one array, with how often each stands, and the
// place of the last element a call looked at. A walk asks for the element
// after the one it was given last, which stands at that place: each step is
// then found at once, and walking a chord of n notes costs n steps. Where the
// place does not hold the element (it left, or the caller jumped about), or
// the element stands more than once (its first stand is the one meant), the
// array is searched.
struct List {
    t_atom_long flags = LINKLIST_FLAG_OBJECTS;
    std::vector<void *> elements;
    StandCounts stands;
    std::size_t repeated = 0;  // stands beyond each element's first
    std::size_t place = 0;     // where the last element looked at stands

    // Where the element first stands, or -1.
    std::ptrdiff_t position_of(const void *element) {
        if (place < elements.size() && elements[place] == element && repeated == 0)
            return static_cast<std::ptrdiff_t>(place);
        if (stands.count(element) == 0) return -1;
        auto at = std::find(elements.begin(), elements.end(), element);
        return at - elements.begin();
    }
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
    l.stands.clear();
    l.repeated = 0;
    l.place = 0;
    for (void *element : leaving) release_element(l, element);
    // the array's room goes back to the list, unless a release filled it
    if (l.elements.empty()) {
        leaving.clear();
        l.elements.swap(leaving);
    }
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

}  // namespace

namespace plexo {

bool is_linklist(const t_object *x) { return x && x->o_class == list_class(); }

}  // namespace plexo

extern "C" {

PLEXO_API t_linklist *linklist_new(void) PLEXO_NOEXCEPT {
    return plexo::guarded(nullptr, [] {
        auto list = std::make_unique<List>();
        auto *record = reinterpret_cast<ListRecord *>(
            plexo::internal_object_new(list_class(), sizeof(ListRecord)));
        record->list = list.release();
        return reinterpret_cast<t_linklist *>(record);
    });
}

PLEXO_API void linklist_flags(t_linklist *l, t_atom_long flags) PLEXO_NOEXCEPT {
    if (List *list = list_of(l)) list->flags = flags;
}

PLEXO_API t_atom_long linklist_append(t_linklist *l, void *element) PLEXO_NOEXCEPT {
    List *list = list_of(l);
    if (!list || !element) return -1;
    return plexo::guarded(t_atom_long{-1}, [&] {
        list->elements.push_back(element);
        t_atom_long stands = 0;
        try {
            stands = list->stands.add(element);
        } catch (...) {
            list->elements.pop_back();  // the element is not taken
            throw;
        }
        if (stands > 1) ++list->repeated;
        return static_cast<t_atom_long>(list->elements.size());
    });
}

PLEXO_API void *linklist_getindex(t_linklist *l, t_atom_long index) PLEXO_NOEXCEPT {
    List *list = list_of(l);
    if (!list || index < 0 || index >= static_cast<t_atom_long>(list->elements.size()))
        return nullptr;
    list->place = static_cast<std::size_t>(index);
    return list->elements[list->place];
}

PLEXO_API t_atom_long linklist_next(t_linklist *l, void *element, void **next) PLEXO_NOEXCEPT {
    List *list = list_of(l);
    if (next) *next = nullptr;
    if (!list) return -1;
    const std::ptrdiff_t at = list->position_of(element);
    if (at < 0) return -1;
    const auto after = static_cast<std::size_t>(at) + 1;
    if (after < list->elements.size()) {
        list->place = after;
        if (next) *next = list->elements[after];
    }
    return 0;
}

PLEXO_API t_atom_long linklist_findfirst(t_linklist *l, void **found, t_linklist_match match,
                                         void *data) PLEXO_NOEXCEPT {
    List *list = list_of(l);
    if (!list || !match) return -1;
    // by index: a match function that reaches back into the list must not
    // leave this walk on a moved array
    for (std::size_t i = 0; i < list->elements.size(); ++i) {
        void *element = list->elements[i];
        if (match(element, data)) {
            if (found) *found = element;
            list->place = i;
            return static_cast<t_atom_long>(i);
        }
    }
    return -1;
}

PLEXO_API t_atom_long linklist_deleteobject(t_linklist *l, void *element) PLEXO_NOEXCEPT {
    List *list = list_of(l);
    if (!list) return -1;
    const std::ptrdiff_t at = list->position_of(element);
    if (at < 0) return -1;
    list->elements.erase(list->elements.begin() + at);
    if (list->stands.count(element) > 1) --list->repeated;
    list->stands.remove(element);
    list->place = static_cast<std::size_t>(at);  // now the element after it
    release_element(*list, element);
    return static_cast<t_atom_long>(at);
}

PLEXO_API void linklist_clear(t_linklist *l) PLEXO_NOEXCEPT {
    if (List *list = list_of(l)) release_all(*list);
}

PLEXO_API t_atom_long linklist_getsize(t_linklist *l) PLEXO_NOEXCEPT {
    List *list = list_of(l);
    return list ? static_cast<t_atom_long>(list->elements.size()) : 0;
}

}  // extern "C"
