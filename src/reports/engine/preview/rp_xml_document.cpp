/*
 * Parses an XML page file into pages of items, then draws, searches and hit-tests them. A
 * successful LoadFromString fills the pages that the other methods read; before that, or after a
 * failed load, there are no pages to show. DrawPage goes through DrawItems, which paints one page
 * and at the same time records the pixel areas of its items and bands. MouseMove and Click look
 * only at those recorded areas, so a page must be drawn before the mouse can find anything on it.
 * Thumbnails share DrawItems but leave the recorded areas alone.
 */
#include "reports/engine/preview/rp_xml_document.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "reports/engine/preview/rp_xml_lzw.h"

namespace qmx {

namespace {

constexpr TColor kRedRpXmlDocument = RGB(255, 0, 0);
constexpr TColor kSilver = RGB(192, 192, 192);
// Pixel coordinates are kept well inside int.
constexpr double kMaxPixel = 1e7;

// Folds ASCII letters only; the bytes of other characters pass unchanged, so accented letters
// match only in the same case.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// A decimal number with '.' or ',' as the separator; nullopt when absent
// or not a finite number.
std::optional<double> Number(const TXmlElement& e, std::string_view name) {
    const std::string* v = e.Attribute(name);
    if (!v) return std::nullopt;
    std::string s = *v;
    // With the classic locale below, "1,5" and "1.5" both read as 1.5 whatever the program's
    // global locale is. Text after the number is ignored, so "12mm" gives 12.
    std::replace(s.begin(), s.end(), ',', '.');
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double d = 0;
    in >> d;
    if (in.fail() || !std::isfinite(d)) return std::nullopt;
    return d;
}

double NumberOr(const TXmlElement& e, std::string_view name, double fallback) {
    return Number(e, name).value_or(fallback);
}

std::string Text(const TXmlElement& e, std::string_view name) {
    const std::string* v = e.Attribute(name);
    return v ? *v : std::string();
}

int ToPixels(double mm, double scale, int origin) {
    // The clamp comes before the rounding because lround's result must fit an int; a huge
    // coordinate from the file ends far off the canvas instead of overflowing.
    const double p = std::clamp(mm * scale, -kMaxPixel, kMaxPixel);
    return static_cast<int>(std::lround(p)) + origin;
}

int Clamped(double v, double lo, double hi) { return static_cast<int>(std::lround(std::clamp(v, lo, hi))); }

}  // namespace

// Reads the last six characters as red, green and blue hex pairs, so a prefix is ignored:
// "#FF8000" gives 255, 128, 0. Text that is too short, or has a non-hex character among those six,
// gives white, which is also what a missing colour attribute becomes.
TColor RpXColor(std::string_view text) {
    if (text.size() < 6) return kColorWhite;
    const std::string_view hex = text.substr(text.size() - 6);
    int v[3];
    for (int i = 0; i < 3; ++i) {
        int byte = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = hex[i * 2 + j];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else return kColorWhite;
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    return RGB(v[0], v[1], v[2]);
}

// Pairs up hex digits and skips every character other than 0-9 and upper-case A-F, so line breaks
// and spaces may split the data anywhere. "4D 42 1" yields the two bytes 4D and 42; a last digit
// without a partner is dropped.
std::string RpXHexBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    int high = -1;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else continue;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<char>(high * 16 + d));
            high = -1;
        }
    }
    return out;
}

// One drawable element as read from the file. Position and size stay in millimetres and are turned
// into pixels on each draw, so a zoom change needs no reload.
struct TRpXMLPageDocument::Item {
    std::string Type;
    int Layer = 0;
    double X = 0, Y = 0, Width = 0, Height = 0;
    TColor Color = kColorWhite;
    // text
    std::string Font, FW, Dec, CID, Body;
    int Rotation = 0;
    int DBR = 0;
    // graphic
    TColor BC = kColorWhite;
    std::string FT;
    int LW = 1;
    int SP = 0;
    // image: decoded once; Picture empty when the data is no bitmap.
    std::string Cmp;
    // Unavailable means that Cmp names neither "none" nor "lzw", and a notice is drawn in place of
    // the image. NoPicture means that decoding was tried and failed, and nothing is drawn.
    enum { NotTried, Ready, NoPicture, Unavailable } PictureState = NotTried;
    std::shared_ptr<TBitmap> Picture;
};

struct TRpXMLPageDocument::Page {
    std::vector<Item> Items;
};

TRpXMLPageDocument::TRpXMLPageDocument() = default;
// Defaulted here, after Page is defined, because destroying the page vector needs the complete
// type.
TRpXMLPageDocument::~TRpXMLPageDocument() = default;

int TRpXMLPageDocument::PageCount() const { return loaded_ ? static_cast<int>(pages_.size()) : 0; }

// Reads the whole file as raw bytes and passes it to LoadFromString. A file that cannot be opened
// also drops the document loaded before.
bool TRpXMLPageDocument::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        loaded_ = false;
        pages_.clear();
        error_ = "cannot open " + path;
        return false;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromString(data);
}

bool TRpXMLPageDocument::LoadFromString(std::string_view xml) {
    // The old document is discarded before parsing, so each early return below leaves an empty
    // document with the reason in error_.
    loaded_ = false;
    pages_.clear();
    items_.clear();
    bands_.clear();
    hover_ = -2;
    error_.clear();
    TXmlElement root;
    if (!ReadXmlDocument(xml, root, &error_)) return false;

    // The header and the pages may sit at any depth below the root.
    const TXmlElement* header = nullptr;
    std::vector<const TXmlElement*> pageElements;
    // An explicit stack replaces recursion, so deeply nested input cannot exhaust the call stack
    // here. The pointers refer into root, which must stay alive and unchanged until the pages are
    // built.
    std::vector<const TXmlElement*> stack{&root};
    while (!stack.empty()) {
        const TXmlElement* e = stack.back();
        stack.pop_back();
        if (e->Name == "Header" && !header) header = e;
        if (e->Name == "Page") {
            pageElements.push_back(e);
            // A page's children are not walked, so a Header or Page nested inside a page is not
            // found.
            continue;
        }
        // Pushed in reverse so that the first child is popped first; this keeps the pages in
        // document order.
        for (auto it = e->Children.rbegin(); it != e->Children.rend(); ++it) stack.push_back(&*it);
    }
    if (!header) {
        error_ = "page width missing";
        return false;
    }
    const auto width = Number(*header, "Pagewidth");
    if (!width) {
        error_ = "page width missing";
        return false;
    }
    const auto height = Number(*header, "Pageheight");
    if (!height) {
        error_ = "page height missing";
        return false;
    }
    // A size above zero also keeps the division by page width and height in DrawThumbnail defined.
    if (!(*width > 0 && *width <= kRpXMaxPageMM && *height > 0 && *height <= kRpXMaxPageMM)) {
        error_ = "page size out of range";
        return false;
    }
    pageWidth_ = *width;
    pageHeight_ = *height;
    paperName_ = header->Attribute("PaperName") ? *header->Attribute("PaperName") : "Unknown";
    portrait_ = Lower(Text(*header, "Orientation")) == "portrait";
    title_ = Text(*header, "Title");

    for (const TXmlElement* pe : pageElements) {
        Page page;
        for (const TXmlElement& e : pe->Children) {
            Item it;
            it.Type = Lower(Text(e, "Type"));
            // DrawItems paints layers 0 to 2 only. The clamp keeps one value on either side, so an
            // item with LY 7 becomes layer 3 and stays undrawn rather than moving into a visible
            // layer.
            it.Layer = Clamped(NumberOr(e, "LY", 0), -1, 3);
            it.X = NumberOr(e, "X", 0);
            it.Y = NumberOr(e, "Y", 0);
            it.Width = NumberOr(e, "Width", 0);
            it.Height = NumberOr(e, "Height", 0);
            it.Color = RpXColor(Text(e, "Color"));
            it.Font = Text(e, "Font");
            it.FW = Lower(Text(e, "FW"));
            it.Dec = Lower(Text(e, "Dec"));
            it.Rotation = Clamped(NumberOr(e, "FR", 0), -36000, 36000);
            it.CID = Text(e, "CID");
            it.DBR = Clamped(NumberOr(e, "DBR", 0), -1e9, 1e9);
            it.BC = RpXColor(Text(e, "BC"));
            it.FT = Lower(Text(e, "FT"));
            it.LW = Clamped(NumberOr(e, "LW", 1), 0, 1000);
            it.SP = Clamped(NumberOr(e, "SP", 0), -1, 1000);
            it.Cmp = Lower(Text(e, "Cmp"));
            it.Body = e.Text;
            page.Items.push_back(std::move(it));
        }
        pages_.push_back(std::move(page));
    }
    loaded_ = true;
    // Applies the zoom kept from before to the new page size. It must follow loaded_ = true, since
    // SetZoom limits the zoom only for a loaded document.
    SetZoom(zoom_);
    return true;
}

// The largest whole percentage at which a page still fits in kMaxBitmapPixels. Pixel count grows
// with the square of the zoom, hence the root: a limit of four times the page's pixels at 100%
// allows just under 200%.
double TRpXMLPageDocument::MaxZoom() const {
    if (!loaded_) return 0;
    const double w = pageWidth_ * kRpXPixelsPerMM;
    const double h = pageHeight_ * kRpXPixelsPerMM;
    // A little under the exact limit so that rounding cannot pass it.
    return std::floor(100.0 * std::sqrt(static_cast<double>(kMaxBitmapPixels) / ((w + 1) * (h + 1))));
}

void TRpXMLPageDocument::SetZoom(double percent) {
    // Zero, negative and non-finite values, NaN included, are ignored and the current zoom stays.
    if (!(percent > 0) || !std::isfinite(percent)) return;
    zoom_ = percent;
    if (loaded_) zoom_ = std::min(zoom_, MaxZoom());
}

TSize TRpXMLPageDocument::PageSizePixels() const {
    if (!loaded_) return {};
    const double scale = kRpXPixelsPerMM * zoom_ / 100.0;
    return {static_cast<int>(std::lround(pageWidth_ * scale)), static_cast<int>(std::lround(pageHeight_ * scale))};
}

// Paints the page's items and, unless it is a thumbnail, records their areas in canvas pixels.
// Callers clear items_ and bands_ first; this method only appends.
void TRpXMLPageDocument::DrawItems(const Page& page, TCanvas& canvas, double zoom, int originX, int originY,
                                   bool thumbnail) {
    const double scale = kRpXPixelsPerMM * zoom / 100.0;
    const std::string search = Lower(SearchText);
    const int canvasPPI = std::max(1, canvas.GetDeviceCaps(LOGPIXELSX));
    // Layer 2 is painted first and layer 0 last, so lower layers cover higher ones. Within a layer
    // the order is that of the file.
    for (int layer = 2; layer >= 0; --layer) {
        // The cast is there for the image cache alone: PictureState and Picture are the only
        // fields written while drawing.
        for (Item& it : const_cast<Page&>(page).Items) {
            if (it.Layer != layer) continue;
            const int x = ToPixels(it.X, scale, originX);
            const int y = ToPixels(it.Y, scale, originY);
            const int w = ToPixels(it.Width, scale, 0);
            const int h = ToPixels(it.Height, scale, 0);
            if (it.Type == "text") {
                TFont& f = canvas.Font();
                f.PixelsPerInch = canvasPPI;
                if (!it.Font.empty()) f.SetName(it.Font);
                // For text, Height serves as the font size, scaled by the zoom: 12 at 50% becomes
                // 6. The lower bound of 1 keeps tiny thumbnails from asking for size 0.
                f.SetSize(Clamped(it.Height * zoom / 100.0, 1, 2000));
                f.SetColor(it.Color);
                TFontStyles style;
                if (it.FW == "bold") style.Include(fsBold);
                if (it.Dec.find("italic") != std::string::npos) style.Include(fsItalic);
                if (it.Dec.find("underline") != std::string::npos) style.Include(fsUnderline);
                if (it.Dec.find("strike") != std::string::npos) style.Include(fsStrikeOut);
                f.SetStyle(style);
                f.SetOrientation(it.Rotation);
                // The search frame ignores case and is measured with the font set above, so it
                // must come after the font is complete.
                if (!search.empty() && !thumbnail && Lower(it.Body).find(search) != std::string::npos) {
                    const int tw = canvas.TextWidth(it.Body);
                    const int th = canvas.TextHeight("M");
                    canvas.Brush().SetStyle(bsClear);
                    canvas.Pen().SetColor(kRedRpXmlDocument);
                    canvas.Pen().SetWidth(1);
                    canvas.Rectangle(x - 1, y - 1, x + tw + 1, y + th + 1);
                }
                canvas.SetBkMode(TRANSPARENT);
                canvas.Brush().SetStyle(bsClear);
                canvas.TextOut(x, y, it.Body);
                if (!thumbnail) items_.push_back({x, y, w, h, it.DBR, it.CID, it.Body, rpxText});
            } else if (it.Type == "graphic") {
                canvas.Pen().SetColor(it.Color);
                canvas.Pen().SetWidth(it.LW);
                const bool fill = it.FT == "fill";
                canvas.Brush().SetColor(it.BC);
                canvas.Brush().SetStyle(fill ? bsSolid : bsClear);
                // A filled shape gets no outline. The pen style is set back to solid after the
                // switch so that later frames and boxes are visible.
                canvas.Pen().SetStyle(fill ? psClear : psSolid);
                switch (it.SP) {
                    case 0: canvas.Rectangle(x, y, x + w, y + h); break;
                    case 1: canvas.Ellipse(x, y, x + w, y + h); break;
                    case 2:
                        canvas.MoveTo(x, y);
                        canvas.LineTo(x + w, y);
                        break;
                    case 3:
                        canvas.MoveTo(x, y);
                        canvas.LineTo(x, y + h);
                        break;
                    case 7:
                        canvas.MoveTo(x, y);
                        canvas.LineTo(x + w, y + h);
                        break;
                    case 8:
                        canvas.MoveTo(x, y + h);
                        canvas.LineTo(x + w, y);
                        break;
                    default: break;
                }
                canvas.Pen().SetStyle(psSolid);
            } else if (it.Type == "image") {
                // A thumbnail shows a grey box and never decodes the picture, which keeps drawing
                // many rows cheap.
                if (thumbnail) {
                    canvas.Pen().SetColor(kColorBlack);
                    canvas.Pen().SetWidth(1);
                    canvas.Brush().SetStyle(bsSolid);
                    canvas.Brush().SetColor(kSilver);
                    canvas.Rectangle(x, y, x + w, y + h);
                    continue;
                }
                if (it.PictureState == Item::NotTried) {
                    // Set before decoding, so an unknown Cmp keeps this state; a known one
                    // replaces it with Ready or NoPicture. The result lasts until the next load,
                    // so redraws do not decode again.
                    it.PictureState = Item::Unavailable;
                    if (it.Cmp == "none" || it.Cmp == "lzw") {
                        std::string bytes = RpXHexBytes(it.Body);
                        if (it.Cmp == "lzw") {
                            try {
                                bytes = RpLzwDecode(bytes);
                            } catch (const ERpLzwError&) {
                                bytes.clear();
                            }
                        }
                        try {
                            auto bmp = std::make_shared<TBitmap>();
                            TMemoryStream s(bytes);
                            bmp->LoadFromStream(s);
                            if (bmp->Empty()) throw EInvalidGraphic("empty picture");
                            it.Picture = std::move(bmp);
                            it.PictureState = Item::Ready;
                        } catch (const Exception&) {
                            it.PictureState = Item::NoPicture;
                        }
                    }
                }
                // Leaving the loop body here, as in the Unavailable case, also skips recording an
                // area, so such an image does not answer the mouse.
                if (it.PictureState == Item::NoPicture) continue;
                if (it.PictureState == Item::Unavailable) {
                    canvas.SetBkMode(TRANSPARENT);
                    canvas.Font().SetColor(kColorBlack);
                    canvas.Font().SetOrientation(0);
                    canvas.TextOut(x, y, "Image not available");
                    continue;
                }
                const TBitmap& bmp = *it.Picture;
                // Converts pixels per metre to pixels per inch: 3780 * 0.0254 rounds to 96. A
                // bitmap without a resolution is taken to have the canvas's own.
                const int bmpPPI = bmp.PixelsPerMeterX > 0
                    ? std::max(1, static_cast<int>(std::lround(bmp.PixelsPerMeterX * 0.0254)))
                    : canvasPPI;
                if (bmpPPI == canvasPPI && zoom == 100) {
                    canvas.Draw(x, y, bmp);
                } else {
                    // Keeps the picture's physical size: a 192 PPI bitmap on a 96 PPI canvas at
                    // 50% zoom is scaled by 0.25. The item's own Width and Height do not affect
                    // the drawing, only the recorded area.
                    const double f = static_cast<double>(canvasPPI) / bmpPPI * zoom / 100.0;
                    canvas.StretchDraw({x, y, x + Clamped(bmp.GetWidth() * f, 0, kMaxPixel),
                                        y + Clamped(bmp.GetHeight() * f, 0, kMaxPixel)},
                                       bmp);
                }
                items_.push_back({x, y, w, h, it.DBR, it.CID, it.CID, rpxImage});
            } else if (it.Type == "band" && !thumbnail) {
                bands_.push_back({x, y, w, h, it.DBR, it.CID, it.CID, rpxBand});
            }
        }
    }
}

void TRpXMLPageDocument::DrawPage(int page, TCanvas& canvas) {
    items_.clear();
    bands_.clear();
    // -2 equals no index that MouseMove can compute (-1 means no item), so the first move after a
    // redraw raises an event even over empty paper.
    hover_ = -2;
    if (!loaded_ || page < 1 || page > PageCount()) return;
    DrawItems(pages_[static_cast<size_t>(page - 1)], canvas, zoom_, OffsetX, OffsetY, false);
}

// Draws through DrawPage, so it also replaces the recorded areas and applies OffsetX and OffsetY.
// The caller owns the bitmap; null means a page number out of range or an unusable size.
std::unique_ptr<TBitmap> TRpXMLPageDocument::RenderPage(int page) {
    if (!loaded_ || page < 1 || page > PageCount()) return nullptr;
    const TSize size = PageSizePixels();
    if (size.cx <= 0 || size.cy <= 0 || int64_t{size.cx} * size.cy > kMaxBitmapPixels) return nullptr;
    auto bmp = std::make_unique<TBitmap>(size.cx, size.cy);
    TCanvas& c = bmp->Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(kColorWhite);
    c.FillRect({0, 0, size.cx, size.cy});
    DrawPage(page, c);
    return bmp;
}

void TRpXMLPageDocument::DrawThumbnail(int page, TCanvas& canvas, const TRect& cell) {
    if (!loaded_ || page < 1 || page > PageCount()) return;
    const double w = cell.Right - cell.Left - 10;
    const double h = cell.Bottom - cell.Top - 10;
    if (w <= 0 || h <= 0) return;
    // Fits the page into the cell less a 5-pixel margin on each side, using the tighter direction.
    // If 100 by 150 pixels are free and the page is 200 by 250 at 100%, the zoom is min(0.5, 0.6),
    // that is 50%.
    const double zoom = 100.0 * std::min(w / (pageWidth_ * kRpXPixelsPerMM), h / (pageHeight_ * kRpXPixelsPerMM));
    canvas.SaveDC();
    // Items may reach beyond the paper; the clip keeps them out of neighbouring cells and is
    // undone by RestoreDC.
    canvas.IntersectClipRect({cell.Left + 5, cell.Top + 5, cell.Right - 5, cell.Bottom - 5});
    // White paper as on the page itself, whatever the cell was filled with
    // (the selected row's colour).
    const double scale = kRpXPixelsPerMM * zoom / 100.0;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(kColorWhite);
    canvas.FillRect({cell.Left + 5, cell.Top + 5, cell.Left + 5 + static_cast<int>(std::lround(pageWidth_ * scale)),
                     cell.Top + 5 + static_cast<int>(std::lround(pageHeight_ * scale))});
    DrawItems(pages_[static_cast<size_t>(page - 1)], canvas, zoom, cell.Left + 5, cell.Top + 5, true);
    canvas.RestoreDC(-1);
}

// Searches the stored text, not what was drawn, so it covers all pages. Hits come in page and file
// order, with page numbers from 1 and positions in millimetres.
std::vector<TRpXSearchHit> TRpXMLPageDocument::Search(const std::string& text, bool matchCase) const {
    std::vector<TRpXSearchHit> hits;
    if (!loaded_ || text.empty()) return hits;
    const std::string needle = matchCase ? text : Lower(text);
    for (size_t p = 0; p < pages_.size(); ++p)
        for (const Item& it : pages_[p].Items)
            if (it.Type == "text" && (matchCase ? it.Body : Lower(it.Body)).find(needle) != std::string::npos)
                hits.push_back({static_cast<int>(p) + 1, it.Body, it.X, it.Y});
    return hits;
}

// The first match wins, so where items overlap the one drawn earliest, from the highest layer, is
// found. The pointer refers into items_ and holds only until the page is drawn again.
const TRpXPageItem* TRpXMLPageDocument::ItemAt(int x, int y) const {
    for (const auto& it : items_)
        if (x >= it.Left && x < it.Left + it.Width && y >= it.Top && y < it.Top + it.Height) return &it;
    return nullptr;
}

std::string TRpXMLPageDocument::MouseMove(int x, int y) {
    const TRpXPageItem* it = ItemAt(x, y);
    const int index = it ? static_cast<int>(it - items_.data()) : -1;
    // Events are raised only when the item under the mouse changes. Going straight from one item
    // to another sends just the 5 for the new one; 6 is sent when no item is left under the mouse.
    if (index != hover_) {
        hover_ = index;
        if (OnPrevXEvent) {
            if (it) OnPrevXEvent({5, it->Name, it->DataRecord + 1, it->Kind});
            else OnPrevXEvent({6, {}, 0, 0});
        }
    }
    return it ? it->Text : std::string();
}

// Items take precedence over bands, and a band is tried only when no item was hit. With a band's
// Top at 100 and Height 30, y from 71 to 99 hits. The result tells whether something was hit, even
// with no event handler set.
bool TRpXMLPageDocument::Click(int x, int y) {
    if (const TRpXPageItem* it = ItemAt(x, y)) {
        if (OnPrevXEvent) OnPrevXEvent({2, it->Name, it->DataRecord + 1, it->Kind});
        return true;
    }
    // A band area's Y is its bottom edge; the bounds are outside it.
    for (const auto& b : bands_)
        if (x > b.Left && x < b.Left + b.Width && y > b.Top - b.Height && y < b.Top) {
            if (OnPrevXEvent) OnPrevXEvent({7, b.Name, b.DataRecord + 1, b.Kind});
            return true;
        }
    return false;
}

}  // namespace qmx
