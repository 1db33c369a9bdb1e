// pointer_map.hpp: a small table keyed by addresses, for the lookups on the
// message path: a class's methods and attributes by their interned symbol
// (symbols are unique per text, so a key is its pointer), and how often each
// element stands in a linked list. Open addressing in one array with linear
// probing; an erase shifts the rest of its run back, so no tombstones pile
// up as a chord comes and goes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plexo {

template <typename Value>
class PointerMap {
public:
    // The value stored for `key`, or null.
    const Value *find(const void *key) const {
        if (slots_.empty() || !key) return nullptr;
        const Slot &s = slots_[slot_of(key)];
        return s.key ? &s.value : nullptr;
    }
    Value *find(const void *key) {
        return const_cast<Value *>(static_cast<const PointerMap *>(this)->find(key));
    }

    // The value stored for `key`, made (as Value{}) when there is none.
    // Throws std::bad_alloc when the table cannot grow.
    Value &entry(const void *key) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        Slot &s = slots_[slot_of(key)];
        if (!s.key) {
            s.key = key;
            s.value = Value{};
            ++used_;
        }
        return s.value;
    }

    // Stores `value` for `key`, replacing what was there.
    void assign(const void *key, Value value) { entry(key) = value; }

    void erase(const void *key) {
        if (slots_.empty() || !key) return;
        std::size_t i = slot_of(key);
        if (!slots_[i].key) return;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
            const std::size_t home = hash(slots_[j].key) & mask;
            // j's entry may move to i unless its home lies cyclically in (i, j]
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = Slot{};
        --used_;
    }

    // Empties the table but keeps its room: a chord is cleared and filled
    // again many times.
    void clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        used_ = 0;
    }

private:
    struct Slot {
        const void *key = nullptr;
        Value value{};
    };

    // Keys are allocated blocks: the low bits say nothing, the rest is
    // spread by a multiplicative hash.
    static std::size_t hash(const void *key) {
        return static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 20);
    }

    // The key's slot, or the empty slot where it would go.
    std::size_t slot_of(const void *key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash(key) & mask;
        while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
        return i;
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &s : old) {
            if (!s.key) continue;
            std::size_t i = hash(s.key) & mask;
            while (slots_[i].key) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace plexo
