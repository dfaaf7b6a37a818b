// Pictures: loading and saving every format by extension and by content, and
// the form stream property "Data" (class name, then the graphic's data).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/bitmap.h"
#include "platform/components/component.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// A component with a picture property, as forms hold them.
class TPictureHolder : public TComponent {
    // Puts the class into the property system; the published list after the class body names
    // Number and Picture, the two properties the stream tests write and read back.
    QMX_DECLARE_CLASS(TPictureHolder)
public:
    explicit TPictureHolder(TComponent* owner) : TComponent(owner) {}
    // The picture is held by value, so the pointer is never null and stays owned by the holder.
    // The cast lets a const getter hand out the mutable object that the tests fill in place
    // through GetPicture()->SetGraphic().
    TPicture* GetPicture() const { return const_cast<TPicture*>(&picture_); }
    // Copies the content of p into the holder's own picture and does not take p over. Null is
    // ignored, so it does not clear the picture.
    void SetPicture(TPicture* p) {
        if (p) picture_.Assign(*p);
    }
    // A plain property beside the picture. The stream tests give it 7 or 3, never the default 0,
    // so that a value lost in reading shows.
    int Number = 0;

private:
    TPicture picture_;
};

// clang-format off
QMX_BEGIN_CLASS(TPictureHolder, TComponent)
    .Int("Number", &TPictureHolder::Number).Default(0)
    .Obj("Picture", &TPictureHolder::GetPicture, &TPictureHolder::SetPicture)
QMX_END_CLASS()
// clang-format on

namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, removed with everything in it when the fixture is
// destroyed.
struct TempDirPicture {
    fs::path Path;
    TempDirPicture() {
        // mkdtemp overwrites the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qmx_picture_XXXXXX";
        Path = mkdtemp(tmpl);
    }
    ~TempDirPicture() { fs::remove_all(Path); }
    std::string File(const std::string& name) const { return (Path / name).string(); }
};

// Red depends on x, green on y and blue on both, so a mirrored, shifted or transposed image gives
// other colours: Sample(3, 2) is RGB(36, 40, 6), Sample(2, 3) is RGB(24, 60, 6).
TColor Sample(int x, int y) { return RGB(x * 12, y * 20, (x * y) % 256); }

// The size can be changed because every expected pixel is computed from its coordinates;
// ExpectSamplePixels works for any w and h.
std::unique_ptr<TBitmap> SampleBitmap(int w = 20, int h = 10) {
    auto b = std::make_unique<TBitmap>(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->SetPixel(x, y, Sample(x, y));
    return b;
}

// Compares against Sample() over the size the graphic itself reports, so a wrong size is not
// noticed here and callers check width and height where they matter. The tolerance applies to each
// colour channel; 0 demands exact colours. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void ExpectSamplePixels(const TGraphic* g, int tolerance = 0) {
    ASSERT_NE(g, nullptr);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    TBitmap scratch;
    const TBitmap* b = dynamic_cast<const TBitmap*>(g);
    // Icons, JPEG images and other graphics that are not bitmaps are first converted into the
    // local bitmap, so that one pixel loop serves all of them.
    if (!b) {
        scratch.Assign(*g);
        b = &scratch;
    }
    ASSERT_TRUE(b->ToArgb32(px, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels lie row by row from the top, as 0xAARRGGBB. The index is computed as size_t,
            // and alpha is left out of the comparison.
            const uint32_t p = px[static_cast<size_t>(y) * w + x];
            const TColor want = Sample(x, y);
            ASSERT_NEAR(static_cast<int>((p >> 16) & 0xFF), GetRValue(want), tolerance) << x << "," << y;
            ASSERT_NEAR(static_cast<int>((p >> 8) & 0xFF), GetGValue(want), tolerance) << x << "," << y;
            ASSERT_NEAR(static_cast<int>(p & 0xFF), GetBValue(want), tolerance) << x << "," << y;
        }
}

// A 32-bit icon file of one w × h image (rows bottom-up, an all-visible mask).
std::string IconFile(int w, int h) {
    TMemoryStream s;
    // Mask rows have one bit per pixel and are padded to 32 bits: a width of 8 or 16 gives 4
    // bytes, a width of 33 would give 8.
    const int maskRow = ((w + 31) / 32) * 4;
    // Info header, 4 bytes per pixel, then the mask. For 16 x 16 this is 40 + 1024 + 64 = 1128.
    const uint32_t imageSize = 40 + w * h * 4 + maskRow * h;
    // The icon directory: a reserved zero, type 1 for icons, and the number of images.
    s.WriteUInt16(0);
    s.WriteUInt16(1);
    s.WriteUInt16(1);
    // The directory entry begins here. It has a single byte for each dimension, so this helper
    // suits sizes up to 255.
    s.WriteUInt8(static_cast<uint8_t>(w));
    s.WriteUInt8(static_cast<uint8_t>(h));
    s.WriteUInt8(0);
    s.WriteUInt8(0);
    s.WriteUInt16(1);
    s.WriteUInt16(32);
    s.WriteUInt32(imageSize);
    // Offset of the image data: 6 bytes of directory plus one 16-byte entry.
    s.WriteUInt32(22);
    // The image starts with a 40-byte bitmap info header, whose first field is its own size.
    s.WriteUInt32(40);
    s.WriteInt32(w);
    // The header counts the colour rows and the mask rows together, hence twice the height.
    s.WriteInt32(2 * h);
    s.WriteUInt16(1);
    s.WriteUInt16(32);
    // The remaining 24 bytes of the header; zero compression means plain uncompressed pixels. With
    // the 16 bytes before them they make up the 40 announced.
    for (int i = 0; i < 6; ++i) s.WriteUInt32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const TColor c = Sample(x, y);
            // Channels are stored in the order blue, green, red, alpha.
            s.WriteUInt8(static_cast<uint8_t>(GetBValue(c)));
            s.WriteUInt8(static_cast<uint8_t>(GetGValue(c)));
            s.WriteUInt8(static_cast<uint8_t>(GetRValue(c)));
            s.WriteUInt8(255);
        }
    for (int i = 0; i < maskRow * h; ++i) s.WriteUInt8(0);
    return s.DataString();
}

std::unique_ptr<TMetafile> SampleMetafile() {
    auto mf = std::make_unique<TMetafile>();
    mf->SetWidth(40);
    mf->SetHeight(30);
    {
        // The inner block destroys the canvas before the metafile is returned, so no canvas is
        // still recording into it when a test reads its bytes or draws it.
        TMetafileCanvas c(*mf);
        c.Brush().SetColor(RGB(0, 0, 255));
        c.Pen().SetColor(RGB(255, 0, 0));
        c.Rectangle(5, 5, 30, 20);
    }
    return mf;
}

// A picture drawn onto a white bitmap of its size.
std::vector<uint32_t> Rendered(const TGraphic& g) {
    // Gives graphics of different kinds a common form for comparing their drawing. The vector
    // carries no width or height, so a comparison of sizes needs its own check.
    TBitmap b;
    b.Assign(g);
    return b.ToArgb();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next line reads it. Writing a std::string keeps zero bytes, and binary mode keeps line ends.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
// A file that cannot be opened gives an empty string rather than an error.
std::string ReadFilePicture(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class PictureTest : public ::testing::Test {
protected:
    // Runs once for each test suite, before its first test, while dir is created anew for every
    // single test.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TempDirPicture dir;
};

// ---- files ------------------------------------------------------------------------------

TEST_F(PictureTest, RasterFormatsRoundTripThroughFilesByExtension) {
    struct Case {
        const char* file;
        const char* loadedClass;
        // Largest difference allowed in a channel: 0 for the lossless formats, 40 for JPEG, whose
        // compression changes colours.
        int tolerance;
        // The bytes the saved file must start with. They show that the extension really chose the
        // format, which loading the file back would not prove by itself. The upper-case "a.JPG"
        // also covers the case of the extension.
        const char* signature;
    };
    const Case cases[] = {
        {"a.bmp", "TBitmap", 0, "BM"},
        {"a.png", "TBitmap", 0, "\x89PNG"},
        {"a.JPG", "TJPEGImage", 40, "\xFF\xD8\xFF"},
        {"a.jpeg", "TJPEGImage", 40, "\xFF\xD8\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TPicture p;
        p.Bitmap().Assign(*SampleBitmap());
        p.SaveToFile(dir.File(c.file));
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(ReadFilePicture(dir.File(c.file)).rfind(c.signature, 0), 0u);
        TPicture q;
        q.LoadFromFile(dir.File(c.file));
        ASSERT_NE(q.GetGraphic(), nullptr);
        EXPECT_EQ(q.GetGraphic()->ClassName(), c.loadedClass);
        EXPECT_EQ(q.GetWidth(), 20);
        EXPECT_EQ(q.GetHeight(), 10);
        ExpectSamplePixels(q.GetGraphic(), c.tolerance);
    }
}

TEST_F(PictureTest, IconsLoadAndSaveAsTheyWere) {
    const std::string ico = IconFile(16, 16);
    WriteFile(dir.File("a.ico"), ico);
    TPicture p;
    p.LoadFromFile(dir.File("a.ico"));
    ASSERT_NE(dynamic_cast<TIcon*>(p.GetGraphic()), nullptr);
    EXPECT_EQ(p.GetWidth(), 16);
    EXPECT_EQ(p.GetHeight(), 16);
    ExpectSamplePixels(p.Icon().Image());
    p.SaveToFile(dir.File("b.ico"));
    // Equality of the whole file means that saving writes the icon's data unchanged instead of
    // encoding the image again.
    EXPECT_EQ(ReadFilePicture(dir.File("b.ico")), ico);
    // An icon saved as a bitmap is converted; a bitmap cannot become an icon.
    p.SaveToFile(dir.File("b.bmp"));
    TPicture q;
    q.LoadFromFile(dir.File("b.bmp"));
    ExpectSamplePixels(q.GetGraphic());
    EXPECT_THROW(q.SaveToFile(dir.File("c.ico")), EInvalidGraphicOperation);
    // The refusal has to come before the target is created, or an empty file would be left behind.
    EXPECT_FALSE(fs::exists(dir.File("c.ico")));
}

TEST_F(PictureTest, MetafilesKeepTheirFormAndDrawing) {
    auto mf = SampleMetafile();
    const std::vector<uint32_t> expected = Rendered(*mf);
    TPicture p;
    p.SetGraphic(mf.get());
    EXPECT_NE(p.GetGraphic(), mf.get());  // a copy
    p.SaveToFile(dir.File("a.emf"));
    p.SaveToFile(dir.File("a.wmf"));
    EXPECT_EQ(ReadFilePicture(dir.File("a.wmf")).rfind("\xD7\xCD\xC6\x9A", 0), 0u);  // placeable header

    TPicture e, w;
    e.LoadFromFile(dir.File("a.emf"));
    w.LoadFromFile(dir.File("a.wmf"));
    auto* em = dynamic_cast<TMetafile*>(e.GetGraphic());
    auto* wm = dynamic_cast<TMetafile*>(w.GetGraphic());
    ASSERT_NE(em, nullptr);
    ASSERT_NE(wm, nullptr);
    EXPECT_TRUE(em->GetEnhanced());
    EXPECT_FALSE(wm->GetEnhanced());
    // Only the EMF is compared byte for byte. The WMF has gone through a conversion, so for it the
    // rendered pixels are what must agree.
    EXPECT_EQ(em->Bytes(), mf->Bytes());
    EXPECT_EQ(Rendered(*em), expected);
    EXPECT_EQ(Rendered(*wm), expected);
    // A metafile saved as a bitmap is drawn into one.
    e.SaveToFile(dir.File("m.png"));
    TPicture r;
    r.LoadFromFile(dir.File("m.png"));
    EXPECT_EQ(Rendered(*r.GetGraphic()), expected);
}

TEST_F(PictureTest, UnknownExtensionsAndDamagedFilesLeaveThePictureAlone) {
    TPicture p;
    p.Bitmap().Assign(*SampleBitmap());
    WriteFile(dir.File("x.gif"), "GIF89a");
    WriteFile(dir.File("bad.bmp"), "BM\x10\0\0\0garbage");
    WriteFile(dir.File("bad.png"), std::string("\x89PNG\r\n\x1A\n", 8) + "junk");
    WriteFile(dir.File("bad.jpg"), "\xFF\xD8\xFF\xE0 junk");
    // The length is passed because the literal starts with a zero byte and would otherwise give an
    // empty string. The six bytes announce one icon, but no directory entry follows.
    WriteFile(dir.File("bad.ico"), std::string("\0\0\1\0\1\0", 6));
    WriteFile(dir.File("bad.emf"), std::string(100, '\x01'));
    WriteFile(dir.File("bad.wmf"), "\xD7\xCD\xC6\x9A short");
    // "noext" is never written: a name without an extension must fail with the same exception as
    // an unknown extension, not with one about a missing file.
    for (const char* f : {"x.gif", "bad.bmp", "bad.png", "bad.jpg", "bad.ico", "bad.emf", "bad.wmf", "noext"}) {
        SCOPED_TRACE(f);
        EXPECT_THROW(p.LoadFromFile(dir.File(f)), EInvalidGraphic);
        ASSERT_NE(dynamic_cast<TBitmap*>(p.GetGraphic()), nullptr);
        // The old pixels must survive each failure, so loading may replace the current graphic
        // only once the new one has been read completely.
        ExpectSamplePixels(p.GetGraphic());
    }
    EXPECT_THROW(p.LoadFromFile(dir.File("missing.bmp")), Exception);
    // An unknown extension gives EInvalidGraphic on saving too. EInvalidGraphicOperation is for a
    // known format that cannot be served, as with the empty picture below.
    EXPECT_THROW(p.SaveToFile(dir.File("a.tif")), EInvalidGraphic);
    TPicture empty;
    EXPECT_THROW(empty.SaveToFile(dir.File("e.bmp")), EInvalidGraphicOperation);
}

// ---- streams by signature ------------------------------------------------------------

TEST_F(PictureTest, StreamsAreRecognisedByTheirSignature) {
    auto bmp = SampleBitmap();
    TMemoryStream bmpData, pngData, emfData, wmfData;
    bmp->SaveToStream(bmpData);
    bmp->SavePngToStream(pngData);
    auto mf = SampleMetafile();
    mf->SaveToStream(emfData);
    const std::vector<uint8_t> wmf = mf->WmfBytes();
    wmfData.WriteBuffer(wmf.data(), wmf.size());
    // A plain WMF: the placeable header (22 bytes) left out.
    const std::string plainWmf = wmfData.DataString().substr(22);
    struct Case {
        std::string name, bytes, loadedClass;
    };
    const Case cases[] = {
        {"bmp", bmpData.DataString(), "TBitmap"},     {"png", pngData.DataString(), "TBitmap"},
        {"jpeg", EncodeJpeg(*bmp, 90), "TJPEGImage"}, {"ico", IconFile(8, 8), "TIcon"},
        {"emf", emfData.DataString(), "TMetafile"},   {"placeable wmf", wmfData.DataString(), "TMetafile"},
        {"plain wmf", plainWmf, "TMetafile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two extra bytes make a loader that starts from the beginning of the stream, instead
        // of its position, see no known signature.
        TMemoryStream s("xx" + c.bytes);  // read from the stream's position
        s.SetPosition(2);
        TPicture p;
        p.LoadFromStream(s);
        ASSERT_NE(p.GetGraphic(), nullptr);
        EXPECT_EQ(p.GetGraphic()->ClassName(), c.loadedClass);
        // The cases have different sizes, and a plain WMF has lost the bounds that the placeable
        // header carried, so only a size above zero is required.
        EXPECT_GT(p.GetWidth(), 0);
    }
    // No data at all, an unknown signature, and zeros: each must throw and leave the picture
    // without a graphic.
    for (const std::string& junk : {std::string(), std::string("GIF89a...."), std::string(50, '\0')}) {
        TMemoryStream s(junk);
        TPicture p;
        EXPECT_THROW(p.LoadFromStream(s), EInvalidGraphic);
        EXPECT_EQ(p.GetGraphic(), nullptr);
    }
}

// ---- graphic, notification, assignment ---------------------------------------------------

TEST_F(PictureTest, ChangesOfThePictureOrItsGraphicAreAnnounced) {
    TPicture p;
    int changes = 0;
    p.OnChange = [&](TObject& sender) {
        EXPECT_EQ(&sender, &p);
        ++changes;
    };
    TBitmap& b = p.Bitmap();  // creates the bitmap
    EXPECT_EQ(changes, 1);
    b.SetSize(4, 4);
    // A lower bound, since resizing may announce more than one change. The count is therefore
    // taken afresh below for the exact checks.
    EXPECT_GE(changes, 2);
    const int before = changes;
    EXPECT_EQ(&p.Bitmap(), &b);  // same kind: kept
    EXPECT_EQ(changes, before);
    // From here on b refers to a bitmap the picture has replaced, so it must not be used any more.
    p.Metafile();  // another kind replaces it
    EXPECT_EQ(changes, before + 1);
    EXPECT_TRUE(p.GetGraphic()->Empty());
    p.SetGraphic(nullptr);
    EXPECT_EQ(p.GetGraphic(), nullptr);
    EXPECT_EQ(p.GetWidth(), 0);
    EXPECT_EQ(changes, before + 2);
}

TEST_F(PictureTest, AssignCopiesTheGraphic) {
    TPicture a, b;
    a.Bitmap().Assign(*SampleBitmap());
    b.Assign(a);
    ASSERT_NE(b.GetGraphic(), a.GetGraphic());
    ExpectSamplePixels(b.GetGraphic());
    // Changes the source after the assignment; if both pictures shared one graphic, the next check
    // would find the altered corner pixel.
    a.Bitmap().SetPixel(0, 0, RGB(1, 1, 1));
    ExpectSamplePixels(b.GetGraphic());  // independent copies

    TJPEGImage jpeg;
    jpeg.Compress(*SampleBitmap());
    b.Assign(jpeg);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(b.GetGraphic()), nullptr);
    // Equal data means that the compressed bytes are copied. Decoding and compressing again could
    // lose quality.
    EXPECT_EQ(static_cast<TJPEGImage*>(b.GetGraphic())->Data(), jpeg.Data());

    // A picture assigned to a graphic hands over its content.
    TBitmap target;
    target.Assign(a);
    EXPECT_EQ(target.GetWidth(), 20);
    EXPECT_EQ(target.GetPixel(0, 0), RGB(1, 1, 1));
    TPicture empty;
    // An empty picture has nothing to give a bitmap, so this throws, whereas assigning it to
    // another picture clears that one.
    EXPECT_THROW(target.Assign(empty), EConvertError);
    b.Assign(empty);
    EXPECT_EQ(b.GetGraphic(), nullptr);
}

// ---- the "Data" property in component streams --------------------------------------

class PictureStreamTest : public PictureTest {
protected:
    // The reader finds the class of the root object by name in this registry, so the class has to
    // be registered before any Read().
    void SetUp() override { registry.Register<TPictureHolder>(); }

    std::string Write(TPictureHolder& h) {
        TMemoryStream s;
        WriteComponentToStream(h, s);
        return s.DataString();
    }
    // The caller owns the component. The result is null if the root is not a TPictureHolder, hence
    // the ASSERT_TRUE before it is used.
    std::unique_ptr<TPictureHolder> Read(const std::string& bytes) {
        TMemoryStream s(bytes);
        s.SetPosition(0);
        return std::unique_ptr<TPictureHolder>(dynamic_cast<TPictureHolder*>(ReadComponentFromStream(s, registry)));
    }
    // The bytes of the Data property as written.
    static std::string DataOf(const TPicture& p) {
        // Calls the picture's writer directly, so the result has neither the property name nor the
        // 32-bit length that the component stream puts before a binary value.
        TMemoryStream s;
        p.WriteData(s);
        return s.DataString();
    }
    TClassRegistry registry;
};

TEST_F(PictureStreamTest, EachGraphicRoundTripsThroughTheComponentStream) {
    auto bitmap = SampleBitmap();
    TJPEGImage jpeg;
    jpeg.Compress(*bitmap);
    TMemoryStream icoStream(IconFile(8, 8));
    icoStream.SetPosition(0);
    TIcon icon;
    icon.LoadFromStream(icoStream);
    auto emf = SampleMetafile();
    TMetafile wmf;
    wmf.Assign(*emf);
    // The same drawing in the plain form, so that both kinds of metafile pass through the stream.
    wmf.SetEnhanced(false);
    const TGraphic* graphics[] = {bitmap.get(), &jpeg, &icon, emf.get(), &wmf};
    for (const TGraphic* g : graphics) {
        SCOPED_TRACE(g->ClassName());
        TPictureHolder h(nullptr);
        h.SetName("Holder");
        h.Number = 7;
        h.GetPicture()->SetGraphic(g);
        const std::string bytes = Write(h);
        // Property names are stored with a length byte in front: "Picture.Data" has 12 characters,
        // 0x0C.
        EXPECT_NE(bytes.find("\x0CPicture.Data"), std::string::npos);
        auto back = Read(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Number, 7);
        TGraphic* r = back->GetPicture()->GetGraphic();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ClassName(), g->ClassName());
        EXPECT_EQ(r->GetWidth(), g->GetWidth());
        EXPECT_EQ(r->GetHeight(), g->GetHeight());
        // A plain metafile is kept as EMF and converted again when written,
        // which may add mapping records; its drawing stays the same.
        if (g != &wmf) EXPECT_EQ(DataOf(*back->GetPicture()), DataOf(*h.GetPicture()));
        EXPECT_EQ(Rendered(*r), Rendered(*g));
    }
    // Without a graphic the property is not written.
    TPictureHolder none(nullptr);
    EXPECT_EQ(Write(none).find("Picture.Data"), std::string::npos);
}

TEST_F(PictureStreamTest, DataLayoutIsClassNameThenLengthPrefixedFile) {
    TPicture p;
    p.Bitmap().Assign(*SampleBitmap(3, 2));
    TMemoryStream bmp;
    WriteBmp(bmp, p.Bitmap());
    const std::string file = bmp.DataString();
    const std::string data = DataOf(p);
    // One length byte, the 7 characters of "TBitmap" and a 4-byte size come before the file, which
    // therefore starts at offset 12.
    ASSERT_EQ(data.size(), 1 + 7 + 4 + file.size());
    EXPECT_EQ(data.substr(0, 8), "\x07TBitmap");
    TMemoryStream rest(data.substr(8, 4));
    rest.SetPosition(0);
    EXPECT_EQ(rest.ReadUInt32(), file.size());
    EXPECT_EQ(data.substr(12), file);

    // Metafiles count the length field itself.
    TPicture m;
    // The temporary metafile is gone after this statement; that works because SetGraphic takes a
    // copy.
    m.SetGraphic(SampleMetafile().get());
    const std::string md = DataOf(m);
    EXPECT_EQ(md.substr(0, 10), "\x09TMetafile");
    TMemoryStream len(md.substr(10, 4));
    len.SetPosition(0);
    // The name takes 1 + 9 bytes, so the length field starts at offset 10 and covers everything
    // from there on, its own 4 bytes included. For a bitmap the field counts the file alone.
    EXPECT_EQ(len.ReadUInt32(), md.size() - 10);
}

TEST_F(PictureStreamTest, PictureInFormTextReadsAsEarlierVersionsWroteIt) {
    // A form text as the form designer wrote it: the hexadecimal Data block of
    // a 2 × 1 bitmap (class name, length, BMP file with a 24-bit row).
    TBitmap b(2, 1, pf24bit);
    b.SetPixel(0, 0, RGB(255, 0, 0));
    b.SetPixel(1, 0, RGB(0, 0, 255));
    TMemoryStream bmp;
    WriteBmp(bmp, b);
    // The four zero bytes keep the place of the length, which the loop below fills in at offset 8,
    // after the name's 1 + 7 bytes.
    std::string data = std::string("\x07TBitmap") + std::string(4, '\0') + bmp.DataString();
    const uint32_t n = static_cast<uint32_t>(bmp.DataString().size());
    // Lowest byte first: a length of 62 (0x3E) becomes 3E 00 00 00.
    for (int i = 0; i < 4; ++i) data[8 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    std::string hex;
    // The bytes are taken as unsigned, since a negative char would give a negative index into
    // digits.
    for (unsigned char c : data) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    EXPECT_EQ(hex.substr(0, 16), "07544269746D6170");  // the familiar start of such blocks
    const std::string text = "object Holder: TPictureHolder\n  Picture.Data = {\n    " + hex + "}\nend\n";
    auto back = Read(ObjectTextToBinary(text));
    ASSERT_TRUE(back);
    TGraphic* g = back->GetPicture()->GetGraphic();
    ASSERT_NE(dynamic_cast<TBitmap*>(g), nullptr);
    EXPECT_EQ(static_cast<TBitmap*>(g)->GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(static_cast<TBitmap*>(g)->GetPixel(1, 0), RGB(0, 0, 255));
    // And back to the same text.
    EXPECT_NE(ObjectBinaryToText(Write(*back)).find(hex.substr(0, 40)), std::string::npos);
}

TEST_F(PictureStreamTest, PngDataOfTheImageClassesLoadsAsBitmap) {
    TMemoryStream png;
    SampleBitmap()->SavePngToStream(png);
    for (const char* cls : {"TPngImage", "TPngGraphic"}) {
        SCOPED_TRACE(cls);
        TPicture p;
        // For these two classes the PNG file follows the name at once, with no length field
        // between. The first byte is the length of the name, 9 or 11.
        TMemoryStream s(std::string(1, static_cast<char>(std::strlen(cls))) + cls + png.DataString());
        s.SetPosition(0);
        p.ReadData(s);
        ExpectSamplePixels(p.GetGraphic());
    }
}

TEST_F(PictureStreamTest, MalformedDataIsRejectedCleanly) {
    TPictureHolder h(nullptr);
    h.SetName("Holder");
    h.GetPicture()->SetGraphic(SampleBitmap().get());
    const std::string good = DataOf(*h.GetPicture());
    // The conversion to unsigned gives negative lengths their two's complement bytes: -5 becomes
    // FB FF FF FF.
    auto le32 = [](int32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return s;
    };
    struct Case {
        const char* name;
        std::string data;
    };
    // Some cases break the framing (name, class or length), others have a consistent frame around
    // bad content. In "metafile damaged", for example, the length 40 is right, being 4 bytes of
    // its own plus 36 of data, so the content itself must be refused.
    const Case cases[] = {
        {"empty", ""},
        {"name longer than the data", "\x20TBit"},
        {"unknown class", "\x08TGifFile" + le32(0)},
        {"bitmap size missing", "\x07TBitmap\x01"},
        {"bitmap size beyond the data", "\x07TBitmap" + le32(1000) + "BM"},
        {"negative bitmap size", "\x07TBitmap" + le32(-5) + "BM"},
        {"bitmap file damaged", "\x07TBitmap" + le32(6) + "BMxxxx"},
        {"bitmap truncated", good.substr(0, good.size() - 7)},
        {"jpeg damaged", "\x0ATJPEGImage" + le32(4) + "\xFF\xD8\xFF\x00"},
        {"metafile length beyond the data", "\x09TMetafile" + le32(200) + std::string(20, '\x01')},
        {"metafile damaged", "\x09TMetafile" + le32(40) + std::string(36, '\x01')},
        {"icon damaged", "\x05TIcon" + std::string(10, '\x01')},
        {"png damaged", "\x09TPngImage\x89PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The property straight, then inside a component stream.
        TPicture p;
        p.Bitmap().Assign(*SampleBitmap());
        TMemoryStream s(c.data);
        s.SetPosition(0);
        // Only the common base Exception is asked for, as the failures arise in different places:
        // the stream, the class lookup or the decoder of the format.
        EXPECT_THROW(p.ReadData(s), Exception);
        ExpectSamplePixels(p.GetGraphic());  // unchanged

        TPictureHolder w(nullptr);
        w.SetName("Holder");
        w.Number = 3;
        // The same sample as in h, so the bytes of good occur unchanged in this stream and can be
        // found and replaced.
        w.GetPicture()->SetGraphic(SampleBitmap().get());
        std::string bytes = Write(w);
        const size_t at = bytes.find(good);
        ASSERT_NE(at, std::string::npos);
        // Replace the binary value (its 32-bit length precedes it) by the malformed one.
        bytes.replace(at - 4, 4 + good.size(), le32(static_cast<int32_t>(c.data.size())) + c.data);
        // Inside a component stream every one of these failures must reach the caller as
        // EReadError, whatever ReadData itself threw.
        EXPECT_THROW(Read(bytes), EReadError);
        // A reader that skips unreadable properties goes on past it.
        TMemoryStream in(bytes);
        in.SetPosition(0);
        TReader reader(in, registry);
        int errors = 0;
        // Returning true tells the reader that the error is dealt with and reading may continue.
        reader.OnError = [&](const std::string&) {
            ++errors;
            return true;
        };
        std::unique_ptr<TComponent> root(reader.ReadRootComponent(nullptr));
        auto* back = dynamic_cast<TPictureHolder*>(root.get());
        ASSERT_NE(back, nullptr);
        // Exactly one error: the outer length was adjusted to the malformed value, so the reader
        // can step over it whole and does not take its remains for further properties.
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(back->Number, 3);
    }
}

}  // namespace
}  // namespace qmx
