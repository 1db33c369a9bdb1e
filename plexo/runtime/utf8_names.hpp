// utf8_names.hpp: file names are UTF-8 text everywhere in plexo, in scripts,
// on the command line and through PlexoAPI; Windows takes them in UTF-16.
// The one conversion between the two, and file-system paths made from and
// read back as UTF-8, for the runtime and the program alike.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace plexo::names {

#ifdef _WIN32

// The UTF-16 form of a UTF-8 text; false when it is not UTF-8.
inline bool to_wide(std::string_view utf8, std::wstring &wide) {
    wide.clear();
    if (utf8.empty()) return true;
    int size = static_cast<int>(utf8.size());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    return true;
}

// A text that is not UTF-8 becomes U+FFFD where it is not, so that a
// message can still name it.
inline std::wstring wide(std::string_view utf8) {
    std::wstring w;
    if (to_wide(utf8, w)) return w;
    int size = static_cast<int>(utf8.size());
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    w.resize(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, w.data(), n);
    return w;
}

inline std::string utf8(std::wstring_view wide) {
    if (wide.empty()) return "";
    int size = static_cast<int>(wide.size());
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
    return text;
}

inline std::filesystem::path path_of(std::string_view utf8_name) {
    return std::filesystem::path(wide(utf8_name));
}
inline std::string utf8_of(const std::filesystem::path &p) { return utf8(p.native()); }

#else

inline std::filesystem::path path_of(std::string_view utf8_name) {
    return std::filesystem::path(std::string(utf8_name));
}
inline std::string utf8_of(const std::filesystem::path &p) { return p.string(); }

#endif

}  // namespace plexo::names
