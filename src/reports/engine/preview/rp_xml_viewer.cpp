/*
 * Builds the preview window for XML report documents and wires its buttons, thumbnails, search
 * list, mouse and keys to a document and the model made over it. Handlers that page, zoom or
 * search change the model first and then call ShowPage, which renders the model's current page
 * into Image1 and refreshes the status panels. The document and the model are set together in
 * AttachDocument; before that, the handlers that need them return at once. Printing, saving and
 * printer set-up only pass an action number to the document's event handler.
 */
#include "reports/engine/preview/rp_xml_viewer.h"

#include <algorithm>
#include <functional>

#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/imglist.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/streams.h"
#include "reports/engine/preview/rp_preview_glyphs_p.h"
#include "reports/engine/preview/rp_preview_side_panel_p.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TRpXSearchDlg, TForm)
QMX_END_CLASS()
// clang-format on

TRpXSearchDlg::TRpXSearchDlg(TComponent* owner) : TForm(owner) {
    SetName("RpXSearchDlg");
    auto c = MakePreviewSearchDialog(
        *this, {"BRX Text Search", "Search for :", "Match Case", "SearchButton", "CancelButton"}, SearchCancelled);
    Label1 = c.Prompt;
    Edit1 = c.Edit;
    CheckBox1 = c.MatchCase;
    SearchButton = c.Search;
    CancelButton = c.Cancel;
    DoCreate();
}

TRpXSearchDlg::~TRpXSearchDlg() = default;

// clang-format off
QMX_BEGIN_CLASS(TRpXStandardViewer, TForm)
QMX_END_CLASS()
// clang-format on

TRpXStandardViewer::TRpXStandardViewer(TComponent* owner, IDialogService* dialogs) : TForm(owner), dialogs_(dialogs) {
    SetName("BRXViewer");
    SetCaption(PreviewWindowCaption({}));
    SetWidth(780);
    SetHeight(580);
    SetPosition(poScreenCenter);
    // The form sees keys before the focused control, so the model's keys also work while the grid
    // or the result list has the focus.
    KeyPreview = true;

    ToolBar = MakeControl<TPanel>(this, this, "ToolBar1", 0, 0, 780, 30);
    ToolBar->SetAlign(alTop);
    ToolBar->SetCaption(std::string());
    int x = 2;
    // Measured at click time through this, because ScrollBox1 is created only further down in the
    // constructor.
    auto box = [this] { return TSize{ScrollBox1->ClientWidth(), ScrollBox1->ClientHeight()}; };
    ZoomFit = MakePreviewToolButton(this, ToolBar, "ZoomFit", x, "Zoom to fit", [this, box] {
        if (!model_) return;
        model_->ZoomFit(box().cx, box().cy);
        ShowPage();
    });
    ZoomToWidth = MakePreviewToolButton(this, ToolBar, "ZoomToWidth", x, "Zoom to width", [this, box] {
        if (!model_) return;
        model_->ZoomToWidth(box().cx, box().cy);
        ShowPage();
    });
    Zoom100 = MakePreviewToolButton(this, ToolBar, "Zoom100", x, "100% Size", [this] {
        if (!model_) return;
        model_->Zoom100();
        ShowPage();
    });
    x += 8;
    // Makes a click handler from a model method. The inner lambda holds step by value, since it
    // outlives both this call and the local paging object.
    auto paging = [this](void (TRpXViewerModel::*step)()) {
        return [this, step] {
            if (!model_) return;
            (model_.get()->*step)();
            ShowPage();
        };
    };
    FirstPage = MakePreviewToolButton(this, ToolBar, "FirstPage", x, "First page", paging(&TRpXViewerModel::FirstPage));
    PreviousPage = MakePreviewToolButton(this, ToolBar, "PreviousPage", x, "Previous page",
                                         paging(&TRpXViewerModel::PreviousPage));
    nextpage = MakePreviewToolButton(this, ToolBar, "nextpage", x, "Next page", paging(&TRpXViewerModel::NextPage));
    LastPage = MakePreviewToolButton(this, ToolBar, "LastPage", x, "Last page", paging(&TRpXViewerModel::LastPage));
    x += 8;
    GotoPageButton = MakePreviewToolButton(this, ToolBar, "GotoPageButton", x, "Select a Page", [this] {
        if (!model_ || !dialogs_) return;
        if (auto entry = dialogs_->InputQuery("Select Page", "Go to page >>", "")) {
            model_->GotoPage(*entry);
            ShowPage();
        }
    });
    FindButton = MakePreviewToolButton(this, ToolBar, "FindButton", x, "Search for Text", [this] { FindClick(); });
    x += 8;
    PrintSetup = MakePreviewToolButton(this, ToolBar, "PrintSetup", x, "Printer setup", [this] { Fire(4); });
    Print = MakePreviewToolButton(this, ToolBar, "Print", x, "Print", [this] { Fire(0); });
    SaveReport = MakePreviewToolButton(this, ToolBar, "SaveReport", x, "Save report", [this] { Fire(1); });
    LoadReport = MakePreviewToolButton(this, ToolBar, "LoadReport", x, "Load report", [this] {
        if (!dialogs_) return;
        TFileDialogOptions options;
        options.Filter = "XML and BRX files|*.xml;*.brx";
        const auto r = dialogs_->OpenFile(options);
        if (!r.Ok) return;
        // The order matters here. The event handler is taken over from the current document so
        // that the report keeps receiving actions, and loaded_ is replaced last: the assignment
        // destroys the previously loaded document, which doc_ and model_ may refer to until
        // AttachDocument has moved them to the new one.
        auto doc = std::make_unique<TRpXMLPageDocument>();
        doc->LoadFromFile(r.FileName);
        if (doc_) doc->OnPrevXEvent = doc_->OnPrevXEvent;
        AttachDocument(*doc);
        loaded_ = std::move(doc);
    });
    copybutton =
        MakePreviewToolButton(this, ToolBar, "copybutton", x, "Copy page to clipboard", [this] { CopyPage(); });
    x += 8;
    // Nothing here generates pages: cancel stays hidden.
    cancelbutton = MakePreviewToolButton(this, ToolBar, "cancelbutton", x, "Cancel the report", [] {});
    cancelbutton->SetVisible(false);
    x -= cancelbutton->GetWidth();  // takes no room
    ExitButton = MakePreviewToolButton(
        this, ToolBar, "ExitButton", x, "Close Preview", [this] { Close(); }, 67);
    ExitButton->SetCaption("&Close");
    Images = new TImageList(this);
    Images->SetName("Images");
    AddPreviewGlyphs(*Images);
    // In the order of the image indexes.
    TSpeedButton* const byIndex[] = {ZoomFit,    Zoom100,    ZoomToWidth,    FirstPage,    PreviousPage,
                                     nextpage,   LastPage,   PrintSetup,     Print,        LoadReport,
                                     SaveReport, FindButton, GotoPageButton, cancelbutton, copybutton};
    // The image order differs from the tool bar order: index 1 belongs to Zoom100, the third
    // button on the bar. A button without an image stays without a glyph, and ExitButton is not in
    // the array because it shows a caption.
    for (int i = 0; i < 15; ++i) {
        TBitmap glyph;
        if (Images->GetBitmap(i, glyph)) byIndex[i]->SetGlyph(&glyph);
    }

    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    // The panels are addressed by fixed index: UpdateStatus writes zoom, page and title to 0, 1
    // and 2, and the mouse handler below writes to 3, so all four must exist.
    for (int w : {90, 110, 200, 200}) StatusBar->Panels().Add()->SetWidth(w);

    {
        const TRpPreviewSidePanel side = MakePreviewSidePanel(this, this, 30);
        Tabs = side.Tabs;
        TabThumbs = side.TabThumbs;
        TabSearchResult = side.TabSearchResult;
        ThumbGrid = side.ThumbGrid;
        SearchTextLabel = side.SearchTextLabel;
        SearchResultBox = side.SearchResultBox;
    }
    ThumbGrid->SetDefaultColWidth(160);
    ThumbGrid->SetDefaultRowHeight(220);
    ThumbGrid->OnDrawCell = [this](TObject&, int, int row, const TRect& r, TGridDrawState) {
        if (doc_) doc_->DrawThumbnail(row + 1, ThumbGrid->Canvas(), r);
    };
    // Grid rows count from 0 and pages from 1, so row 4 asks for page "5", as text because
    // GotoPage takes the typed form. Selecting the page already shown does not render it again.
    ThumbGrid->OnSelectCell = [this](TObject&, int, int row, bool&) {
        if (!model_ || model_->CurrentPage() == row + 1) return;
        model_->GotoPage(std::to_string(row + 1));
        ShowPage();
    };
    SearchResultBox->OnClick = [this](TObject&) {
        int x = 0, y = 0;
        if (!model_ || !model_->ShowHit(SearchResultBox->GetItemIndex(), x, y)) return;
        // The page is shown before scrolling because Image1 sizes itself to its picture, and the
        // hit's position belongs to the new page.
        ShowPage();
        ScrollBox1->ScrollTo(x, y);
    };

    ScrollBox1 = MakeControl<TScrollBox>(this, this, "ScrollBox1", 0, 30, 780, 500);
    ScrollBox1->SetAlign(alClient);
    Image1 = MakeControl<TImage>(this, ScrollBox1, "Image1", 0, 0, 10, 10);
    Image1->SetAutoSize(true);
    // Image1 shows the page bitmap from its top left corner at its own size, so mouse coordinates
    // serve unchanged as the page pixels in which the document keeps its items.
    Image1->OnMouseMove = [this](TObject&, TShiftState, int mx, int my) {
        if (doc_) StatusBar->Panels()[3]->SetText(doc_->MouseMove(mx, my));
    };
    Image1->OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int mx, int my) {
        if (doc_) doc_->Click(mx, my);
    };
    OnKeyDown = [this](TObject&, uint16_t& key, TShiftState shift) { KeyDown(key, shift); };
    OnResize = [this](TObject&) { Resized(); };
}

// model_ is declared after loaded_ and so is destroyed first, before a loaded document it may
// refer to.
TRpXStandardViewer::~TRpXStandardViewer() = default;

// Keeps only a pointer to document and builds a new model, so the page and zoom of the former one
// are dropped. A document without pages still leaves the grid one row.
void TRpXStandardViewer::AttachDocument(TRpXMLPageDocument& document) {
    doc_ = &document;
    model_ = std::make_unique<TRpXViewerModel>(document);
    SetCaption(PreviewWindowCaption(document.Title()));
    model_->Zoom100();
    ThumbGrid->SetRowCount(std::max(1, document.PageCount()));
    ShowPage();
}

void TRpXStandardViewer::Find(const std::string& text, bool matchCase) {
    if (!model_) return;
    // Set before the page is rendered below, because the document draws the outlines of matching
    // text from it.
    doc_->SearchText = text;
    SearchTextLabel->SetCaption(text);
    model_->Find(text, matchCase);
    SearchResultBox->Clear();
    for (const auto& line : model_->SearchList()) SearchResultBox->Items().Add(line);
    SearchResultBox->SetEnabled(model_->SearchListEnabled());
    if (model_->SearchListEnabled()) SearchResultBox->SetItemIndex(0);
    Tabs->SetActivePage(TabSearchResult);
    int x = 0, y = 0;
    // The result is not checked: the page must be redrawn even without a hit, so that outlines of
    // the former search text disappear.
    model_->ShowHit(0, x, y);
    ShowPage();
    if (model_->SearchListEnabled()) ScrollBox1->ScrollTo(x, y);
}

// AskSearchText, when set, takes the place of the modal dialog, and its result decides alone
// whether to search. With the dialog, text and case are read after it closes but before dlg is
// destroyed, and are ignored if the search was cancelled.
void TRpXStandardViewer::FindClick() {
    if (!model_) return;
    std::string text;
    bool matchCase = false;
    bool search;
    if (AskSearchText) {
        search = AskSearchText(text, matchCase);
    } else {
        auto dlg = std::make_unique<TRpXSearchDlg>(this);
        dlg->ShowModal();
        search = !dlg->SearchCancelled;
        text = dlg->Edit1->GetText();
        matchCase = dlg->CheckBox1->GetChecked();
    }
    if (search) Find(text, matchCase);
}

// Clipboard is checked on each call, so setting it later still takes precedence over a desktop
// clipboard already made.
IClipboard& TRpXStandardViewer::ClipboardToUse() {
    if (Clipboard) return *Clipboard;
    if (!ownClipboard_) ownClipboard_ = CreateSystemClipboard();
    return *ownClipboard_;
}

// Renders the page afresh instead of reading Image1, so the copy has the pixel size of the current
// zoom and includes any search outlines.
void TRpXStandardViewer::CopyPage() {
    if (!model_) return;
    const std::unique_ptr<TBitmap> bmp = doc_->RenderPage(model_->CurrentPage());
    if (!bmp) return;
    TMemoryStream png;
    bmp->SavePngToStream(png);
    ClipboardToUse().SetPicture(std::vector<uint8_t>(png.Memory(), png.Memory() + png.GetSize()));
}

// Rendering also records the clickable items, which keeps the mouse handlers in step with the
// visible page. When nothing can be rendered the former picture is removed, and the status is
// updated in both cases.
void TRpXStandardViewer::ShowPage() {
    if (!doc_) return;
    if (auto bmp = doc_->RenderPage(model_->CurrentPage())) {
        Image1->Picture().SetGraphic(bmp.get());
    } else {
        Image1->Picture().SetGraphic(nullptr);
    }
    UpdateStatus();
}

void TRpXStandardViewer::UpdateStatus() {
    if (!model_) return;
    StatusBar->Panels()[0]->SetText(model_->ZoomStatus());
    StatusBar->Panels()[1]->SetText(model_->PageStatus());
    StatusBar->Panels()[2]->SetText(doc_->Title());
}

void TRpXStandardViewer::KeyDown(uint16_t& key, TShiftState shift) {
    if (!model_) return;
    bool close = false;
    // Ctrl counts only when it is the sole shift state: Ctrl+Shift passes false. A key the model
    // does not take keeps its value and goes on to the focused control.
    if (!model_->KeyDown(key, shift == TShiftState{ssCtrl}, close)) return;
    // Zero marks the key as used, so the focused control does not act on it as well.
    key = 0;
    if (close) Close();
    else ShowPage();
}

// The model always learns the new size, but only the fit and width modes depend on it, so other
// modes skip the rendering. The checks cover resizing before a document is attached.
void TRpXStandardViewer::Resized() {
    if (!model_ || !ScrollBox1) return;
    const TRpXZoomMode before = model_->ZoomMode();
    model_->Resized(ScrollBox1->ClientWidth(), ScrollBox1->ClientHeight());
    if (before == TRpXZoomMode::Fit || before == TRpXZoomMode::Width) ShowPage();
}

// Sends an action that concerns no item, hence the empty name and zero record. Without a document
// or a handler the button has no effect.
void TRpXStandardViewer::Fire(int action) {
    if (doc_ && doc_->OnPrevXEvent) doc_->OnPrevXEvent({action, {}, 0, 0});
}

TRpXMLStandardPreviewInterface::TRpXMLStandardPreviewInterface(TComponent* viewerOwner, IDialogService* dialogs)
    : TRpXMLPreviewInterface(nullptr), viewer_(new TRpXStandardViewer(viewerOwner, dialogs)) {
    // Only a viewer without an owner is held here; holding an owned one too would delete it twice.
    // With an owner, viewer_ is valid only as long as that owner keeps the window.
    if (!viewerOwner) ownViewer_.reset(viewer_);
}

TRpXMLStandardPreviewInterface::~TRpXMLStandardPreviewInterface() = default;

// Also works before a document is attached: UpdateStatus then leaves the panels alone.
void TRpXMLStandardPreviewInterface::Show() {
    viewer_->Show();
    viewer_->UpdateStatus();
}

void TRpXMLStandardPreviewInterface::ShowModal() { viewer_->ShowModal(); }

TControl* TRpXMLStandardPreviewInterface::PageImage() { return viewer_->Image1; }

void TRpXMLStandardPreviewInterface::AttachDocument(TRpXMLPageDocument& document) { viewer_->AttachDocument(document); }

}  // namespace qmx
