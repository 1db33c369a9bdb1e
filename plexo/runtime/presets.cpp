// presets.cpp: collecting and recalling presets (plexo_preset_*) and the
// preset buffer boxes write into (binbuf_insert). While a preset is being
// collected the buffer is bound to the predefined collector symbol.
#include "runtime.hpp"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

using Record = std::vector<t_atom>;

struct BufferRecord {
    t_object ob;
    std::vector<Record> *records;
};

void destroy_buffer(t_object *self) { delete reinterpret_cast<BufferRecord *>(self)->records; }

t_class *buffer_class() {
    static t_class *c = plexo::internal_class("preset_buffer", destroy_buffer);
    return c;
}

struct FreeObject {
    void operator()(t_object *x) const { object_free(x); }
};
using Buffer = std::unique_ptr<t_object, FreeObject>;

Buffer buffer_new() {
    auto records = std::make_unique<std::vector<Record>>();
    auto *record = reinterpret_cast<BufferRecord *>(
        plexo::internal_object_new(buffer_class(), sizeof(BufferRecord)));
    record->records = records.release();
    return Buffer(&record->ob);
}

std::vector<Record> &records_of(t_object *buffer) {
    return *reinterpret_cast<BufferRecord *>(buffer)->records;
}

// A record's box must be the very object that was live when the record
// was made: a box freed since is skipped even if another box now sits at
// the same address.
std::uint64_t record_serial(const Record &r) {
    t_object *box = r.empty() ? nullptr : atom_getobj(&r[0]);
    return box ? plexo::live_serial(box) : 0;
}

}  // namespace

struct plexo_preset {
    std::vector<Record> records;
    std::vector<std::uint64_t> serials;
};

extern "C" {

PLEXO_API void binbuf_insert(void *buffer, t_symbol *, int16_t argc, t_atom *argv) PLEXO_NOEXCEPT {
    auto *ob = static_cast<t_object *>(buffer);
    if (!ob || argc <= 0 || !argv) return;
    // a record that finds no memory is left out of the preset
    plexo::guarded([&] {
        if (ob->o_class == buffer_class()) records_of(ob).emplace_back(argv, argv + argc);
    });
}

PLEXO_API plexo_preset *plexo_preset_collect(t_object **boxes, t_atom_long count) PLEXO_NOEXCEPT {
    return plexo::guarded(nullptr, [&] {
        auto preset = std::make_unique<plexo_preset>();
        Buffer buffer = buffer_new();
        t_symbol **table = common_symbols_gettable();
        if (!table) throw std::bad_alloc();
        t_symbol *collector = table[COMMON_SYM_PRESET_COLLECTOR];
        t_symbol *message = plexo::intern("preset");
        // nothing below throws while the buffer is bound
        t_object *bound_before = collector->s_thing;
        collector->s_thing = buffer.get();
        for (t_atom_long i = 0; boxes && i < count; ++i) {
            // a box freed already is not looked at, not even its class
            if (!boxes[i] || plexo::live_serial(boxes[i]) == 0) continue;
            int16_t code = 0;
            if (plexo_class_method(boxes[i]->o_class, "preset", &code) && code == ARGS_NONE)
                plexo_send(boxes[i], 0, message, 0, nullptr);
        }
        collector->s_thing = bound_before;
        std::vector<Record> &records = records_of(buffer.get());
        preset->serials.reserve(records.size());
        preset->records.reserve(records.size());
        for (Record &r : records) {
            preset->serials.push_back(record_serial(r));
            preset->records.push_back(std::move(r));
        }
        return preset.release();
    });
}

PLEXO_API t_atom_long plexo_preset_record_count(plexo_preset *p) PLEXO_NOEXCEPT {
    return p ? static_cast<t_atom_long>(p->records.size()) : 0;
}

PLEXO_API t_err plexo_preset_record(plexo_preset *p, t_atom_long index, t_atom_long *argc,
                                    t_atom **argv) PLEXO_NOEXCEPT {
    if (!p || index < 0 || index >= plexo_preset_record_count(p)) return ERR_GENERIC;
    Record &r = p->records[index];
    if (argc) *argc = static_cast<t_atom_long>(r.size());
    if (argv) *argv = r.data();
    return ERR_NONE;
}

// Every record is recalled; the first failure's status is returned.
PLEXO_API t_err plexo_preset_recall(plexo_preset *p) PLEXO_NOEXCEPT {
    if (!p) return ERR_INVALID_PTR;
    t_err first_failure = ERR_NONE;
    for (std::size_t i = 0; i < p->records.size(); ++i) {
        Record &r = p->records[i];
        if (r.size() < 3 || p->serials[i] == 0 || record_serial(r) != p->serials[i]) continue;
        t_err status = plexo_send(atom_getobj(&r[0]), 0, atom_getsym(&r[2]),
                                  static_cast<int16_t>(r.size() - 3), r.data() + 3);
        if (status != ERR_NONE && first_failure == ERR_NONE) first_failure = status;
    }
    return first_failure;
}

PLEXO_API void plexo_preset_free(plexo_preset *p) PLEXO_NOEXCEPT { delete p; }

}  // extern "C"
