// large_patch_seeds.cpp: writes the large patch shapes (large_patches.h)
// into a folder, one file each, as seeds of the patch fuzzer.
//   fuzz_large_patch_seeds FOLDER
#include "fuzz/large_patches.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_large_patch_seeds FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto &[name, text] : large_patches::shapes()) {
        std::ofstream out(folder / (name + ".json"), std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", (folder / (name + ".json")).c_str());
            return 1;
        }
    }
    return 0;
}
