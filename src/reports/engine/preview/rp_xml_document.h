// One XML report document ("Header" with the page size, "Page" elements of
// text, graphic, image and band items in millimetres) and the drawing of its
// pages onto a canvas, the clickable items of the page drawn last, the text
// search and the mouse actions handed to the report's handler.
//
// The document is outside input: it is read without DTD or entities, a page
// size that is missing, not positive or beyond kRpXMaxPageMM leaves it not
// loaded, and the zoom is capped so that a page bitmap stays within the
// platform's bitmap limit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/xml_reader.h"

namespace qmx {

class TBitmap;
class TCanvas;

// Largest page side accepted (millimetres): ten metres.
inline constexpr double kRpXMaxPageMM = 10000.0;
// Pixels per millimetre at 100 %.
inline constexpr double kRpXPixelsPerMM = 96.0 / 25.4;

enum TRpXItemKind { rpxText = 0, rpxImage = 1, rpxBand = 2 };

// A clickable item of the page drawn last (pixels of that page bitmap).
struct TRpXPageItem {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int DataRecord = 0;
    std::string Name;  // "CID"
    std::string Text;  // what the status line shows
    TRpXItemKind Kind = rpxText;
};

// What the viewer tells the report: 0 print, 1 save, 2 click on an item,
// 4 printer set-up, 5 entering an item, 6 outside any item, 7 click on a band area.
struct TRpXEventArgs {
    int Action = 0;
    std::string Name;
    int DataRecord = 0;  // the item's "DBR" + 1
    int Kind = 0;
};
using TRpXEvent = std::function<void(const TRpXEventArgs&)>;

struct TRpXSearchHit {
    int Page = 1;  // 1-based
    std::string Text;
    double X = 0, Y = 0;  // millimetres
};

class TRpXMLPageDocument {
public:
    TRpXMLPageDocument();
    ~TRpXMLPageDocument();

    // Replaces the document; false (and not loaded) when it cannot be read
    // or its page size is missing or out of range. Error() tells why.
    bool LoadFromString(std::string_view xml);
    bool LoadFromFile(const std::string& path);
    bool Loaded() const { return loaded_; }
    const std::string& Error() const { return error_; }

    int PageCount() const;
    double PageWidthMM() const { return pageWidth_; }
    double PageHeightMM() const { return pageHeight_; }
    const std::string& PaperName() const { return paperName_; }
    bool Portrait() const { return portrait_; }
    const std::string& Title() const { return title_; }

    // Percent; a value that is not positive is ignored, one whose page
    // bitmap would pass the platform's limit is lowered to the largest that fits.
    double Zoom() const { return zoom_; }
    void SetZoom(double percent);
    double MaxZoom() const;
    // Pixel size of a page at the current zoom.
    TSize PageSizePixels() const;

    // Added to every item's position (pixels).
    int OffsetX = 0;
    int OffsetY = 0;
    // Text items containing it (both lower-cased) get a red outline.
    std::string SearchText;

    // Draws page (1-based) at the current zoom onto canvas and records its
    // clickable items and band areas; nothing when not loaded or out of range.
    void DrawPage(int page, TCanvas& canvas);
    // A white bitmap of the page size with the page drawn (empty when
    // nothing can be drawn).
    std::unique_ptr<TBitmap> RenderPage(int page);
    // The page shrunk into cell less a 10-pixel margin: images as silver
    // boxes, no band areas, no clickable items.
    void DrawThumbnail(int page, TCanvas& canvas, const TRect& cell);

    const std::vector<TRpXPageItem>& Items() const { return items_; }
    const std::vector<TRpXPageItem>& BandAreas() const { return bands_; }

    // Text items containing text (both lower-cased unless matchCase), in
    // page and document order.
    std::vector<TRpXSearchHit> Search(const std::string& text, bool matchCase) const;

    // The mouse over the page drawn last: the status text of the item under
    // it (empty outside); actions 5 and 6 go to OnPrevXEvent when the item
    // under the mouse changes.
    std::string MouseMove(int x, int y);
    // Action 2 on an item, else 7 on a band area; false when neither.
    bool Click(int x, int y);
    TRpXEvent OnPrevXEvent;

private:
    struct Item;
    struct Page;
    void DrawItems(const Page& page, TCanvas& canvas, double zoom, int originX, int originY, bool thumbnail);
    const TRpXPageItem* ItemAt(int x, int y) const;

    bool loaded_ = false;
    std::string error_;
    double pageWidth_ = 0, pageHeight_ = 0;
    std::string paperName_ = "Unknown";
    bool portrait_ = true;
    std::string title_;
    std::vector<Page> pages_;
    double zoom_ = 100;
    std::vector<TRpXPageItem> items_;
    std::vector<TRpXPageItem> bands_;
    int hover_ = -2;  // index in items_, -1 none, -2 not yet known
};

// The colour of a "Color" text: its last six characters as RRGGBB; white
// when shorter or not hexadecimal.
TColor RpXColor(std::string_view text);
// Hexadecimal digit pairs of a picture; other characters are skipped.
std::string RpXHexBytes(std::string_view text);

}  // namespace qmx
