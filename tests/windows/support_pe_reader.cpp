// The PE32+ reader: headers, sections, the export, import and resource
// directories, each entry bounds-checked against the file.
#include "windows/pe_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pe {
namespace {

constexpr uint16_t optional_magic_pe32_plus = 0x20b;
constexpr unsigned directory_export = 0;
constexpr unsigned directory_import = 1;
constexpr unsigned directory_resource = 2;
constexpr uint32_t resource_high_bit = 0x80000000u;

struct section {
    uint32_t virtual_address;
    uint32_t virtual_size;
    uint32_t raw_offset;
    uint32_t raw_size;
};

// An rva of 0 means the image has no such directory; the readers then return without adding
// anything.
struct directory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

// Owns the file's bytes. Access goes through read and slice, which throw on a bad range, so the
// parsers can follow offsets from the file without checks of their own.
class file_view {
public:
    explicit file_view(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    template <typename T>
    T read(std::size_t offset) const
    {
        // The offset is tested first so that the subtraction cannot wrap. In a 10-byte file a
        // 4-byte read at 6 passes and one at 7 throws.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw std::runtime_error("read past the end of the image file");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }

    std::vector<uint8_t> slice(std::size_t offset, std::size_t size) const
    {
        if (offset > bytes_.size() || bytes_.size() - offset < size)
            throw std::runtime_error("data past the end of the image file");
        return {bytes_.begin() + offset, bytes_.begin() + offset + size};
    }

    std::string c_string(std::size_t offset) const
    {
        std::string text;
        // Text with no terminator ends in an exception, as read refuses the first offset past the
        // file.
        for (char c; (c = read<char>(offset)) != 0; ++offset) text.push_back(c);
        return text;
    }

private:
    std::vector<uint8_t> bytes_;
};

struct parsed {
    file_view file;
    std::vector<section> sections;
    directory directories[16];

    // Turns a loaded address into a file offset. With a section at address 0x1000 stored at 0x400,
    // address 0x1010 gives 0x410.
    std::size_t offset_of(uint32_t rva) const
    {
        for (const section &s : sections) {
            // Either size can be the larger: the raw size is rounded up to the file alignment,
            // while the virtual size may count a zero-filled tail.
            uint32_t extent = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
            if (rva >= s.virtual_address && rva - s.virtual_address < extent)
                return std::size_t{s.raw_offset} + (rva - s.virtual_address);
        }
        throw std::runtime_error("address outside every section");
    }
};

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Must run before the other readers: they need the directories, and offset_of needs the sections
// filled in here.
void read_headers(parsed &p, image &out)
{
    const file_view &f = p.file;
    if (f.read<uint16_t>(0) != 0x5a4d) throw std::runtime_error("no MZ header");
    std::size_t pe_offset = f.read<uint32_t>(0x3c);
    if (f.read<uint32_t>(pe_offset) != 0x00004550) throw std::runtime_error("no PE signature");
    std::size_t coff = pe_offset + 4;
    out.machine = f.read<uint16_t>(coff);
    uint16_t section_count = f.read<uint16_t>(coff + 2);
    uint16_t optional_size = f.read<uint16_t>(coff + 16);
    out.characteristics = f.read<uint16_t>(coff + 18);
    std::size_t optional = coff + 20;
    // The offsets 108 and 112 used below hold for PE32+ only; the 32-bit header places these
    // fields elsewhere.
    if (f.read<uint16_t>(optional) != optional_magic_pe32_plus)
        throw std::runtime_error("not a 64-bit image");
    uint32_t directory_count = f.read<uint32_t>(optional + 108);
    // A file may declare fewer than 16 directories, and the rest then stay zero, meaning absent. A
    // larger count is cut to the array's size.
    for (uint32_t i = 0; i < directory_count && i < 16; ++i) {
        p.directories[i].rva = f.read<uint32_t>(optional + 112 + 8 * i);
        p.directories[i].size = f.read<uint32_t>(optional + 116 + 8 * i);
    }
    // The section table follows the optional header, whose length is taken from the file because
    // it varies with the number of directories.
    std::size_t table = optional + optional_size;
    for (uint16_t i = 0; i < section_count; ++i) {
        std::size_t h = table + 40u * i;
        // The values follow the order of section's fields, not of the file, where the virtual size
        // (8) comes before the address (12).
        p.sections.push_back({f.read<uint32_t>(h + 12), f.read<uint32_t>(h + 8),
                              f.read<uint32_t>(h + 20), f.read<uint32_t>(h + 16)});
    }
}

void read_exports(const parsed &p, image &out)
{
    const directory &d = p.directories[directory_export];
    if (d.rva == 0) return;
    std::size_t e = p.offset_of(d.rva);
    out.export_function_count = p.file.read<uint32_t>(e + 20);
    uint32_t name_count = p.file.read<uint32_t>(e + 24);
    uint32_t names_rva = p.file.read<uint32_t>(e + 32);
    for (uint32_t i = 0; i < name_count; ++i) {
        // Two steps: the table holds 4-byte addresses, and each of those leads to the text.
        uint32_t name_rva = p.file.read<uint32_t>(p.offset_of(names_rva + 4 * i));
        out.export_names.push_back(p.file.c_string(p.offset_of(name_rva)));
    }
}

void read_imports(const parsed &p, image &out)
{
    const directory &d = p.directories[directory_import];
    if (d.rva == 0) return;
    // Import descriptors are 20 bytes each and carry no count; one with a zero name address ends
    // the list.
    for (std::size_t entry = p.offset_of(d.rva);; entry += 20) {
        uint32_t name_rva = p.file.read<uint32_t>(entry + 12);
        if (name_rva == 0) break;
        out.import_dlls.push_back(p.file.c_string(p.offset_of(name_rva)));
        // the functions taken by name from it (an ordinal has the top bit)
        uint32_t thunks = p.file.read<uint32_t>(entry);
        // The lookup table may be absent; the address table at +16 holds the same entries in the
        // file, before loading.
        if (thunks == 0) thunks = p.file.read<uint32_t>(entry + 16);
        // Creates the entry even when the DLL is imported by ordinal alone, so each imported DLL
        // has a key in the map.
        std::vector<std::string> &names = out.import_names[out.import_dlls.back()];
        for (std::size_t t = p.offset_of(thunks);; t += 8) {
            uint64_t thunk = p.file.read<uint64_t>(t);
            if (thunk == 0) break;
            if (thunk >> 63) continue;
            // Skips the 16-bit hint stored before the name.
            names.push_back(p.file.c_string(p.offset_of(static_cast<uint32_t>(thunk)) + 2));
        }
    }
}

// Resource names are stored as a 16-bit length and UTF-16 text; the ones
// checked here are ASCII.
resource_key read_key(const parsed &p, std::size_t root, uint32_t field)
{
    if ((field & resource_high_bit) == 0) return id_key(field);
    // Offsets inside the resource tree count from its root, not from the start of the file or the
    // image.
    std::size_t at = root + (field & ~resource_high_bit);
    uint16_t length = p.file.read<uint16_t>(at);
    std::string name;
    for (uint16_t i = 0; i < length; ++i)
        name.push_back(static_cast<char>(p.file.read<uint16_t>(at + 2 + 2u * i)));
    return name_key(name);
}

struct directory_entry {
    resource_key key;
    uint32_t target;   // offset from the root; high bit: a subdirectory
};

std::vector<directory_entry> read_resource_directory(const parsed &p, std::size_t root,
                                                     std::size_t at)
{
    // The header counts named and numeric entries separately, but both kinds follow it in one run
    // of 8-byte entries.
    unsigned count = p.file.read<uint16_t>(at + 12) + p.file.read<uint16_t>(at + 14);
    std::vector<directory_entry> entries;
    for (unsigned i = 0; i < count; ++i) {
        std::size_t e = at + 16 + 8u * i;
        entries.push_back({read_key(p, root, p.file.read<uint32_t>(e)),
                           p.file.read<uint32_t>(e + 4)});
    }
    return entries;
}

std::size_t subdirectory(std::size_t root, const directory_entry &entry)
{
    if ((entry.target & resource_high_bit) == 0)
        throw std::runtime_error("resource tree ends too early");
    return root + (entry.target & ~resource_high_bit);
}

// Walks the tree's three levels, type, name and language, and adds one resource for each language
// leaf.
void read_resources(const parsed &p, image &out)
{
    const directory &d = p.directories[directory_resource];
    if (d.rva == 0) return;
    std::size_t root = p.offset_of(d.rva);
    for (const directory_entry &type : read_resource_directory(p, root, root)) {
        for (const directory_entry &name :
             read_resource_directory(p, root, subdirectory(root, type))) {
            for (const directory_entry &language :
                 read_resource_directory(p, root, subdirectory(root, name))) {
                if (language.target & resource_high_bit)
                    throw std::runtime_error("resource tree deeper than three levels");
                std::size_t leaf = root + language.target;
                // Unlike the tree's own offsets, this is an image address, so it has to go through
                // offset_of.
                uint32_t data_rva = p.file.read<uint32_t>(leaf);
                uint32_t size = p.file.read<uint32_t>(leaf + 4);
                out.resources.push_back({type.key, name.key, language.key.id,
                                         p.file.slice(p.offset_of(data_rva), size)});
            }
        }
    }
}

}  // namespace

// An exception from any step leaves the function, so a caller never receives a half-filled image.
image read_image(const std::string &path)
{
    parsed p{file_view(read_file(path)), {}, {}};
    image out;
    read_headers(p, out);
    read_exports(p, out);
    read_imports(p, out);
    read_resources(p, out);
    return out;
}

resource_key id_key(uint32_t id) { return {"", id}; }

// The id is 0 in each named key, as operator== compares both fields.
resource_key name_key(const std::string &name) { return {name, 0}; }

std::string key_text(const resource_key &key)
{
    return key.name.empty() ? "#" + std::to_string(key.id) : key.name;
}

}  // namespace pe
