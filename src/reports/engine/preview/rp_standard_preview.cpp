/*
 * Runs the standard preview window over one page printer. The constructor builds the controls,
 * binds the printer and its report, if there is one, and applies the report's view settings.
 * Paging commands then meet in ShowPage, which moves page view, status line and thumbnail row
 * together, while a running generation reports through PageAvailable and ProgressUpdate. Printer
 * and report are not owned: weak tokens tell whether they still exist, so handlers look them up
 * anew. Two flags, SettingThumbRow and PagingByKey, keep the grid's selection event from setting
 * the page again.
 */
#include "platform/rtl/value_scope.h"
#include "reports/engine/preview/rp_standard_preview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile_svg.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/sysutils.h"
#include "platform/graphics/imglist.h"
#include "reports/engine/preview/rp_preview_glyphs_p.h"
#include "reports/engine/preview/rp_preview_side_panel_p.h"
#include "reports/engine/rp_errors.h"
#include "reports/engine/rp_page.h"
#include "reports/engine/rp_pagesearch.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"

namespace qmx {

namespace {

// Runs fn; what it raises is swallowed (status line, paging, keys: a failure
// there must not end the preview).
template <class F>
void Quietly(F&& fn) {
    // Whatever fn did before it raised stays done; there is no undo.
    try {
        fn();
    } catch (...) {}
}

std::string Upper(std::string s) {
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Cuts a leading dot and keeps at most 3 characters (".HTML" gives "HTM").
std::string CutExtension(std::string e) {
    // Only text with a leading dot is shortened; "HTML" without one comes back whole.
    if (!e.empty() && e[0] == '.') e = e.substr(1, 3);
    return e;
}

// Indexed by the report's PreviewDefaultSaveType; SaveClick uses entry 0 for a value outside 0..7.
const char* const kSaveTypes[] = {".BRP", ".PDF", ".XLS", ".HTML", ".RTF", ".CSV", ".TXT", ".XML"};

}  // namespace

// ---- TSearchDlg ------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TSearchDlg, TForm)
QMX_END_CLASS()
// clang-format on

TSearchDlg::TSearchDlg(TComponent* owner) : TForm(owner) {
    SetName("SearchDlg");
    // SearchCancelled goes in by reference and is written when a button is pressed. Mind the
    // names: SpeedButton2 searches and SpeedButton1 cancels.
    auto c = MakePreviewSearchDialog(
        *this, {"Search for Text", "Search Text", "Match case", "SpeedButton2", "SpeedButton1"}, SearchCancelled);
    Edit1 = c.Edit;
    CheckBox1 = c.MatchCase;
    SpeedButton2 = c.Search;
    SpeedButton1 = c.Cancel;
    // Called last, so that whatever runs on creation finds the controls in place.
    DoCreate();
}

TSearchDlg::~TSearchDlg() = default;

// ---- TRpStandardPreview ----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpStandardPreview, TForm)
QMX_END_CLASS()
// clang-format on

TRpStandardPreview::TRpStandardPreview(TComponent* owner, TRpPrinter& printer) : TForm(owner) {
    SetName("RpStandardPreview");
    SetClientWidth(753);
    SetClientHeight(499);
    // The form sees keys before the focused control does, so paging works wherever the focus is.
    KeyPreview = true;

    // ---- the form as designed ----
    ToolBar1 = MakeControl<TPanel>(this, this, "ToolBar1", 0, 0, 753, 30);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetCaption(std::string());
    // Each button moves x on by its own width; the extra 8 added now and then leave a gap between
    // groups.
    int x = 2;
    ZoomFit = MakePreviewToolButton(this, ToolBar1, "ZoomFit", x, "Zoom to fit", [this] { FitClick(); });
    ZoomToWidth = MakePreviewToolButton(this, ToolBar1, "ZoomToWidth", x, "Zoom to width", [this] { WidthClick(); });
    Zoom100 = MakePreviewToolButton(this, ToolBar1, "Zoom100", x, "100% Size", [this] { Zoom100Click(); });
    // A shared group makes the three act as radio buttons: pressing one releases the others.
    for (TSpeedButton* b : {ZoomFit, ZoomToWidth, Zoom100}) b->SetGroupIndex(1);
    x += 8;
    FirstPage = MakePreviewToolButton(this, ToolBar1, "FirstPage", x, "First page", [this] { FirstClick(); });
    PreviousPage =
        MakePreviewToolButton(this, ToolBar1, "PreviousPage", x, "Previous page", [this] { PreviousClick(); });
    nextPage = MakePreviewToolButton(this, ToolBar1, "nextPage", x, "Next page", [this] { NextClick(); });
    LastPage = MakePreviewToolButton(this, ToolBar1, "LastPage", x, "Last page", [this] { LastClick(); });
    x += 8;
    GotoPageButton =
        MakePreviewToolButton(this, ToolBar1, "GotoPageButton", x, "Select a Page", [this] { GotoPageClick(); });
    FindButton = MakePreviewToolButton(this, ToolBar1, "FindButton", x, "Search for Text", [this] { FindClick(); });
    x += 8;
    copybutton =
        MakePreviewToolButton(this, ToolBar1, "copybutton", x, "Copy page to clipboard", [this] { CopyClick(); });
    PrintSetup = MakePreviewToolButton(this, ToolBar1, "PrintSetup", x, "Printer setup", [this] { PrintSetupClick(); });
    Print = MakePreviewToolButton(this, ToolBar1, "Print", x, "Print", [this] { PrintClick(); });
    LoadReport = MakePreviewToolButton(this, ToolBar1, "LoadReport", x, "Load report", [this] { LoadClick(); });
    SaveReport = MakePreviewToolButton(this, ToolBar1, "SaveReport", x, "Save report", [this] { SaveClick(); });
    x += 8;
    CancelButton =
        MakePreviewToolButton(this, ToolBar1, "CancelButton", x, "Cancel the report", [this] { CancelClick(); });
    x += 8;
    ExitButton = MakePreviewToolButton(
        this, ToolBar1, "ExitButton", x, "Close Preview", [this] { ExitClick(); }, 67);
    ExitButton->SetCaption("&Close");
    Images = new TImageList(this);
    Images->SetName("Images");
    AddPreviewGlyphs(*Images);
    // In the order of the image indexes.
    TSpeedButton* const byIndex[] = {ZoomFit,    Zoom100,    ZoomToWidth,    FirstPage,    PreviousPage,
                                     nextPage,   LastPage,   PrintSetup,     Print,        LoadReport,
                                     SaveReport, FindButton, GotoPageButton, CancelButton, copybutton};
    // The picture order differs from the bar's: index 1 is Zoom100, the third button on the bar.
    // ExitButton has no picture and shows a caption instead.
    for (int i = 0; i < 15; ++i) {
        TBitmap glyph;
        if (Images->GetBitmap(i, glyph)) byIndex[i]->SetGlyph(&glyph);
    }

    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    // The panels are addressed by index later: ProgressUpdate writes 0, UpdateStatus writes 1 and
    // 2.
    for (const auto& [w, text] : {std::pair{40, "0%"}, std::pair{120, "Page"}, std::pair{50, ""}}) {
        TStatusPanel* panel = StatusBar->Panels().Add();
        panel->SetWidth(w);
        panel->SetText(text);
    }
    StatusBar->Panels()[0]->SetAlignment(taRightJustify);

    TSplitter* splitter = nullptr;
    {
        const TRpPreviewSidePanel side = MakePreviewSidePanel(this, this, 30);
        splitter = side.Splitter1;
        Tabs = side.Tabs;
        TabThumbs = side.TabThumbs;
        TabSearchResult = side.TabSearchResult;
        ThumbGrid = side.ThumbGrid;
        GroupBox1 = side.GroupBox1;
        SearchTextLabel = side.SearchTextLabel;
        SearchResultBox = side.SearchResultBox;
    }
    ThumbGrid->SetDefaultColWidth(90);
    ThumbGrid->SetDefaultRowHeight(90);
    ThumbGrid->OnDrawCell = [this](TObject&, int, int row, const TRect& r, TGridDrawState) { DrawThumb(row, r); };
    ThumbGrid->OnSelectCell = [this](TObject&, int, int row, bool&) { SelectThumb(row); };
    ThumbGrid->OnResize = [this](TObject&) { ResizeThumbs(); };
    SearchResultBox->OnClick = [this](TObject&) { SearchResultClick(); };

    // 196 is the side panel's 193 plus the splitter's 3; 30 is the height of the tool bar.
    RpPreview = MakeControl<TRpPreview>(this, this, "RpPreview", 196, 30, 557, 400);
    RpPreview->SetAlign(alClient);
    RpPreview->SetHorzIncrement(52);
    RpPreview->SetVertIncrement(43);
    RpPreview->SetTracking(true);
    RpPreview->SetZoom(70);
    RpPreview->OnPageAvailable = [this](TObject&, int pages) { PageAvailable(pages); };
    RpPreview->OnProgressUpdate = [this](TObject&, int p) { ProgressUpdate(p); };
    // The wheel over the page scrolls the way it turns.
    RpPreview->OnMouseWheelUp = [this](TObject&, TShiftState, TPoint, bool& handled) {
        // Treated as the Up key, so that the wheel also turns to the previous page once the top is
        // reached.
        uint16_t key = vk::Up;
        FormKeyDown(key, {});
        handled = true;
    };
    RpPreview->OnMouseWheelDown = [this](TObject&, TShiftState, TPoint, bool& handled) {
        uint16_t key = vk::Down;
        FormKeyDown(key, {});
        handled = true;
    };
    OnKeyDown = [this](TObject&, uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
    // The handler is live before the page printer is attached below, and a zoom that fails must
    // not escape from a resize.
    OnResize = [this](TObject&) { Quietly([this] { RpPreview->UpdateZoom(); }); };
    RpPreview->SetTracking(true);

    // ---- creation with the page printer ----
    SetCaption(PreviewWindowCaption({}));
    // PageAvailable switches it on while pages are being generated and off again at the end.
    CancelButton->SetEnabled(false);
    printer_ = &printer;
    printerToken_ = printer.Token();
    RpPreview->AttachPrinter(&printer);
    int zoom = 100;
    // A page printer with no band report behind it takes the else branch, with its fixed defaults.
    if (auto* r = dynamic_cast<TCustomBandRep*>(printer.ReportWindow)) {
        report_ = r;
        reportToken_ = r->ReportToken();
        SetFormStyle(static_cast<TFormStyle>(r->PrevFormStyle));
        ShowThumbs = r->PrevShowThumbs;
        ShowSearch = r->PrevShowSearch;
        InitialZoom = static_cast<TRpZoomState>(r->PrevInitialZoom);
        // Used only when InitialZoom asks for neither fit nor width.
        zoom = r->GetZoom();
        PreviewTitle = r->ReportTitle;
        printer.Title = r->ReportTitle;
        ReportOrientation = r->Page().GetOrientation();
        SetWindowState(static_cast<TWindowState>(r->PreviewInitialState));
        if (GetWindowState() != wsMaximized)
            SetBounds(r->PreviewLeft, r->PreviewTop, r->GetPreviewWidth(), r->GetPreviewHeight());
        // Sent once report_ and its token are set, because StandPrevEvent reaches the report
        // through them, and before the panel and zoom settings are applied, so that a handler's
        // changes to ShowThumbs, ShowSearch or InitialZoom still count.
        StandPrevEvent(paCreated, std::string());
    } else {
        SetFormStyle(fsStayOnTop);
        SetWindowState(wsMaximized);
        ShowThumbs = ShowSearch = true;
        InitialZoom = TRpZoomState::rpZoomToFit;
    }
    printer.SetOrientation(ReportOrientation);
    // Replaces the plain caption set earlier: printer.Title now holds the report's title, or its
    // own when there is no report.
    SetCaption(PreviewWindowCaption(printer.Title));

    LastProgress = 0;
    ThumbGrid->SetRowCount(1);
    Quietly([&] {
        const bool side = ShowThumbs || ShowSearch;
        Tabs->SetVisible(side);
        splitter->SetVisible(side);
        // A printer without pages keeps the single row set above.
        if (side && printer.PageCount() > 0) ThumbGrid->SetRowCount(printer.PageCount());
        TabThumbs->SetTabVisible(ShowThumbs);
        FindButton->SetVisible(ShowSearch);
        TabSearchResult->SetTabVisible(ShowSearch);
        // Brings the one visible tab forward.
        if (!ShowThumbs && ShowSearch) Tabs->SetActivePage(TabSearchResult);
        ResizeThumbs();
    });

    if (InitialZoom == TRpZoomState::rpZoomToFit) {
        RpPreview->ZoomToFit();
        ZoomFit->SetDown(true);
    } else if (InitialZoom == TRpZoomState::rpZoomToWidth) {
        RpPreview->ZoomToWidth();
        ZoomToWidth->SetDown(true);
    } else {
        // Reached for rpZoomOther and rpZoom100 alike, so the percentage is the report's own, not
        // a fixed 100.
        RpPreview->SetZoom(zoom);
        RpPreview->UpdateZoom();
        Zoom100->SetDown(true);
    }
    // If generation is still running, PageAvailable enables printing when the printer becomes
    // ready.
    Print->SetEnabled(printer.Status() == TRpPrinterStatus::Ready);
    // The form frees itself after a close that goes through. TRpStandardPreviewInterface creates
    // it with new and relies on this.
    OnClose = [](TObject&, TCloseAction& action) { action = caFree; };
    DoCreate();
}

TRpStandardPreview::~TRpStandardPreview() = default;

// printer_ is not cleared when the printer goes; the expired token marks it as stale. Fetch the
// printer through here, and again after anything that may have freed it.
TRpPrinter* TRpStandardPreview::RpPrinter() const { return printerToken_.expired() ? nullptr : printer_; }

// A token that was never set counts as expired, so a window opened without a report also reads as
// none.
TCustomBandRep* TRpStandardPreview::CurrentPreviewReport() const { return reportToken_.expired() ? nullptr : report_; }

// Offers an action to the report's handler first. True means the handler dealt with it and the
// command should stop. The handler reads the action and its name from the members, and
// PreviewEventHandled is reset on each call so that an earlier answer cannot carry over. With no
// live report or no handler the answer is false, and the built-in command runs.
bool TRpStandardPreview::StandPrevEvent(TRpPreviewAction action, const std::string& name) {
    TCustomBandRep* r = CurrentPreviewReport();
    if (!r || !r->OnStandPrevEvent) return false;
    PreviewAction = action;
    PreviewActionName = name;
    PreviewEventHandled = false;
    r->OnStandPrevEvent(*this);
    return PreviewEventHandled;
}

void TRpStandardPreview::ProcessMessages() {
    if (TRpPrinter* p = RpPrinter()) p->Engine().ProcessMessages();
}

IClipboard& TRpStandardPreview::ClipboardToUse() {
    // A clipboard supplied from outside wins; otherwise the system's is created on first use and
    // then kept.
    if (Clipboard) return *Clipboard;
    if (!ownClipboard_) ownClipboard_ = CreateSystemClipboard();
    return *ownClipboard_;
}

void TRpStandardPreview::ShowPreview() {
    Show();
    UpdateStatus();
}

void TRpStandardPreview::UpdateStatus() {
    Quietly([this] {
        TRpPrinter* p = RpPrinter();
        const int count = p ? p->PageCount() : 0;
        StatusBar->Panels()[1]->SetText("Page " + std::to_string(RpPreview->GetPageNumber()) + " of " +
                                        std::to_string(count));
    });
    // Outside the guarded part, so the title is written even when reading the page count failed.
    StatusBar->Panels()[2]->SetText(PreviewTitle);
}

// Buttons, keys, search results and the page prompt all end here. n goes to the page view
// unchecked: on page 1 PreviousClick passes 0. Only the thumbnail row is guarded, because it needs
// a page n that exists and has a row, and during generation the newest page has none yet.
void TRpStandardPreview::ShowPage(int n) {
    Quietly([&] {
        RpPreview->SetPageNumber(n);
        // Reads the number back from the page view, so it must follow SetPageNumber.
        UpdateStatus();
        TRpPrinter* p = RpPrinter();
        if (p && n >= 1 && n <= p->PageCount() && n <= ThumbGrid->GetRowCount()) {
            // Moving the row raises the grid's selection event; while the flag is up, SelectThumb
            // ignores it.
            TValueScope clear(SettingThumbRow, true);
            ThumbGrid->SetRow(n - 1);
        }
    });
}

void TRpStandardPreview::FirstClick() { ShowPage(1); }
void TRpStandardPreview::PreviousClick() { ShowPage(RpPreview->GetPageNumber() - 1); }
void TRpStandardPreview::NextClick() { ShowPage(RpPreview->GetPageNumber() + 1); }
// With 5 pages so far, a printer that is ready shows page 5, and one still generating shows page
// 4.
void TRpStandardPreview::LastClick() {
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    // While generating, the last page is not complete yet.
    ShowPage(p->Status() == TRpPrinterStatus::Ready ? p->PageCount() : p->PageCount() - 1);
}

void TRpStandardPreview::FitClick() {
    ProcessMessages();
    RpPreview->ZoomToFit();
}
void TRpStandardPreview::WidthClick() {
    ProcessMessages();
    RpPreview->ZoomToWidth();
}
void TRpStandardPreview::Zoom100Click() {
    ProcessMessages();
    RpPreview->SetZoom(100);
    RpPreview->UpdateZoom();
}

// Serves the keyboard and both wheel routes. key is not changed, so a keystroke also goes on to
// the focused control.
void TRpStandardPreview::FormKeyDown(uint16_t& key, TShiftState shift) {
    Quietly([&] {
        // Ctrl has to be the only modifier: Ctrl+Shift+Page Up counts as a plain Page Up.
        const bool ctrl = shift == TShiftState{ssCtrl};
        switch (key) {
            case vk::Escape: Close(); break;
            case vk::Prior: ctrl ? FirstClick() : PreviousClick(); break;
            case vk::Next: ctrl ? LastClick() : NextClick(); break;
            case vk::Home: FirstClick(); break;
            case vk::End: LastClick(); break;
            // Scrolls by one step until that would reach 0, then turns back a page and lands one
            // step above its foot, so that reading continues upwards. With a range of 1000, a
            // client height of 400 and a step of 43 the new position is 557. On page 1 the view
            // just goes to the top.
            case vk::Up: {
                const int inc = RpPreview->GetVertIncrement();
                const int v = RpPreview->VertPosition() - inc;
                if (v > 0) {
                    RpPreview->ScrollTo(RpPreview->HorzPosition(), v);
                } else {
                    // Read before PreviousClick: afterwards a turn from page 2 to 1 would look the
                    // same as having been on page 1 already.
                    const int before = RpPreview->GetPageNumber();
                    TValueScope clear(PagingByKey, true);
                    PreviousClick();
                    if (before <= 1) RpPreview->ScrollTo(RpPreview->HorzPosition(), 0);
                    else
                        RpPreview->ScrollTo(RpPreview->HorzPosition(),
                                            RpPreview->VertRange() - RpPreview->ClientHeight() - inc);
                }
                break;
            }
            // The mirror of Up. With a range of 1000, a client height of 400 and a step of 43,
            // position 520 moves to 563, while 560 would give 603, past the limit of 600, and so
            // turns the page.
            case vk::Down: {
                const int inc = RpPreview->GetVertIncrement();
                const int v = RpPreview->VertPosition() + inc;
                if (v < RpPreview->VertRange() - RpPreview->ClientHeight()) {
                    RpPreview->ScrollTo(RpPreview->HorzPosition(), v);
                } else {
                    TValueScope clear(PagingByKey, true);
                    NextClick();
                }
                break;
            }
            default: break;
        }
    });
}

bool TRpStandardPreview::DoMouseWheel(TShiftState, int wheelDelta, TPoint) {
    // Away from the operator goes up the pages, towards goes down.
    uint16_t key = wheelDelta > 0 ? vk::Up : vk::Down;
    // Only the sign of wheelDelta counts, so one event is one step however far the wheel turned.
    FormKeyDown(key, {});
    return true;
}

// ---- thumbnails ----

void TRpStandardPreview::ResizeThumbs() {
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    {
        // The grid's canvas exists only while it paints: measure on a bitmap in its font.
        TBitmap probe(1, 1);
        probe.Canvas().Font().Assign(ThumbGrid->Font());
        ThumbTextHeight = probe.Canvas().TextHeight("P");
    }
    // The grid's client width: the platform grid has no switch for a
    // vertical bar only, so a column as wide as the whole grid would bring
    // a horizontal bar.
    const int colWidth = ThumbGrid->ClientWidth() - 4;
    // A side panel dragged nearly shut can make colWidth zero or negative, hence the floor of 1.
    ThumbGrid->SetColWidths(0, std::max(1, colWidth));
    // The 20 become a margin of 10 on either side: a client width of 181 gives a column of 177, a
    // picture 157 wide and a ThumbLeft of 10.
    ThumbWidth = colWidth - 20;
    const double pw = p->GetPaperWidth(), pl = p->GetPaperLength();
    // Without a paper size there is no ratio to divide by; the row height and the margins keep
    // their earlier values.
    if (pw <= 0 || pl <= 0) return;
    // Keeps the paper's proportions less one line of text. At a ThumbWidth of 157 and a text
    // height of 13, paper of 210 x 297 gives 157 / 210 * 297 - 13, rounded to 209. Landscape turns
    // the ratio over: 157 / 297 * 210 - 13, rounded to 98.
    if (ReportOrientation == TPrinterOrientation::poLandscape)
        ThumbHeight = static_cast<int>(std::nearbyint(ThumbWidth / pl * pw - ThumbTextHeight));
    else ThumbHeight = static_cast<int>(std::nearbyint(ThumbWidth / pw * pl - ThumbTextHeight));
    if (ThumbHeight > 0) ThumbGrid->SetDefaultRowHeight(ThumbHeight);
    ThumbLeft = static_cast<int>(std::nearbyint((colWidth - ThumbWidth) / 2.0));
    ThumbTop = static_cast<int>(std::nearbyint((ThumbGrid->GetDefaultRowHeight() - ThumbHeight) / 2.0));
}

void TRpStandardPreview::DrawThumb(int row, const TRect& rect) {
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    TCanvas& c = ThumbGrid->Canvas();
    // A page the store cannot give back leaves its cell empty; painting goes on.
    Quietly([&] {
        // Rows count from 0 and pages from 1.
        if (std::unique_ptr<TMetafile> page = p->GetPage(row + 1))
            PaintPageImage(page.get(), c,
                           TRect{rect.Left + ThumbLeft, rect.Top + 10, rect.Right - 30, rect.Bottom - 10}, true);
    });
    c.Brush().SetColor(clBtnFace);
    c.Pen().SetColor(clBlack);
    // The number is drawn after the page so that it lies on top, and it appears even when the page
    // could not be drawn. Opaque mode is put back because the grid goes on using this canvas.
    c.SetBkMode(TRANSPARENT);
    c.TextOut(rect.Left, rect.Top, std::to_string(row + 1));
    c.SetBkMode(OPAQUE);
}

void TRpStandardPreview::SelectThumb(int row) {
    // Either flag means the row is moving because of a page turn already under way, so only a
    // selection made in the grid itself gets past here.
    if (SettingThumbRow || PagingByKey) return;
    // Raised for the call below as well, so that a row change it might cause does not come back
    // in.
    TValueScope clear(PagingByKey, true);
    if (RpPreview->GetPageNumber() != row + 1) RpPreview->SetPageNumber(row + 1);
    UpdateStatus();
}

// ---- generation feedback ----

void TRpStandardPreview::SetNavigationEnabled(bool enabled) {
    // Covers printing, loading, saving and searching as well as paging. CancelButton is left out
    // because it is switched the opposite way; zooming, copying and closing are not touched.
    for (TSpeedButton* b : {PrintSetup, Print, SaveReport, LoadReport, FindButton, GotoPageButton, FirstPage, nextPage,
                            PreviousPage, LastPage})
        b->SetEnabled(enabled);
}

// Called through the page view as pages arrive, and by LoadClick once a file is in. The argument
// is ignored: the count is read from the printer.
void TRpStandardPreview::PageAvailable(int) {
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    CancelButton->SetEnabled(true);
    UpdateStatus();
    ThumbGrid->SetRowCount(std::max(1, p->PageCount()));
    ThumbGrid->Invalidate();
    if (p->Status() == TRpPrinterStatus::Ready) {
        SetNavigationEnabled(true);
        ThumbGrid->SetRowCount(std::max(1, p->PageCount()));
        CancelButton->SetEnabled(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else {
        // The newest page is still being written, so it gets no row: 4 pages give 3 rows. The
        // floor of 1 covers the moment when only the first page exists.
        ThumbGrid->SetRowCount(std::max(1, p->PageCount() - 1));
        SetNavigationEnabled(false);
    }
    // Zero means no limit. With PagesInPreview at 3, the call that finds 3 pages asks the report
    // to stop, by the same flag that CancelClick sets.
    if (TCustomBandRep* r = CurrentPreviewReport(); r && r->PagesInPreview != 0 && r->PagesInPreview == p->PageCount())
        r->Cancelled = true;
}

void TRpStandardPreview::ProgressUpdate(int percent) {
    // Moves in steps of at least 5 points: after 10, the values 11 to 14 are passed over and 15 is
    // shown. Both 0 and 100 blank the panel.
    if (percent >= LastProgress + 5) {
        StatusBar->Panels()[0]->SetText(std::to_string(percent) + "%");
        LastProgress = percent;
    }
    if (percent == 0 || percent == 100) StatusBar->Panels()[0]->SetText(std::string());
}

// ---- commands ----

void TRpStandardPreview::ExitClick() { Close(); }

// While pages are being generated the close is refused and nothing else happens; the run has to
// end or be cancelled first. Otherwise the base class settles the action, the report hears
// paClosing, and the printer is let go last.
void TRpStandardPreview::DoClose(TCloseAction& action) {
    TRpPrinter* p = RpPrinter();
    if (p && p->Status() == TRpPrinterStatus::Generating) {
        action = caNone;
        return;
    }
    TForm::DoClose(action);
    StandPrevEvent(paClosing, std::string());
    if (p) {
        // Detach before PreviewFinished, since that call may lead to the printer being freed. p
        // must not be used after it.
        RpPreview->AttachPrinter(nullptr);
        p->PreviewFinished(this);
    }
    // Looks the printer up again, so it does nothing if the printer has gone in the meantime.
    ProcessMessages();
}

void TRpStandardPreview::CancelClick() {
    if (StandPrevEvent(paCancel, "Cancel")) return;
    // A report is asked to stop through its flag; the page printer is cancelled directly only when
    // no report is there.
    if (TCustomBandRep* r = CurrentPreviewReport()) r->Cancelled = true;
    else if (TRpPrinter* p = RpPrinter()) p->Cancel();
}

void TRpStandardPreview::CopyClick() {
    if (StandPrevEvent(paCopy, "Copy")) return;
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    // Copied as SVG, so the page stays vectors. A page the printer cannot supply leaves the
    // clipboard as it was.
    if (std::unique_ptr<TMetafile> page = p->GetPage(RpPreview->GetPageNumber()))
        ClipboardToUse().SetMetafile(MetafileToSvg(*page));
}

void TRpStandardPreview::PrintClick() {
    if (StandPrevEvent(paPrint, "Print")) return;
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    TRpEngine& engine = p->Engine();
    TCustomBandRep* r = CurrentPreviewReport();
    // Pages loaded from a file are not this report's output, so the page printer prints them as
    // they are; running the report would print something else.
    const bool reportPrints = !engine.PageFileLoaded && r;
    // "Print to file (PDF)" without a file yet asks for one; cancelled, nothing is printed.
    if (TPrinter* printer = p->Printer(); printer && printer->AsksFile() && printer->PdfFile().empty() &&
                                          !ChoosePdfFile(*printer, engine.Dialogs()))
        return;
    try {
        if (reportPrints) r->Print();
        else p->Print();
    } catch (const std::exception& ex) {
        // A job the printer refused or a run that failed: said where the
        // operator asked for the print; the pages shown stay.
        engine.Dialogs().MessageBox(ex.what(), "", TMsgButtons::OK, TMsgIcon::Error);
    }
    // The report's own run may have replaced the page printer shown.
    if (reportPrints && !RpPreview->RpPrinter() && r->RpPrinter()) {
        // Pointer, token and page view change together, or the window and its page view would
        // follow different printers.
        printer_ = r->RpPrinter();
        printerToken_ = printer_->Token();
        RpPreview->AttachPrinter(printer_);
    }
}

void TRpStandardPreview::PrintSetupClick() {
    if (StandPrevEvent(paPrintSetup, "PrintSetup")) return;
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    if (TPrinter* printer = p->Printer()) printer->Refresh();
    TCustomBandRep* r = CurrentPreviewReport();
    if (!r) return;
    r->PrinterSetup();
    // Any Tag but 0 after the set-up means that none of the dialog's settings are taken over.
    if (r->Tag != 0) return;
    const TBandRepPrinterSettings& d = r->DialogSettings();
    // A negative index leaves the printer chosen before.
    if (d.PrinterIndex >= 0) p->SetPrinterIndex(d.PrinterIndex);
    // The dialog's bin code: 13 and above is a driver's own bin.
    const int bin = d.CustomBinCode;
    if (bin >= 13) {
        p->SetUseCustomBinCode(true);
        p->SetCustomBinCode(bin);
    } else if (const std::optional<TRpBin> b = BinOfCode(bin)) {
        // A code that BinOfCode does not know leaves the bin unchanged.
        p->SetOutputBin(*b);
    }
    p->SetCollate(d.Collate);
    p->SetColorOption(d.ColorOption);
    p->SetPrintQuality(d.PrintQuality);
    p->SetCopies(d.Copies);
    p->SetDuplex(d.Duplex);
    p->SetExtendedDuplex(d.ExtendedDuplex);
    p->FirstPage = d.FirstPage;
    p->LastPage = d.LastPage;
    // Generated pages are printed by running the report, as PrintClick does, so the report needs
    // the choices too. For a loaded file the page printer's settings above are enough.
    if (!p->Engine().PageFileLoaded) {
        // The page range and orientation stay as the report's set-up wrote
        // them: "all pages" must not become the range shown in the dialog.
        TBandRepPrinterSettings& s = r->PrinterSettings();
        // A copy, not a reference: the next line overwrites what s refers to.
        const TBandRepPrinterSettings kept = s;
        s = d;
        s.Orientation = kept.Orientation;
        s.FirstPage = kept.FirstPage;
        s.LastPage = kept.LastPage;
    }
}

void TRpStandardPreview::GotoPageClick() {
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    const std::string initial = std::to_string(RpPreview->GetPageNumber());
    char caption[64];
    std::snprintf(caption, sizeof caption, "Select a page from 1 to %d", p->PageCount());
    // Cancelling the prompt yields the current page number, so the window stays where it is.
    const std::string text = p->Engine().Dialogs().InputQuery(caption, "Enter page number", initial).value_or(initial);
    int n = 1;
    try {
        size_t used = 0;
        // stoi stops at the first character that is not part of the number, and used shows how far
        // it got: "12a" uses 2 of 3 characters and counts as page 1. Text without a number, or one
        // too large for an int, throws and ends at page 1 too.
        n = std::stoi(text, &used);
        if (used != text.size()) n = 1;
    } catch (...) {
        n = 1;
    }
    if (n < 1 || n > p->PageCount()) n = 1;
    ShowPage(n);
}

void TRpStandardPreview::FindClick() {
    TRpPrinter* p = RpPrinter();
    if (!p || p->Status() == TRpPrinterStatus::Generating) return;
    std::string text;
    bool matchCase = false;
    bool search;
    // When set, this callback stands in for the dialog: it fills in the text and the case option
    // and returns whether to search.
    if (AskSearchText) {
        search = AskSearchText(text, matchCase);
    } else {
        // Lives to the end of this block, so its text and check box can still be read after
        // ShowModal returns.
        auto dlg = std::make_unique<TSearchDlg>(this);
        dlg->ShowModal();
        search = !dlg->SearchCancelled;
        text = dlg->Edit1->GetText();
        matchCase = dlg->CheckBox1->GetChecked();
    }
    if (!search) return;
    SearchResultBox->SetEnabled(true);
    SearchTextLabel->SetCaption(text);
    SearchResultBox->Clear();
    SearchResultPages.clear();
    for (int i = 1; i <= p->PageCount(); ++i) {
        std::unique_ptr<TMetafile> page = p->GetPage(i);
        // A page the printer cannot supply counts as having no match, and the search goes on.
        if (page && PageContainsText(text, *page, matchCase)) {
            SearchResultBox->Items().Add("Page " + std::to_string(i));
            SearchResultPages.push_back(i);
        }
    }
    // The notice is a line with no page behind it, so the box is disabled and the line cannot be
    // picked.
    if (SearchResultPages.empty()) {
        SearchResultBox->Items().Add("No matching text");
        SearchResultBox->SetEnabled(false);
    }
    if (ShowSearch) Tabs->SetActivePage(TabSearchResult);
}

void TRpStandardPreview::SearchResultClick() {
    TRpPrinter* p = RpPrinter();
    const int i = SearchResultBox->GetItemIndex();
    // No selection (index -1) or a line without a page leads to page 1. So does a page beyond the
    // current count, as after loading a shorter file since the search.
    int page = i >= 0 && i < static_cast<int>(SearchResultPages.size()) ? SearchResultPages[i] : 1;
    if (!p || page < 1 || page > p->PageCount()) page = 1;
    ShowPage(page);
}

void TRpStandardPreview::SaveClick() {
    if (StandPrevEvent(paSave, "Save")) return;
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    TCustomBandRep* r = CurrentPreviewReport();
    const int type = r ? r->PreviewDefaultSaveType : 0;
    const std::string ext = kSaveTypes[type >= 0 && type < 8 ? type : 0];
    TRpExportFilterLibrary& filters = p->Engine().ExportFilters();
    std::string filter = ext + "|*" + ext + "|";
    for (const auto& e : filters.Entries()) filter += e.Description + " (*." + e.Extension + ")|*." + e.Extension + "|";
    TFileDialogOptions o;
    o.Title = "Save report";
    o.Filter = filter;
    o.FileName = "*" + ext;
    // The dialog adds the type's extension before it asks about a file of
    // that name, so the question is about the file written.
    o.DefaultExt = ext.substr(1);
    o.OverwritePrompt = true;
    const TFileDialogResult res = p->Engine().Dialogs().SaveFile(o);
    if (!res.Ok) return;
    std::string name = res.FileName;
    // Upper-cased only for comparing; name keeps the spelling that was typed.
    std::string e = Upper(std::filesystem::path(name).extension().string());
    if (e.empty()) {
        if (res.FilterIndex <= 1) e = ext;
        else if (res.FilterIndex == 2) e = "BRP";
        else {
            const size_t k = static_cast<size_t>(res.FilterIndex - 3);
            e = k < filters.Entries().size() ? filters.Entries()[k].Extension : ext;
        }
        // Cut before it is appended: ext still carries its dot, and ".BRP" has to become "BRP" or
        // the name would end in two dots.
        e = CutExtension(e);
        name += "." + e;
    }
    // A typed extension still has its dot here: ".HTML" becomes "HTM", which is also how the
    // message below spells it. One cut above has no dot left and passes unchanged.
    e = CutExtension(e);
    if (Upper(e) == "BRP") {
        p->Save(name);
    } else {
        // Exporting needs a registered filter, and none exists in this system:
        // a name typed with another extension is refused aloud, never dropped.
        p->Engine().Dialogs().MessageBox("Cannot save the report as a " + Upper(e) +
                                             " file: only report files (*.BRP) can be saved.",
                                         "", TMsgButtons::OK, TMsgIcon::Error);
    }
}

void TRpStandardPreview::LoadClick() {
    if (StandPrevEvent(paLoad, "Load")) return;
    TRpPrinter* p = RpPrinter();
    if (!p) return;
    TFileDialogOptions o;
    o.Title = "Load report";
    o.Filter = "BandReport file (*.BRP)|*.BRP";
    const TFileDialogResult res = p->Engine().Dialogs().OpenFile(o);
    if (!res.Ok) return;
    if (!std::filesystem::exists(res.FileName)) {
        p->Engine().Dialogs().MessageBox("File does not exist", "", TMsgButtons::OK, TMsgIcon::Error);
        return;
    }
    try {
        // Nothing in the window has changed up to here, so a failed load needs no undoing.
        p->Load(res.FileName);
    } catch (const std::exception& ex) {
        // A damaged file: the page printer kept its pages; so does the window.
        p->Engine().Dialogs().MessageBox(ex.what(), "", TMsgButtons::OK, TMsgIcon::Error);
        return;
    }
    PreviewTitle = res.FileName;
    RpPreview->SetPageNumber(1);
    // The view may have been on page 1 already, but its content is new, so the image is fetched
    // explicitly.
    RpPreview->PreviewImage->LoadPage(1);
    // Set before ResizeThumbs below, which picks the thumbnail proportions by it.
    ReportOrientation = p->GetOrientation();
    if (TCustomBandRep* r = CurrentPreviewReport()) {
        r->Page().SetPaperSize(p->GetPaperSize());
        r->Page().SetOrientation(p->GetOrientation());
    }
    RpPreview->UpdateZoom();
    ResizeThumbs();
    // Brings status line, row count and buttons up to date, as at the end of a generation.
    PageAvailable(1);
    {
        // Keeps SelectThumb from acting on the move to the first row.
        TValueScope settingThumbRow(SettingThumbRow, true);
        ThumbGrid->SetRow(0);
    }
    // From here on PrintClick prints these pages through the page printer, and PrintSetupClick
    // leaves the report's stored settings alone.
    p->Engine().PageFileLoaded = true;
    Print->SetEnabled(true);
}

// ---- the factory ----

TCustomForm* TRpStandardPreviewInterface::Show(TRpPrinter& printer) {
    // The form frees itself on closing, so the pointer returned is good only until then.
    auto* form = new TRpStandardPreview(owner_, printer);
    form->ShowPreview();
    return form;
}

void TRpStandardPreviewInterface::ShowModal(TRpPrinter& printer) {
    auto* form = new TRpStandardPreview(owner_, printer);
    form->ShowModal();
}

TRpPreviewInterfaceFactory StandardPreviewFactory(TApplication* application) {
    // application is held as a plain pointer and must outlive the returned factory; it owns the
    // windows when the caller names no owner.
    return [application](TComponent* owner) -> std::unique_ptr<IRpPreviewInterface> {
        return std::make_unique<TRpStandardPreviewInterface>(owner ? owner : application);
    };
}

}  // namespace qmx
