/*
 * Builds the widgets the preview windows share and returns plain pointers to them, leaving
 * ownership with the component passed in. The side panel comes without event handlers, which the
 * caller adds. A tool-bar button runs the function it is given, while the search dialog's two
 * buttons are wired here and answer through the caller's flag.
 */
#include "reports/engine/preview/rp_preview_side_panel_p.h"

#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

TRpPreviewSidePanel MakePreviewSidePanel(TComponent* owner, TWinControl* form, int top) {
    TRpPreviewSidePanel p;
    p.Tabs = MakeControl<TPageControl>(owner, form, "Tabs", 0, top, 193, 400);
    p.Tabs->SetAlign(alLeft);
    p.TabThumbs = MakeControl<TTabSheet>(owner, form, "TabThumbs", 0, 0, 185, 370);
    p.TabThumbs->SetPageControl(p.Tabs);
    p.TabThumbs->SetCaption("ThumbNails");
    p.TabSearchResult = MakeControl<TTabSheet>(owner, form, "TabSearchResult", 0, 0, 185, 370);
    p.TabSearchResult->SetPageControl(p.Tabs);
    p.TabSearchResult->SetCaption("Search Results");
    p.ThumbGrid = MakeControl<TDrawGrid>(owner, p.TabThumbs, "ThumbGrid", 0, 0, 185, 370);
    p.ThumbGrid->SetAlign(alClient);
    // One column and no fixed cells, so that a row index maps straight to a page: row 0 is page 1.
    p.ThumbGrid->SetColCount(1);
    p.ThumbGrid->SetRowCount(1);
    p.ThumbGrid->SetFixedCols(0);
    p.ThumbGrid->SetFixedRows(0);
    p.ThumbGrid->SetOptions(TGridOptions(p.ThumbGrid->GetOptions()).Include(goRowSelect));
    p.GroupBox1 = MakeControl<TGroupBox>(owner, p.TabSearchResult, "GroupBox1", 0, 0, 185, 370);
    p.GroupBox1->SetAlign(alClient);
    p.GroupBox1->SetCaption("Search Text");
    p.SearchTextLabel = MakeControl<TLabel>(owner, p.GroupBox1, "SearchTextLabel", 8, 18, 170, 13);
    p.SearchResultBox = MakeControl<TListBox>(owner, p.GroupBox1, "SearchResultBox", 8, 36, 170, 320);
    p.SearchResultBox->SetEnabled(false);
    // Starts at 193, the right edge of Tabs, so that it docks to the right of the panel it
    // resizes.
    p.Splitter1 = MakeControl<TSplitter>(owner, form, "Splitter1", 193, top, 3, 400);
    p.Splitter1->SetAlign(alLeft);
    return p;
}

TSpeedButton* MakePreviewToolButton(TComponent* owner, TPanel* bar, const char* name, int& x, const char* hint,
                                    std::function<void()> click, int width) {
    auto* b = MakeControl<TSpeedButton>(owner, bar, name, x, 2, width, 26);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetFlat(true);
    b->OnClick = [click = std::move(click)](TObject&) { click(); };
    // With x at 2 and a width of 34, the next button starts at 36.
    x += width;
    return b;
}

TPreviewSearchControls MakePreviewSearchDialog(TForm& form, const TPreviewSearchTexts& texts, bool& cancelled) {
    form.SetCaption(texts.Caption);
    form.SetBorderStyle(bsDialog);
    form.SetPosition(poScreenCenter);
    form.SetClientWidth(305);
    form.SetClientHeight(118);
    TPreviewSearchControls c;
    c.Prompt = MakeControl<TLabel>(&form, &form, "Label1", 8, 8, 120, 13);
    c.Prompt->SetCaption(texts.Prompt);
    c.Edit = MakeControl<TEdit>(&form, &form, "Edit1", 8, 26, 289, 21);
    c.MatchCase = MakeControl<TCheckBox>(&form, &form, "CheckBox1", 8, 54, 150, 17);
    c.MatchCase->SetCaption(texts.MatchCase);
    c.Search = MakeControl<TSpeedButton>(&form, &form, texts.SearchName, 136, 84, 75, 25);
    c.Search->SetCaption("Search");
    // Both handlers hold references, so form and cancelled must live as long as the buttons can be
    // pressed. Nothing else here writes the flag: a dialog closed in another way leaves it at the
    // value it had on opening.
    c.Search->OnClick = [&form, &cancelled](TObject&) {
        cancelled = false;
        form.Close();
    };
    c.Cancel = MakeControl<TSpeedButton>(&form, &form, texts.CancelName, 222, 84, 75, 25);
    c.Cancel->SetCaption("Cancel");
    c.Cancel->OnClick = [&form, &cancelled](TObject&) {
        cancelled = true;
        form.Close();
    };
    return c;
}

std::string PreviewWindowCaption(const std::string& title) {
    // Only the end is trimmed: "Sales  " gives "Report Preview : Sales". A title that is empty or
    // all blanks finds no character to keep and gets the plain caption.
    const size_t end = title.find_last_not_of(" \t");
    if (end == std::string::npos) return "Report Preview";
    return "Report Preview : " + title.substr(0, end + 1);
}

}  // namespace qmx
