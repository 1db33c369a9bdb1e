// pe_reader.h: a small reader of 64-bit Windows image files (PE32+), enough
// to check what a built DLL shows the loader: its exports, its imports and
// its resource table. Reads a copy of the file; throws std::runtime_error on
// anything malformed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pe {

// A resource key: a name (upper-case text as stored) or a numeric id.
struct resource_key {
    std::string name;   // empty when the key is numeric
    uint32_t id = 0;
    bool operator==(const resource_key &) const = default;
};

struct resource {
    resource_key type;
    resource_key name;
    uint32_t language = 0;
    std::vector<uint8_t> bytes;
};

struct image {
    uint16_t machine = 0;
    uint16_t characteristics = 0;
    uint32_t export_function_count = 0;     // ordinal slots, named or not
    std::vector<std::string> export_names;
    std::vector<std::string> import_dlls;
    std::map<std::string, std::vector<std::string>> import_names;  // by DLL, the named imports
    std::vector<resource> resources;
};

// Reads and parses the image file at `path`.
image read_image(const std::string &path);

// The key of a numeric id or of a name, for comparisons.
resource_key id_key(uint32_t id);
resource_key name_key(const std::string &name);

// A readable form of a key ("#10" or the name), for messages.
std::string key_text(const resource_key &key);

}  // namespace pe
