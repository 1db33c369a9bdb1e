// The module's Windows entry point and the loader's view of the module,
// under Wine in the Windows tree.
#ifdef _WIN32

#include "windows/windows_tree.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The entry point is linked into this program with the object's files.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

// Filled by the recorder below, which the entry point reaches in place of the real call. SetUp
// empties it, so each reason is judged by its own DllMain call alone.
std::vector<HMODULE> disabled_modules;

// Called through the patched import slot, so its signature and calling convention must match
// DisableThreadLibraryCalls exactly. It only stores the handle, which lets the test pass one that
// belongs to no loaded module.
BOOL WINAPI record_disable_thread_library_calls(HMODULE module)
{
    disabled_modules.push_back(module);
    return TRUE;
}

// The program's import-table slot of `function`, or null.
void **import_slot(const char *function)
{
    // The running program's own image base. The offsets in the headers and import tables are
    // relative to it, hence the additions of base below.
    auto *base = reinterpret_cast<uint8_t *>(GetModuleHandleW(nullptr));
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto *dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
    // The descriptor table carries no count; an entry whose Name is zero ends it.
    for (; dll->Name != 0; ++dll) {
        // Two parallel arrays: the loader overwrites FirstThunk with function addresses, while
        // OriginalFirstThunk still leads to the names. A name matched at index i therefore gives
        // the slot at index i.
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + dll->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name record, so its value must not be followed as an
            // offset to one.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto *by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(by_name->Name), function) == 0)
                return reinterpret_cast<void **>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Routes the entry point's call to DisableThreadLibraryCalls to a recorder
// for the length of a test.
class EntryPoint : public ::testing::TestWithParam<DWORD> {
protected:
    void SetUp() override
    {
        slot_ = import_slot("DisableThreadLibraryCalls");
        ASSERT_NE(slot_, nullptr) << "the entry point does not import DisableThreadLibraryCalls";
        // The patch changes the whole program's import, so the old address is kept for TearDown to
        // put back.
        saved_ = exchange(reinterpret_cast<void *>(&record_disable_thread_library_calls));
        disabled_modules.clear();
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, and then there is no slot to
        // restore.
        if (slot_) exchange(saved_);
    }

private:
    // Swaps the slot's content and returns the old one; SetUp uses it to install the recorder and
    // TearDown to remove it. The import table's page may be read-only, so it is made writable just
    // for the store.
    void *exchange(void *value)
    {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        void *old = *slot_;
        *slot_ = value;
        // VirtualProtect fails without a place for the previous protection, so the same variable
        // serves again.
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
        return old;
    }
    void **slot_ = nullptr;
    void *saved_ = nullptr;
};

TEST_P(EntryPoint, SucceedsAndStopsThreadCallsOnlyWhenTheProcessAttaches)
{
    // An arbitrary value, never dereferenced here: it only has to come back from the recorder
    // unchanged.
    auto *module = reinterpret_cast<HINSTANCE>(0x7ff700000000ull);
    DWORD reason = GetParam();
    EXPECT_EQ(DllMain(module, reason, nullptr), TRUE);
    if (reason == DLL_PROCESS_ATTACH)
        EXPECT_EQ(disabled_modules, std::vector<HMODULE>{module});
    else
        EXPECT_TRUE(disabled_modules.empty());
}

// The function names each case by its reason, as in
// Reasons/EntryPoint.SucceedsAndStopsThreadCallsOnlyWhenTheProcessAttaches/process_attach. Test
// names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Reasons, EntryPoint,
                         ::testing::Values(DWORD{DLL_PROCESS_DETACH}, DWORD{DLL_PROCESS_ATTACH},
                                           DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}),
                         [](const ::testing::TestParamInfo<DWORD> &row) -> std::string {
                             switch (row.param) {
                             case DLL_PROCESS_DETACH: return "process_detach";
                             case DLL_PROCESS_ATTACH: return "process_attach";
                             case DLL_THREAD_ATTACH: return "thread_attach";
                             case DLL_THREAD_DETACH: return "thread_detach";
                             default: return "reason_" + std::to_string(row.param);
                             }
                         });

std::string windows_path(std::string path)
{
    // LoadLibrary is documented to want backslashes in a path, while the build folder's path may
    // have forward ones: build/modules becomes build\modules.
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TEST(LoadedModule, ShowsTheLoaderExtMainAlone)
{
    std::string path = windows_tree::build_dir() + "/modules/pitchstaff.dll";
    REQUIRE_WINDOWS_FILE(path);
    HMODULE module = LoadLibraryA(windows_path(path).c_str());
    ASSERT_NE(module, nullptr) << "LoadLibrary failed: " << GetLastError();
    EXPECT_NE(GetProcAddress(module, "ext_main"), nullptr);
    // The loader finds the entry point through the image header, so it works without being
    // exported.
    EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);
    // Its resources are where the host looks for them, under the names the
    // object asks for in lower case.
    EXPECT_NE(FindResourceExA(module, MAKEINTRESOURCEA(10), "pitchstaff-gclef",
                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
              nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace

#endif
