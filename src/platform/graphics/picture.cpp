/*
 * Holds one graphic (bitmap, JPEG, icon or metafile) and moves it between files, streams, other
 * objects and the "Data" property of a component stream. A file name selects the format by
 * extension, a plain stream by its first bytes, and the property by a class name stored ahead of
 * the data. Each load builds the complete graphic first and then hands it to Adopt, which replaces
 * the held one and reports the change, so an exception while loading leaves the old picture in
 * place. Saving goes by the graphic's run-time class.
 */
#include "platform/graphics/picture.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPicture, TPersistent)
QMX_END_CLASS()
// clang-format on

namespace {

// File formats, not graphic classes: Bmp and Png both load into a TBitmap, Emf and Wmf both into a
// TMetafile.
enum class TFormat { Unknown, Bmp, Png, Jpeg, Icon, Emf, Wmf };

std::string LowerExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot counts only after the last slash: "dir/Photo.JPG" gives "jpg", while "a.b/file" gives
    // an empty string.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Expects the lower-case, dotless form from LowerExtension; for Unknown the callers throw before
// opening a file.
TFormat FormatOfExtension(const std::string& ext) {
    if (ext == "bmp") return TFormat::Bmp;
    if (ext == "png") return TFormat::Png;
    if (ext == "jpg" || ext == "jpeg") return TFormat::Jpeg;
    if (ext == "ico") return TFormat::Icon;
    if (ext == "emf") return TFormat::Emf;
    if (ext == "wmf") return TFormat::Wmf;
    return TFormat::Unknown;
}

[[noreturn]] void UnknownExtension(const std::string& ext) {
    throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
}

// Little-endian, so D7 CD C6 9A reads as 0x9AC6CDD7. The caller must have checked that four bytes
// exist; the top byte is widened to unsigned first so that shifting it by 24 cannot reach a sign
// bit.
uint32_t U32Picture(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The format a file's first bytes announce.
TFormat FormatOfSignature(const uint8_t* d, size_t n) {
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return TFormat::Bmp;
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1A\n", 8) == 0) return TFormat::Png;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return TFormat::Jpeg;
    // The leading record type 1 is too common to decide alone, so the mark at offset 40 must match
    // too. That needs 44 bytes, the amount TPicture::LoadFromStream peeks.
    if (n >= 44 && U32Picture(d) == 1 && U32Picture(d + 40) == 0x464D4520u) return TFormat::Emf;  // EMR_HEADER, " EMF"
    if (n >= 4 && U32Picture(d) == 0x9AC6CDD7u) return TFormat::Wmf;  // placeable header
    // Plain WMF header: type 1 or 2, header size 9 words, version 0x100 or 0x300.
    if (n >= 6 && (d[0] == 1 || d[0] == 2) && d[1] == 0 && d[2] == 9 && d[3] == 0 && d[4] == 0 &&
        (d[5] == 1 || d[5] == 3))
        return TFormat::Wmf;
    // An icon directory with a zero image count is not accepted and ends up as Unknown.
    if (n >= 6 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0 && (d[4] | d[5]) != 0) return TFormat::Icon;
    return TFormat::Unknown;
}

// Reads a graphic of the given format from the stream's position.
std::unique_ptr<TGraphic> LoadGraphic(TFormat format, TStream& s) {
    switch (format) {
        case TFormat::Bmp: {
            auto b = std::make_unique<TBitmap>();
            ReadBmp(s, *b);
            return b;
        }
        case TFormat::Png: {
            auto b = std::make_unique<TBitmap>();
            b->LoadFromPngStream(s);
            return b;
        }
        case TFormat::Jpeg: {
            auto j = std::make_unique<TJPEGImage>();
            j->LoadFromStream(s);
            return j;
        }
        case TFormat::Icon: {
            auto i = std::make_unique<TIcon>();
            i->LoadFromStream(s);
            return i;
        }
        // One loader serves both, since TMetafile tells EMF from WMF by itself; a WMF file named
        // ".emf" therefore still loads.
        case TFormat::Emf:
        case TFormat::Wmf: {
            auto m = std::make_unique<TMetafile>();
            m->LoadFromStream(s);
            return m;
        }
        case TFormat::Unknown: break;
    }
    throw EInvalidGraphic("Unknown picture format");
}

// A raster copy of any graphic (bitmaps as they are).
const TBitmap& AsBitmap(const TGraphic& g, TBitmap& scratch) {
    // The result refers either to a bitmap held by g or to scratch, so both must outlive its use.
    // An icon without an image falls through to the scratch copy.
    if (const auto* b = dynamic_cast<const TBitmap*>(&g)) return *b;
    if (const auto* j = dynamic_cast<const TJPEGImage*>(&g)) return j->Bitmap();
    if (const auto* i = dynamic_cast<const TIcon*>(&g); i && i->Image()) return *i->Image();
    scratch.Assign(g);
    return scratch;
}

// Any graphic can be turned into a raster format, but icon and metafile formats accept only their
// own class; other combinations leave the switch and throw.
void SaveGraphic(const TGraphic& g, TFormat format, TStream& s) {
    TBitmap scratch;
    switch (format) {
        case TFormat::Bmp: WriteBmp(s, AsBitmap(g, scratch)); return;
        case TFormat::Png: AsBitmap(g, scratch).SavePngToStream(s); return;
        case TFormat::Jpeg:
            // A JPEG writes itself instead of being encoded again from its pixels; other graphics
            // are encoded at quality 90.
            if (const auto* j = dynamic_cast<const TJPEGImage*>(&g)) {
                j->SaveToStream(s);
            } else {
                const std::string data = EncodeJpeg(AsBitmap(g, scratch), 90);
                s.WriteBuffer(data.data(), data.size());
            }
            return;
        case TFormat::Icon:
            if (const auto* i = dynamic_cast<const TIcon*>(&g)) {
                i->SaveToStream(s);
                return;
            }
            break;
        case TFormat::Emf:
        case TFormat::Wmf:
            if (const auto* m = dynamic_cast<const TMetafile*>(&g)) {
                // SaveToStream chooses EMF or WMF by the Enhanced flag, so it serves only when the
                // flag agrees with the requested format. Otherwise the wanted form is written
                // directly: an enhanced metafile saved as "x.wmf" goes through WmfBytes, and its
                // flag stays as it was.
                if (m->GetEnhanced() == (format == TFormat::Emf)) {
                    m->SaveToStream(s);
                } else if (format == TFormat::Emf) {
                    s.WriteBuffer(m->Bytes().data(), m->Bytes().size());
                } else {
                    const std::vector<uint8_t> wmf = m->WmfBytes();
                    s.WriteBuffer(wmf.data(), wmf.size());
                }
                return;
            }
            break;
        case TFormat::Unknown: break;
    }
    throw EInvalidGraphicOperation("Cannot save a " + g.ClassName() + " in this format");
}

// A length-prefixed block, checked against what is left.
std::string ReadSized(TStream& s, int64_t length) {
    // The length comes from the stream, so it is checked while still signed; cast to size_t, a
    // negative one would become a huge read.
    if (length < 0 || length > s.Remaining()) throw EInvalidGraphic("Picture data is not valid");
    return s.ReadBytes(static_cast<size_t>(length));
}

// The block with its length (plus extra: a length that counts itself).
void WriteSized(TStream& s, const TMemoryStream& data, int extra) {
    const std::string bytes = data.DataString();
    // Subtracting extra from the limit keeps the stored sum within int32. With extra 4, a block of
    // 100 bytes is stored with length 104.
    if (bytes.size() > static_cast<size_t>(INT32_MAX - extra)) throw EInvalidGraphicOperation("Picture too large");
    s.WriteInt32(static_cast<int32_t>(bytes.size()) + extra);
    s.WriteBytes(bytes);
}

// Class names of the "Data" property, read and written.
std::unique_ptr<TGraphic> ReadGraphicData(const std::string& className, TStream& s) {
    auto is = [&](std::string_view n) { return SameText(className, n); };
    if (is("TBitmap")) {
        auto b = std::make_unique<TBitmap>();
        TMemoryStream m(ReadSized(s, s.ReadInt32()));
        // Length 0 is how WriteGraphicData stores an empty bitmap, so there is nothing to parse.
        if (m.GetSize() > 0) ReadBmp(m, *b);
        return b;
    }
    if (is("TJPEGImage")) {
        auto j = std::make_unique<TJPEGImage>();
        TMemoryStream m(ReadSized(s, s.ReadInt32()));
        if (m.GetSize() > 0) j->LoadFromStream(m);
        return j;
    }
    if (is("TMetafile")) {
        // The length counts itself.
        auto mf = std::make_unique<TMetafile>();
        const int32_t length = s.ReadInt32();
        // A length of 4 covers only the length field itself, meaning an empty metafile; 104 means
        // 100 bytes of image follow.
        if (length > 4) {
            TMemoryStream m(ReadSized(s, int64_t{length} - 4));
            mf->LoadFromStream(m);
        }
        return mf;
    }
    if (is("TIcon")) {
        auto i = std::make_unique<TIcon>();
        // Icons carry no length prefix, so the icon loader itself determines where the data ends.
        i->LoadFromStream(s);
        return i;
    }
    // PNG pictures: the PNG image class and its alias, which adds nothing
    // but its name; held as bitmaps.
    if (is("TPngImage") || is("TPngGraphic")) {
        // Also without a length prefix. As the result is a bitmap, a later WriteData stores it as
        // BMP data, not PNG.
        auto b = std::make_unique<TBitmap>();
        b->LoadFromPngStream(s);
        return b;
    }
    throw EInvalidGraphic("Unknown picture format " + className);
}

// Must mirror the layouts in ReadGraphicData. An empty bitmap becomes just the length 0, an empty
// metafile just the length 4.
void WriteGraphicData(const TGraphic& g, TStream& s) {
    TMemoryStream m;
    if (const auto* b = dynamic_cast<const TBitmap*>(&g)) {
        if (!b->Empty()) WriteBmp(m, *b);
        WriteSized(s, m, 0);
    } else if (const auto* j = dynamic_cast<const TJPEGImage*>(&g)) {
        j->SaveToStream(m);
        WriteSized(s, m, 0);
    } else if (const auto* mf = dynamic_cast<const TMetafile*>(&g)) {
        if (!mf->Empty()) mf->SaveToStream(m);
        WriteSized(s, m, 4);
    } else if (const auto* i = dynamic_cast<const TIcon*>(&g)) {
        i->SaveToStream(s);
    } else {
        throw EInvalidGraphicOperation("Cannot store a " + g.ClassName());
    }
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Takes ownership and destroys the previous graphic, which invalidates references obtained earlier
// from Bitmap, Icon or Metafile. Later edits to the new graphic are reported through its OnChange;
// null leaves the picture empty.
void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    if (graphic_) graphic_->OnChange = [this](TObject&) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic) {
    // Setting the held graphic again changes nothing. Null passes on, so clearing still reaches
    // Adopt and reports a change.
    if (graphic == graphic_.get() && graphic) return;
    std::unique_ptr<TGraphic> copy;
    if (graphic) {
        // A new graphic of the same class takes the given one's content.
        TObject* obj = graphic->ClassInfo().CreateInstance(nullptr);
        auto* g = dynamic_cast<TGraphic*>(obj);
        if (!g) {
            delete obj;
            throw EInvalidGraphicOperation("Cannot copy a " + graphic->ClassName());
        }
        copy.reset(g);
        // Copying happens before Adopt hooks up OnChange, so the picture reports one change, and a
        // failed copy leaves it untouched.
        copy->Assign(*graphic);
        copy->Transparent = graphic->Transparent;
    }
    Adopt(std::move(copy));
}

// Asking for another class than the held one discards the picture without converting it: on a JPEG
// this returns a new, empty bitmap. Icon and Metafile work the same way.
TBitmap& TPicture::Bitmap() {
    if (!dynamic_cast<TBitmap*>(graphic_.get())) Adopt(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*graphic_);
}
TIcon& TPicture::Icon() {
    if (!dynamic_cast<TIcon*>(graphic_.get())) Adopt(std::make_unique<TIcon>());
    return static_cast<TIcon&>(*graphic_);
}
TMetafile& TPicture::Metafile() {
    if (!dynamic_cast<TMetafile*>(graphic_.get())) Adopt(std::make_unique<TMetafile>());
    return static_cast<TMetafile&>(*graphic_);
}

int TPicture::GetWidth() const { return graphic_ ? graphic_->GetWidth() : 0; }
int TPicture::GetHeight() const { return graphic_ ? graphic_->GetHeight() : 0; }

void TPicture::LoadFromFile(const std::string& fileName) {
    const std::string ext = LowerExtension(fileName);
    const TFormat format = FormatOfExtension(ext);
    if (format == TFormat::Unknown) UnknownExtension(ext);
    TFileStream f(fileName, TFileMode::fmOpenRead);
    Adopt(LoadGraphic(format, f));
}

void TPicture::SaveToFile(const std::string& fileName) const {
    const std::string ext = LowerExtension(fileName);
    const TFormat format = FormatOfExtension(ext);
    if (format == TFormat::Unknown) UnknownExtension(ext);
    if (!graphic_) throw EInvalidGraphicOperation("Picture is empty");
    // Encoding finishes in memory before the file stream is created, so an unsupported conversion
    // throws without touching the target.
    TMemoryStream m;
    SaveGraphic(*graphic_, format, m);
    TAtomicFileStream f(fileName);
    f.WriteBuffer(m.Memory(), static_cast<size_t>(m.GetSize()));
    f.Commit();
}

void TPicture::LoadFromStream(TStream& stream) {
    const int64_t start = stream.GetPosition();
    uint8_t head[44] = {};
    const size_t got = stream.Read(head, sizeof head);
    // Rewinds because the loaders need the signature bytes again, so the stream must be seekable.
    // A short stream just gives a smaller got, which the signature tests respect.
    stream.SetPosition(start);
    Adopt(LoadGraphic(FormatOfSignature(head, got), stream));
}

// Writes no class name or length, only the graphic's own format, so LoadFromStream has to
// recognise it by its bytes. An empty picture writes nothing.
void TPicture::SaveToStream(TStream& stream) const {
    if (!graphic_) return;
    if (const auto* b = dynamic_cast<const TBitmap*>(graphic_.get())) b->SaveToStream(stream);
    else if (const auto* j = dynamic_cast<const TJPEGImage*>(graphic_.get())) j->SaveToStream(stream);
    else if (const auto* i = dynamic_cast<const TIcon*>(graphic_.get())) i->SaveToStream(stream);
    else if (const auto* m = dynamic_cast<const TMetafile*>(graphic_.get())) m->SaveToStream(stream);
}

void TPicture::Assign(const TPersistent& source) {
    if (const auto* p = dynamic_cast<const TPicture*>(&source)) {
        // The check also keeps an empty picture assigned to itself from reporting a change.
        if (p != this) SetGraphic(p->graphic_.get());
        return;
    }
    if (const auto* g = dynamic_cast<const TGraphic*>(&source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::AssignTo(TPersistent& dest) const {
    // An empty picture does not clear dest; it falls through to the base class.
    if (auto* g = dynamic_cast<TGraphic*>(&dest); g && graphic_) {
        g->Assign(*graphic_);
        return;
    }
    TPersistent::AssignTo(dest);
}

void TPicture::ReadData(TStream& stream) {
    // Short string: the class name (empty for no graphic), then the graphic's data.
    const uint8_t len = stream.ReadUInt8();
    const std::string className = stream.ReadBytes(len);
    // An empty name adopts null, which clears the picture and still reports the change.
    Adopt(className.empty() ? nullptr : ReadGraphicData(className, stream));
}

void TPicture::WriteData(TStream& stream) const {
    const std::string className = graphic_ ? graphic_->ClassName() : std::string();
    // The length is a single byte, so class names must fit in 255 bytes. No graphic gives one zero
    // byte; a "TBitmap" name gives 7, the name, then the block.
    stream.WriteUInt8(static_cast<uint8_t>(className.size()));
    stream.WriteBytes(className);
    if (graphic_) WriteGraphicData(*graphic_, stream);
}

void TPicture::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    bool hasData = graphic_ != nullptr;
    // Against an ancestor only a different picture is written.
    if (const auto* a = dynamic_cast<const TPicture*>(filer.Ancestor)) {
        TMemoryStream mine, theirs;
        WriteData(mine);
        a->WriteData(theirs);
        // Compares the full stored forms, so a picture emptied against a filled ancestor counts as
        // different and its empty state is written.
        hasData = mine.DataString() != theirs.DataString();
    }
    filer.DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, hasData);
}

}  // namespace qmx
