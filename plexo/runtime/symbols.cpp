// symbols.cpp: interned symbols (gensym), the label translations of a host
// without translations (gensym_tr, str_tr) and the private "nothing" symbol.
#include "runtime.hpp"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Symbols live as long as the host: the table is never torn down, so a
// symbol stays valid even in code that runs during process exit.
std::unordered_map<std::string, t_symbol *> &symbol_table() {
    static auto *table = new std::unordered_map<std::string, t_symbol *>;
    return *table;
}

t_symbol *make_symbol(const std::string &text) {
    auto *name = new char[text.size() + 1];
    std::memcpy(name, text.c_str(), text.size() + 1);
    return new t_symbol{name, nullptr};
}

}  // namespace

namespace plexo {

t_symbol *nothing_symbol() {
    static t_symbol nothing{"", nullptr};
    return &nothing;
}

}  // namespace plexo

extern "C" {

PLEXO_API t_symbol *gensym(const char *text) {
    std::string key = text ? text : "";
    auto &table = symbol_table();
    auto found = table.find(key);
    if (found != table.end()) return found->second;
    t_symbol *symbol = make_symbol(key);
    table.emplace(std::move(key), symbol);
    return symbol;
}

PLEXO_API t_symbol *gensym_tr(const char *text) { return gensym(text); }

PLEXO_API const char *str_tr(const char *text) { return text; }

}  // extern "C"
