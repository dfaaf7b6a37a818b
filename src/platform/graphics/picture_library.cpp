/*
 * Reads named pictures out of a Qt resource bundle into a TPicture, and halves the colours of a
 * rectangle of a bitmap. Both public loads go through one private routine, which registers the
 * bundle on demand, copies the resource into memory and hands that to the picture as a stream. The
 * loaded flag ties registration and release together, so either may be called repeatedly.
 */
#include "platform/graphics/picture_library.h"

#include <QByteArray>
#include <QFile>
#include <QResource>
#include <QString>

#include <algorithm>
#include <cstdio>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/streams.h"

namespace qmx {

TPictureLibrary::TPictureLibrary(std::string bundlePath) : path_(std::move(bundlePath)) {
    // A root of its own, so two libraries (tests) never share resources.
    char root[64];
    std::snprintf(root, sizeof root, "/qmx_pictures_%p", static_cast<const void*>(this));
    root_ = root;
}

TPictureLibrary::~TPictureLibrary() { Release(); }

bool TPictureLibrary::EnsureLoaded() {
    if (!loaded_) loaded_ = QResource::registerResource(QString::fromStdString(path_), QString::fromStdString(root_));
    return loaded_;
}

void TPictureLibrary::Release() {
    if (!loaded_) return;
    // Qt drops a registration only for the same file and root it was made with, so both must stay
    // unchanged while the bundle is loaded.
    QResource::unregisterResource(QString::fromStdString(path_), QString::fromStdString(root_));
    loaded_ = false;
}

bool TPictureLibrary::Load(TPicture& picture, const char* prefix, const std::string& name, bool bitmap) {
    if (!EnsureLoaded()) return false;
    QFile file(QString::fromStdString(":" + root_ + prefix + "/" + name));
    // An empty name would leave the path at the prefix folder, so it counts as not found.
    if (name.empty() || !file.open(QIODevice::ReadOnly)) throw EResNotFound("Resource " + name + " not found");
    const QByteArray bytes = file.readAll();
    TMemoryStream stream(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // Bitmap() makes the picture hold a bitmap before any data is read; the other branch lets the
    // signature choose the kind.
    if (bitmap) picture.Bitmap().LoadFromStream(stream);
    else picture.LoadFromStream(stream);
    return true;
}

bool TPictureLibrary::LoadBitmap(TPicture& picture, const std::string& name) {
    return Load(picture, kBitmapPrefix, name, true);
}

bool TPictureLibrary::LoadData(TPicture& picture, const std::string& name) {
    return Load(picture, kDataPrefix, name, false);
}

int DarkenPatch(TBitmap& bitmap, int left, int top, int width, int height) {
    // In 64 bits: a corner far outside must not wrap round onto the bitmap.
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    // Left -5 with width 8 gives columns 0 to 2; a negative width counts as 0 and changes nothing.
    const int64_t x1 = std::min<int64_t>(int64_t{left} + std::max(width, 0), bitmap.GetWidth());
    const int64_t y1 = std::min<int64_t>(int64_t{top} + std::max(height, 0), bitmap.GetHeight());
    if (x1 <= x0 || y1 <= y0) return 0;
    // v / 2 to even: an odd v's half lies on .5 and goes to the even side.
    auto half = [](uint32_t v) -> uint32_t { return (v >> 1) + ((v & 1) && ((v >> 1) & 1) ? 1 : 0); };
    std::vector<uint32_t> argb = bitmap.ToArgb();
    const int w = bitmap.GetWidth();
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) {
            uint32_t& p = argb[static_cast<size_t>(y) * w + x];
            p = (p & 0xFF000000u) | (half((p >> 16) & 0xFF) << 16) | (half((p >> 8) & 0xFF) << 8) | half(p & 0xFF);
        }
    bitmap.FromArgb(w, bitmap.GetHeight(), argb);
    return static_cast<int>((x1 - x0) * (y1 - y0));
}

}  // namespace qmx
