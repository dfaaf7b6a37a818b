// Writes report pages as enhanced metafiles through an independent EMF
// library (Debian's libuemf): page<N>.emf for N = 1..3 in the folder given,
// A4 at 96 dpi, each with a frame of 16-bit polylines, a wide text
// "Strona N Total", a single-byte (Central European code page) text
// "Odchyłka Oś" drawn with its own font and pen, a 4 x 4 bitmap and a
// clipped filled rectangle.
#include <uemf.h>
#include <uemf_utf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Add(char* rec, EMFTRACK* et) {
    if (!rec || emf_append(reinterpret_cast<PU_ENHMETARECORD>(rec), et, U_REC_FREE)) {
        std::fprintf(stderr, "record failed\n");
        std::exit(2);
    }
}

U_RECTL R(int l, int t, int r, int b) { return rectl_set(point32_set(l, t), point32_set(r, b)); }

void Text(EMFTRACK* et, int x, int y, const std::string& utf8OrBytes, bool wide) {
    const U_RECTL none = R(0, 0, -1, -1);
    std::vector<uint32_t> dx;
    char* emrtext;
    if (wide) {
        size_t len = 0;
        uint16_t* w = U_Utf8ToUtf16le(utf8OrBytes.c_str(), 0, &len);
        dx.assign(len, 9);
        emrtext = emrtext_set(point32_set(x, y), static_cast<U_NUM_STR>(len), 2, w, U_ETO_NONE, none, dx.data());
        std::free(w);
        Add(U_EMREXTTEXTOUTW_set(R(x, y, x + 9 * static_cast<int>(len), y + 20), U_GM_COMPATIBLE, 1.0f, 1.0f,
                                 reinterpret_cast<PU_EMRTEXT>(emrtext)),
            et);
    } else {
        std::string bytes = utf8OrBytes;
        dx.assign(bytes.size(), 9);
        emrtext = emrtext_set(point32_set(x, y), static_cast<U_NUM_STR>(bytes.size()), 1, bytes.data(), U_ETO_NONE,
                              none, dx.data());
        Add(U_EMREXTTEXTOUTA_set(R(x, y, x + 9 * static_cast<int>(bytes.size()), y + 20), U_GM_COMPATIBLE, 1.0f, 1.0f,
                                 reinterpret_cast<PU_EMRTEXT>(emrtext)),
            et);
    }
    std::free(emrtext);
}

void Page(const std::string& file, int n) {
    EMFTRACK* et = nullptr;
    EMFHANDLES* eht = nullptr;
    if (emf_start(file.c_str(), 100000, 10000, &et) || htable_create(128, 128, &eht)) std::exit(2);
    Add(U_EMRHEADER_set(R(0, 0, 793, 1122), R(0, 0, 21000, 29700), nullptr, 0, nullptr, sizel_set(794, 1123),
                        sizel_set(210, 297), 0),
        et);
    Add(U_EMRSETMAPMODE_set(U_MM_TEXT), et);
    Add(U_EMRSETBKMODE_set(U_TRANSPARENT), et);

    uint32_t pen = 0;
    Add(createpen_set(&pen, eht, logpen_set(U_PS_SOLID, point32_set(2, 0), U_RGB(0, 0, 0))), et);
    Add(selectobject_set(pen, eht), et);
    // The frame and the rule under the title as 16-bit polylines.
    const U_POINT16 frame[] = {point16_set(38, 38), point16_set(756, 38), point16_set(756, 1085), point16_set(38, 1085),
                               point16_set(38, 38)};
    Add(U_EMRPOLYLINE16_set(R(38, 38, 756, 1085), 5, frame), et);
    const U_POINT16 rule[] = {point16_set(38, 150), point16_set(756, 150)};
    Add(U_EMRPOLYLINE16_set(R(38, 150, 756, 150), 2, rule), et);

    uint16_t* face = U_Utf8ToUtf16le("Liberation Sans", 0, nullptr);
    U_LOGFONT lf = logfont_set(-16, 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_EASTEUROPE_CHARSET, U_OUT_DEFAULT_PRECIS,
                               U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face);
    std::free(face);
    uint32_t font = 0;
    Add(extcreatefontindirectw_set(&font, eht, reinterpret_cast<char*>(&lf), nullptr), et);
    Add(selectobject_set(font, eht), et);
    Add(U_EMRSETTEXTCOLOR_set(U_RGB(0, 0, 128)), et);

    Text(et, 60, 60, "Strona " + std::to_string(n) + " Total", true);
    // "Odchyłka Oś" in the Central European code page.
    Text(et, 60, 100, "Odchy\xb3ka O\x9c", false);

    // A 4 x 4 bitmap, bottom-up rows of blue, green, red pixels.
    std::vector<char> px(4 * 4 * 3);
    for (int i = 0; i < 16; ++i) {
        px[i * 3 + 0] = static_cast<char>(i * 16);
        px[i * 3 + 1] = static_cast<char>(255 - i * 16);
        px[i * 3 + 2] = static_cast<char>(n * 60);
    }
    U_BITMAPINFOHEADER bh = bitmapinfoheader_set(4, 4, 1, U_BCBM_COLOR24, U_BI_RGB, px.size(), 0, 0, 0, 0);
    PU_BITMAPINFO bi = bitmapinfo_set(bh, nullptr);
    Add(U_EMRSTRETCHDIBITS_set(R(600, 200, 663, 263), point32_set(600, 200), point32_set(64, 64), point32_set(0, 0),
                               point32_set(4, 4), U_DIB_RGB_COLORS, U_SRCCOPY, bi, static_cast<uint32_t>(px.size()),
                               px.data()),
        et);
    std::free(bi);

    // A filled rectangle clipped to its left half.
    uint32_t brush = 0;
    Add(createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, U_RGB(200, 30, 30), 0)), et);
    Add(selectobject_set(brush, eht), et);
    Add(U_EMRSAVEDC_set(), et);
    Add(U_EMRINTERSECTCLIPRECT_set(R(100, 300, 200, 400)), et);
    Add(U_EMRRECTANGLE_set(R(100, 300, 300, 400)), et);
    Add(U_EMRRESTOREDC_set(-1), et);

    Add(U_EMREOF_set(0, nullptr, et), et);
    if (emf_finish(et, eht)) std::exit(2);
    emf_free(&et);
    htable_free(&eht);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    for (int n = 1; n <= 3; ++n) Page(std::string(argv[1]) + "/page" + std::to_string(n) + ".emf", n);
    return 0;
}
