// symbols.cpp: interned symbols (gensym), the label translations of a host
// without translations (gensym_tr, str_tr) and the private "nothing" symbol.
#include "runtime.hpp"

#include <cstring>
#include <cstdint>
#include <vector>

namespace {

// Every symbol made, in one open-addressing table keyed by its text: a
// lookup hashes the text where it lies and allocates nothing. Symbols live
// as long as the host: the table is never torn down, so a symbol stays valid
// even in code that runs during process exit.
class SymbolTable {
public:
    t_symbol *intern(const char *text) {
        std::size_t length = 0;
        const std::uint64_t h = hash(text, length);
        if (slots_.empty()) grow();
        std::size_t i = probe(h, text, length);
        if (slots_[i].symbol) return slots_[i].symbol;
        if ((used_ + 1) * 2 > slots_.size()) {
            grow();
            i = probe(h, text, length);
        }
        auto *name = new char[length + 1];
        std::memcpy(name, text, length + 1);
        slots_[i] = {h, new t_symbol{name, nullptr}};
        ++used_;
        return slots_[i].symbol;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        t_symbol *symbol = nullptr;
    };

    // The slot holding the text, or the empty slot where it would go.
    std::size_t probe(std::uint64_t h, const char *text, std::size_t length) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        for (;; i = (i + 1) & mask) {
            const Slot &s = slots_[i];
            if (!s.symbol) return i;
            if (s.hash == h && std::memcmp(s.symbol->s_name, text, length + 1) == 0) return i;
        }
    }

    // FNV-1a over the text, measuring it on the way.
    static std::uint64_t hash(const char *text, std::size_t &length) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        const char *p = text;
        for (; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001b3ull;
        length = static_cast<std::size_t>(p - text);
        return h ^ (h >> 29);
    }

    void grow() {
        std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &s : old) {
            if (!s.symbol) continue;
            std::size_t i = static_cast<std::size_t>(s.hash) & mask;
            while (slots_[i].symbol) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

SymbolTable &symbol_table() {
    static auto *table = new SymbolTable;
    return *table;
}

}  // namespace

namespace plexo {

t_symbol *nothing_symbol() {
    static t_symbol nothing{"", nullptr};
    return &nothing;
}

}  // namespace plexo

extern "C" {

PLEXO_API t_symbol *gensym(const char *text) { return symbol_table().intern(text ? text : ""); }

PLEXO_API t_symbol *gensym_tr(const char *text) { return gensym(text); }

PLEXO_API const char *str_tr(const char *text) { return text; }

}  // extern "C"
