// gdiplus_png.h: reading a PNG file back on Windows through the system's
// GDI+, for tests that look at the pixels of a picture (every Windows test
// program links GDI+).
#pragma once
#ifdef _WIN32

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gdiplus_png {

struct picture {
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row, not premultiplied
    std::uint32_t at(unsigned x, unsigned y) const { return pixels[std::size_t{y} * width + x]; }
};

// Started once per process and left running, as the runtime does.
inline bool started()
{
    static const bool ok = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return ok;
}

// Reads the PNG file at `path` (UTF-8 or ASCII); false when it cannot.
inline bool read(const std::string &path, picture &out)
{
    if (!started()) return false;
    int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
    Gdiplus::Bitmap bitmap(wide.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return false;
    out.width = bitmap.GetWidth();
    out.height = bitmap.GetHeight();
    out.pixels.assign(std::size_t{out.width} * out.height, 0);
    Gdiplus::Rect all(0, 0, static_cast<INT>(out.width), static_cast<INT>(out.height));
    Gdiplus::BitmapData data{};
    data.Width = out.width;
    data.Height = out.height;
    data.Stride = static_cast<INT>(out.width * 4);
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = out.pixels.data();
    return bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                           PixelFormat32bppARGB, &data) == Gdiplus::Ok &&
           bitmap.UnlockBits(&data) == Gdiplus::Ok;
}

}  // namespace gdiplus_png

#endif
