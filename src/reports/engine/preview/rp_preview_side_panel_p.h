// The side panel both preview windows carry: the tab pages of thumbnails and
// search results, the search text and its result list, and the splitter
// beside them. The windows size the thumbnails and wire the events.
#pragma once

namespace qmx {

class TComponent;
class TWinControl;
class TPageControl;
class TTabSheet;
class TDrawGrid;
class TGroupBox;
class TLabel;
class TListBox;
class TSplitter;

struct TRpPreviewSidePanel {
    TPageControl* Tabs = nullptr;
    TTabSheet* TabThumbs = nullptr;
    TTabSheet* TabSearchResult = nullptr;
    TDrawGrid* ThumbGrid = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* SearchTextLabel = nullptr;
    TListBox* SearchResultBox = nullptr;
    TSplitter* Splitter1 = nullptr;
};

// Makes the panel on form's left, below a tool bar top pixels high; the
// controls belong to form. The result list starts disabled.
TRpPreviewSidePanel MakePreviewSidePanel(TComponent* owner, TWinControl* form, int top);

}  // namespace qmx
