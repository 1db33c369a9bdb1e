// patch_files_fuzz.cpp: the patch loader. Any text is either refused with a
// PatchError (and no box left made) or loaded; a loaded patch saved, loaded
// again and saved again must give the same file both times, and every box
// freed must give back every block. Each text is loaded as it is and with
// every box reading strictly.
#include "fuzz_support.h"
#include "plexo/app/patch_file.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string saved_text(const std::vector<t_object *> &boxes) {
    static const std::string path = "/tmp/plexo_patch_fuzz_" + std::to_string(getpid()) + ".json";
    plexo_app::save_patch(path, boxes);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void free_all(std::vector<t_object *> &boxes) {
    for (t_object *box : boxes) plexo_box_free(box);
    boxes.clear();
}

// The same patch with `"strict": [1]` first among each box's attributes,
// so that every box is read strictly; a box that gives strict itself then
// gives a key twice, which the loader refuses like any other.
std::string strict_text(const std::string &text) {
    static const std::string key = "\"attributes\"";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
        std::size_t brace = text.find_first_not_of(" \t\r\n:", at + key.size());
        if (brace == std::string::npos || text[brace] != '{') {
            from = at + key.size();
            continue;
        }
        std::size_t next = text.find_first_not_of(" \t\r\n", brace + 1);
        out.append(text, from, brace + 1 - from);
        out += "\"strict\": [1]";
        if (next != std::string::npos && text[next] != '}') out += ",";
        from = brace + 1;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Any text is refused with no box left made, or loads, saves, loads again
// and saves the same file.
void check_patch(const std::string &text) {
    const t_atom_long live = plexo_sysmem_live_blocks();
    std::vector<t_object *> boxes;
    try {
        boxes = plexo_app::load_patch_text("fuzz.json", text);
    } catch (const plexo_app::PatchError &) {
        if (plexo_sysmem_live_blocks() != live) std::abort();  // a refused load keeps no box
        return;
    }
    const std::string first = saved_text(boxes);
    free_all(boxes);
    try {
        boxes = plexo_app::load_patch_text("saved.json", first);
    } catch (const plexo_app::PatchError &e) {
        std::fprintf(stderr, "a saved patch is refused: %s\n%s\n", e.what(), first.c_str());
        std::abort();
    }
    const std::string second = saved_text(boxes);
    free_all(boxes);
    if (first != second) {
        std::fprintf(stderr, "saved twice, two files:\n%s\n%s\n", first.c_str(), second.c_str());
        std::abort();
    }
    if (plexo_sysmem_live_blocks() != live) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    register_module_once();
    const std::string text(reinterpret_cast<const char *>(data), size);
    check_patch(text);
    check_patch(strict_text(text));
    return 0;
}
