#include "reports/engine/preview/rp_xml_viewer.h"

#include <algorithm>
#include <functional>

#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

QMX_BEGIN_CLASS(TRpXStandardViewer, TForm)
QMX_END_CLASS()

namespace {

TSpeedButton* Button(TRpXStandardViewer* form, TPanel* bar, const char* name, int& x, const char* hint,
                     std::function<void()> click, int width = 34) {
    auto* b = MakeControl<TSpeedButton>(form, bar, name, x, 2, width, 26);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetFlat(true);
    b->OnClick = [click = std::move(click)](TObject&) { click(); };
    x += width;
    return b;
}

}  // namespace

TRpXStandardViewer::TRpXStandardViewer(TComponent* owner, IDialogService* dialogs)
    : TForm(owner), dialogs_(dialogs) {
    SetName("BRXViewer");
    SetCaption("Report Preview : ");
    SetWidth(780);
    SetHeight(580);
    SetPosition(poScreenCenter);
    KeyPreview = true;

    ToolBar = MakeControl<TPanel>(this, this, "ToolBar1", 0, 0, 780, 30);
    ToolBar->SetAlign(alTop);
    ToolBar->SetCaption(std::string());
    int x = 2;
    auto box = [this] { return TSize{ScrollBox1->ClientWidth(), ScrollBox1->ClientHeight()}; };
    ZoomFit = Button(this, ToolBar, "ZoomFit", x, "Zoom to fit", [this, box] {
        if (!model_) return;
        model_->ZoomFit(box().cx, box().cy);
        ShowPage();
    });
    ZoomToWidth = Button(this, ToolBar, "ZoomToWidth", x, "Zoom to width", [this, box] {
        if (!model_) return;
        model_->ZoomToWidth(box().cx, box().cy);
        ShowPage();
    });
    Zoom100 = Button(this, ToolBar, "Zoom100", x, "100% Size", [this] {
        if (!model_) return;
        model_->Zoom100();
        ShowPage();
    });
    x += 8;
    auto paging = [this](void (TRpXViewerModel::*step)()) {
        return [this, step] {
            if (!model_) return;
            (model_.get()->*step)();
            ShowPage();
        };
    };
    FirstPage = Button(this, ToolBar, "FirstPage", x, "First page", paging(&TRpXViewerModel::FirstPage));
    PreviousPage = Button(this, ToolBar, "PreviousPage", x, "Previous page", paging(&TRpXViewerModel::PreviousPage));
    nextpage = Button(this, ToolBar, "nextpage", x, "Next page", paging(&TRpXViewerModel::NextPage));
    LastPage = Button(this, ToolBar, "LastPage", x, "Last page", paging(&TRpXViewerModel::LastPage));
    x += 8;
    GotoPageButton = Button(this, ToolBar, "GotoPageButton", x, "Select a Page", [this] {
        if (!model_ || !dialogs_) return;
        if (auto entry = dialogs_->InputQuery("Select Page", "Go to page >>", "")) {
            model_->GotoPage(*entry);
            ShowPage();
        }
    });
    FindButton = Button(this, ToolBar, "FindButton", x, "Search for Text", [this] {
        if (!model_ || !dialogs_) return;
        if (auto text = dialogs_->InputQuery("BRX Text Search", "Search for :", "")) {
            Find(*text, false);
        }
    });
    x += 8;
    PrintSetup = Button(this, ToolBar, "PrintSetup", x, "Printer setup", [this] { Fire(4); });
    Print = Button(this, ToolBar, "Print", x, "Print", [this] { Fire(0); });
    SaveReport = Button(this, ToolBar, "SaveReport", x, "Save report", [this] { Fire(1); });
    LoadReport = Button(this, ToolBar, "LoadReport", x, "Load report", [this] {
        if (!dialogs_) return;
        TFileDialogOptions options;
        options.Filter = "XML and BRX files|*.xml;*.brx";
        const auto r = dialogs_->OpenFile(options);
        if (!r.Ok) return;
        auto doc = std::make_unique<TRpXMLPageDocument>();
        doc->LoadFromFile(r.FileName);
        if (doc_) doc->OnPrevXEvent = doc_->OnPrevXEvent;
        AttachDocument(*doc);
        loaded_ = std::move(doc);
    });
    x += 8;
    ExitButton = Button(this, ToolBar, "ExitButton", x, "Close Preview", [this] { Close(); }, 67);
    ExitButton->SetCaption("&Close");

    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    for (int w : {90, 110, 200, 200}) StatusBar->Panels().Add()->SetWidth(w);

    Tabs = MakeControl<TPageControl>(this, this, "Tabs", 0, 30, 193, 400);
    Tabs->SetAlign(alLeft);
    TabThumbs = MakeControl<TTabSheet>(this, this, "TabThumbs", 0, 0, 185, 370);
    TabThumbs->SetPageControl(Tabs);
    TabThumbs->SetCaption("ThumbNails");
    TabSearchResult = MakeControl<TTabSheet>(this, this, "TabSearchResult", 0, 0, 185, 370);
    TabSearchResult->SetPageControl(Tabs);
    TabSearchResult->SetCaption("Search Results");
    ThumbGrid = MakeControl<TDrawGrid>(this, TabThumbs, "ThumbGrid", 0, 0, 185, 370);
    ThumbGrid->SetAlign(alClient);
    ThumbGrid->SetColCount(1);
    ThumbGrid->SetRowCount(1);
    ThumbGrid->SetFixedCols(0);
    ThumbGrid->SetFixedRows(0);
    ThumbGrid->SetDefaultColWidth(160);
    ThumbGrid->SetDefaultRowHeight(220);
    ThumbGrid->SetOptions(TGridOptions(ThumbGrid->GetOptions()).Include(goRowSelect));
    ThumbGrid->OnDrawCell = [this](TObject&, int, int row, const TRect& r, TGridDrawState) {
        if (doc_) doc_->DrawThumbnail(row + 1, ThumbGrid->Canvas(), r);
    };
    ThumbGrid->OnSelectCell = [this](TObject&, int, int row, bool&) {
        if (!model_ || model_->CurrentPage() == row + 1) return;
        model_->GotoPage(std::to_string(row + 1));
        ShowPage();
    };
    auto* group = MakeControl<TGroupBox>(this, TabSearchResult, "GroupBox1", 0, 0, 185, 370);
    group->SetAlign(alClient);
    group->SetCaption("Search Text");
    SearchTextLabel = MakeControl<TLabel>(this, group, "SearchTextLabel", 8, 18, 170, 13);
    SearchResultBox = MakeControl<TListBox>(this, group, "SearchResultBox", 8, 36, 170, 320);
    SearchResultBox->SetEnabled(false);
    SearchResultBox->OnClick = [this](TObject&) {
        int x = 0, y = 0;
        if (!model_ || !model_->ShowHit(SearchResultBox->GetItemIndex(), x, y)) return;
        ShowPage();
        ScrollBox1->ScrollTo(x, y);
    };
    MakeControl<TSplitter>(this, this, "Splitter1", 193, 30, 3, 400)->SetAlign(alLeft);

    ScrollBox1 = MakeControl<TScrollBox>(this, this, "ScrollBox1", 0, 30, 780, 500);
    ScrollBox1->SetAlign(alClient);
    Image1 = MakeControl<TImage>(this, ScrollBox1, "Image1", 0, 0, 10, 10);
    Image1->SetAutoSize(true);
    Image1->OnMouseMove = [this](TObject&, TShiftState, int mx, int my) {
        if (doc_) StatusBar->Panels()[3]->SetText(doc_->MouseMove(mx, my));
    };
    Image1->OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int mx, int my) {
        if (doc_) doc_->Click(mx, my);
    };
    OnKeyDown = [this](TObject&, uint16_t& key, TShiftState shift) { KeyDown(key, shift); };
    OnResize = [this](TObject&) { Resized(); };
}

TRpXStandardViewer::~TRpXStandardViewer() = default;

void TRpXStandardViewer::AttachDocument(TRpXMLPageDocument& document) {
    doc_ = &document;
    model_ = std::make_unique<TRpXViewerModel>(document);
    SetCaption("Report Preview : " + document.Title());
    model_->Zoom100();
    ThumbGrid->SetRowCount(std::max(1, document.PageCount()));
    ShowPage();
}

void TRpXStandardViewer::Find(const std::string& text, bool matchCase) {
    if (!model_) return;
    doc_->SearchText = text;
    SearchTextLabel->SetCaption(text);
    model_->Find(text, matchCase);
    SearchResultBox->Clear();
    for (const auto& line : model_->SearchList()) SearchResultBox->Items().Add(line);
    SearchResultBox->SetEnabled(model_->SearchListEnabled());
    if (model_->SearchListEnabled()) SearchResultBox->SetItemIndex(0);
    Tabs->SetActivePage(TabSearchResult);
    int x = 0, y = 0;
    model_->ShowHit(0, x, y);
    ShowPage();
    if (model_->SearchListEnabled()) ScrollBox1->ScrollTo(x, y);
}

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
    if (!model_->KeyDown(key, shift == TShiftState{ssCtrl}, close)) return;
    key = 0;
    if (close) Close();
    else ShowPage();
}

void TRpXStandardViewer::Resized() {
    if (!model_ || !ScrollBox1) return;
    const TRpXZoomMode before = model_->ZoomMode();
    model_->Resized(ScrollBox1->ClientWidth(), ScrollBox1->ClientHeight());
    if (before == TRpXZoomMode::Fit || before == TRpXZoomMode::Width) ShowPage();
}

void TRpXStandardViewer::Fire(int action) {
    if (doc_ && doc_->OnPrevXEvent) doc_->OnPrevXEvent({action, {}, 0, 0});
}

TRpXMLStandardPreviewInterface::TRpXMLStandardPreviewInterface(TComponent* viewerOwner, IDialogService* dialogs)
    : TRpXMLPreviewInterface(nullptr), viewer_(new TRpXStandardViewer(viewerOwner, dialogs)) {
    if (!viewerOwner) ownViewer_.reset(viewer_);
}

TRpXMLStandardPreviewInterface::~TRpXMLStandardPreviewInterface() = default;

void TRpXMLStandardPreviewInterface::Show() {
    viewer_->Show();
    viewer_->UpdateStatus();
}

void TRpXMLStandardPreviewInterface::ShowModal() { viewer_->ShowModal(); }

TControl* TRpXMLStandardPreviewInterface::PageImage() { return viewer_->Image1; }

void TRpXMLStandardPreviewInterface::AttachDocument(TRpXMLPageDocument& document) { viewer_->AttachDocument(document); }

}  // namespace qmx
