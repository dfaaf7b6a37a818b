// What both preview windows are built from: the side panel (the tab pages of
// thumbnails and search results, the search text and its result list, and
// the splitter beside them; the windows size the thumbnails and wire the
// events), a flat tool-bar button, and the layout of the search dialog.
#pragma once

#include <functional>
#include <string>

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
class TPanel;
class TSpeedButton;
class TForm;
class TEdit;
class TCheckBox;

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

// A flat button with its hint at x on the tool bar; x moves past it.
TSpeedButton* MakePreviewToolButton(TComponent* owner, TPanel* bar, const char* name, int& x, const char* hint,
                                    std::function<void()> click, int width = 34);

// The search dialog's texts and the names of its two buttons.
struct TPreviewSearchTexts {
    const char* Caption;
    const char* Prompt;
    const char* MatchCase;
    const char* SearchName;
    const char* CancelName;
};
struct TPreviewSearchControls {
    TLabel* Prompt = nullptr;
    TEdit* Edit = nullptr;
    TCheckBox* MatchCase = nullptr;
    TSpeedButton* Search = nullptr;
    TSpeedButton* Cancel = nullptr;
};
// Lays the search dialog out on form; its buttons set cancelled and close it.
TPreviewSearchControls MakePreviewSearchDialog(TForm& form, const TPreviewSearchTexts& texts, bool& cancelled);

// A preview window's caption: "Report Preview", then " : " and the report's
// title when it has one (no dangling separator, no trailing blank).
std::string PreviewWindowCaption(const std::string& title);

}  // namespace qmx
