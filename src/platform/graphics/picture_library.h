// The program's picture bundle: "databit.rcc" in the program folder, a
// resource file of named pictures of two kinds, bitmaps (BMP) and raw data
// (any picture file, read through a stream). Registered by its absolute path
// on first use (a failed registration is tried again on the next use) and
// released when the main window closes. Window thread only; the main
// window owns one.
#pragma once

#include <string>

#include "platform/rtl/sysutils.h"

namespace qmx {

class TPicture;
class TBitmap;

// A name the bundle does not hold.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* kPictureBundleName = "databit.rcc";

class TPictureLibrary {
public:
    // bundlePath: the bundle's absolute path.
    explicit TPictureLibrary(std::string bundlePath);
    ~TPictureLibrary();
    TPictureLibrary(const TPictureLibrary&) = delete;
    TPictureLibrary& operator=(const TPictureLibrary&) = delete;

    const std::string& BundlePath() const { return path_; }
    bool Loaded() const { return loaded_; }
    // Registers the bundle unless it is; false when it cannot be.
    bool EnsureLoaded();
    void Release();

    // The bitmap of that name into the picture. Without the bundle: false,
    // the picture unchanged, nothing reported; a name the bundle lacks:
    // EResNotFound.
    bool LoadBitmap(TPicture& picture, const std::string& name);
    // The raw-data picture of that name, loaded by the picture from a
    // stream (its format by its signature); otherwise as LoadBitmap.
    bool LoadData(TPicture& picture, const std::string& name);

    // Where the resources of each kind sit in the bundle.
    static constexpr const char* kBitmapPrefix = "/bitmap";
    static constexpr const char* kDataPrefix = "/rcdata";

private:
    bool Load(TPicture& picture, const char* prefix, const std::string& name, bool bitmap);
    std::string root_;
    std::string path_;
    bool loaded_ = false;
};

// Halves the red, green and blue of every pixel of the rectangle (rounded
// to the nearest, halves to even: 255 -> 128, 3 -> 2, 1 -> 0); the part
// outside the bitmap is left out. Returns the pixels changed.
int DarkenPatch(TBitmap& bitmap, int left, int top, int width, int height);

}  // namespace qmx
