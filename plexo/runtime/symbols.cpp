// symbols.cpp: interned symbols (gensym), the label translations of a host
// without translations (gensym_tr, str_tr) and the private "nothing" symbol.
#include "runtime.hpp"

#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Every symbol made, in one open-addressing table keyed by its text: a
// lookup hashes the text where it lies and allocates nothing. Symbols live
// as long as the host: the table is never torn down, so a symbol stays valid
// even in code that runs during process exit.
class SymbolTable {
public:
    t_symbol *intern(const char *text) {
        const Key key = key_of(text);
        if (slots_.empty()) grow();
        std::size_t i = probe(key, text);
        if (slots_[i].symbol) return slots_[i].symbol;
        if ((used_ + 1) * 2 > slots_.size()) {
            grow();
            i = probe(key, text);
        }
        auto name = std::make_unique<char[]>(key.length + 1);
        std::memcpy(name.get(), text, key.length + 1);
        auto symbol = std::make_unique<t_symbol>(t_symbol{name.get(), nullptr});
        name.release();  // the symbol's text, for good
        slots_[i] = {key.hash, key.prefix, symbol.release()};
        ++used_;
        return slots_[i].symbol;
    }

private:
    // What a text is looked up by: its hash, its length, and its first
    // eight bytes packed in a word (zeros past the end), which for the short
    // texts most selectors are stand for the whole text.
    struct Key {
        std::uint64_t hash = 0;
        std::uint64_t prefix = 0;
        std::size_t length = 0;
    };

    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t prefix = 0;
        t_symbol *symbol = nullptr;
    };

    static constexpr std::size_t prefix_bytes = sizeof(std::uint64_t);

    // The first eight bytes packed in a word, which for a shorter text is
    // the whole text (the bytes past its end are zero) and its hash once
    // mixed; a longer one hashes its remaining bytes on. A full mix makes
    // the low bits, which pick the slot, depend on every byte.
    static Key key_of(const char *text) {
        Key k;
        std::size_t n = 0;
        for (; n < prefix_bytes && text[n]; ++n)
            k.prefix |= std::uint64_t{static_cast<unsigned char>(text[n])} << (8 * n);
        std::uint64_t h = k.prefix;
        if (n == prefix_bytes)
            for (; text[n]; ++n) h = h * 31 + static_cast<unsigned char>(text[n]);
        k.length = n;
        h ^= n;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        k.hash = h ^ (h >> 33);
        return k;
    }

    // The slot holding the text, or the empty slot where it would go. A text
    // shorter than the prefix is known by its slot alone; a longer one is
    // compared with the symbol's name.
    std::size_t probe(const Key &key, const char *text) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(key.hash) & mask;; i = (i + 1) & mask) {
            const Slot &s = slots_[i];
            if (!s.symbol) return i;
            if (s.hash != key.hash || s.prefix != key.prefix) continue;
            if (key.length < prefix_bytes || std::strcmp(s.symbol->s_name, text) == 0) return i;
        }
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

t_symbol *intern(const char *text) { return symbol_table().intern(text ? text : ""); }

t_symbol *nothing_symbol() {
    static t_symbol nothing{"", nullptr};
    return &nothing;
}

}  // namespace plexo

extern "C" {

PLEXO_API t_symbol *gensym(const char *text) PLEXO_NOEXCEPT {
    return plexo::guarded(nullptr, [&] { return plexo::intern(text); });
}

PLEXO_API t_symbol *gensym_tr(const char *text) PLEXO_NOEXCEPT { return gensym(text); }

PLEXO_API const char *str_tr(const char *text) PLEXO_NOEXCEPT { return text; }

}  // extern "C"
