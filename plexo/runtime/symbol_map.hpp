// symbol_map.hpp: a small table keyed by interned symbols, for the lookups
// on the message path (a class's methods and attributes by selector).
// Symbols are unique per text, so a key is its pointer; open addressing in
// one array, never shrinking, no erase.
#pragma once

#include "../../host/plexo_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plexo {

template <typename Value>
class SymbolMap {
public:
    // The value stored for `key`, or null.
    const Value *find(const t_symbol *key) const {
        if (slots_.empty() || !key) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }

    // Stores `value` for `key`, replacing what was there. Throws
    // std::bad_alloc when the table cannot grow.
    void assign(const t_symbol *key, Value value) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i].key == key) {
                slots_[i].value = value;
                return;
            }
            if (!slots_[i].key) {
                slots_[i] = {key, value};
                ++used_;
                return;
            }
        }
    }

    void clear() {
        slots_.clear();
        used_ = 0;
    }

private:
    struct Slot {
        const t_symbol *key = nullptr;
        Value value{};
    };

    // Symbols are allocated blocks: the low bits say nothing, the rest is
    // spread by a multiplicative hash.
    static std::size_t hash(const t_symbol *key) {
        return static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 16);
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        used_ = 0;
        for (const Slot &s : old)
            if (s.key) assign(s.key, s.value);
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace plexo
