// Pictures: a container for one graphic of any kind (bitmap, JPEG, icon,
// metafile) with file loading by extension or by content, and the form
// stream property "Data" (the graphic's class name as a short string, then
// the graphic's own stream data).
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/graphics.h"

namespace qmx {

class TBitmap;
class TIcon;
class TMetafile;
class TStream;

class TPicture : public TPersistent {
    QMX_DECLARE_CLASS(TPicture)
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic held (nullptr when none). SetGraphic keeps a copy of the
    // given graphic (nullptr empties the picture).
    TGraphic* GetGraphic() const { return graphic_.get(); }
    void SetGraphic(const TGraphic* graphic);
    // The graphic as that kind; another kind is replaced by an empty one.
    TBitmap& Bitmap();
    TIcon& Icon();
    TMetafile& Metafile();

    int GetWidth() const;
    int GetHeight() const;

    // By extension: .bmp, .png, .jpg/.jpeg, .ico, .emf, .wmf. Saving
    // converts the graphic when the extension names another format (a
    // metafile or icon to a raster format, a bitmap to JPEG or PNG; icons
    // and metafiles are only written from their own kind). EInvalidGraphic
    // for an unknown extension or damaged data; the picture is unchanged
    // when loading fails.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // By the file signature at the stream's position.
    void LoadFromStream(TStream& stream);
    // The graphic's own file form (nothing without a graphic).
    void SaveToStream(TStream& stream) const;

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    TEvent<void(TObject&)> OnChange;

    // The "Data" property's content, for tests and copies between streams.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

protected:
    void AssignTo(TPersistent& dest) const override;

private:
    void Adopt(std::unique_ptr<TGraphic> graphic);
    void Changed() {
        if (OnChange) OnChange(*this);
    }

    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace qmx
