// large_patches.h: patch texts of the largest size a load reads, in the
// shapes that cost a parser most: many short keys in each place an object
// may stand, many values, many boxes. The patch fuzzer starts from them
// (a mutation does not grow a small file to 4 MiB) and the patch benchmark
// loads them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace large_patches {

constexpr std::size_t most_bytes = 4 << 20;

// "0":0,"1":0,... as long as it stays within `bytes`.
inline std::string keys(std::size_t bytes) {
    std::string members;
    for (std::size_t i = 0; members.size() + 16 < bytes; ++i)
        members += std::string(i ? "," : "") + "\"" + std::to_string(i) + "\":0";
    return members;
}

// 0,0,0,... within `bytes`.
inline std::string zeros(std::size_t bytes) {
    std::string values = "0";
    while (values.size() + 4 < bytes) values += ",0";
    return values;
}

inline std::string patch_of(const std::string &boxes) {
    return R"({"format": "plexo-patch", "version": 1, "boxes": [)" + boxes + "]}";
}

inline std::string box_with(const std::string &attributes) {
    return R"({"class": "pitchstaff", "attributes": {)" + attributes + "}}";
}

// Each shape by name, every text within most_bytes.
inline std::vector<std::pair<std::string, std::string>> shapes() {
    const std::size_t most = most_bytes;
    std::string boxes = box_with("");
    while (boxes.size() + 200 < most) boxes += "," + box_with("");
    return {
        {"keys_top", "{" + keys(most - 2) + "}"},
        {"keys_box", patch_of(R"({"class": "pitchstaff", )" + keys(most - 200) + "}")},
        {"keys_attributes", patch_of(box_with(keys(most - 200)))},
        // where the format knows no members, the object is read whole
        {"keys_format", R"({"version": 1, "boxes": [], "format": {)" + keys(most - 100) + "}}"},
        {"keys_value", patch_of(box_with(R"("mode": [{)" + keys(most - 200) + "}]"))},
        {"values", patch_of(box_with(R"("patching_rect": [)" + zeros(most - 200) + "]"))},
        {"boxes_refused", patch_of(boxes)},
    };
}

}  // namespace large_patches
