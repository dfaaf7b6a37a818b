// The report engine's own preview window: a preview control with a tool bar
// (zoom, paging, go to page, text search, copy, printer set-up, print, save
// and load of page files, cancel, close), a side panel of page thumbnails
// and search results, and a status bar of progress, page and title. Every
// report preview of the program opens it, through the factory registered
// on the engine.
//
// Window thread. The window does not own its page printer; it frees itself
// when closed, which ends the page printer's preview (the report then frees
// the page printer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/forms.h"
#include "platform/graphics/printers.h"
#include "reports/engine/preview/rp_preview.h"
#include "reports/engine/rp_engine.h"

namespace qmx {

class IClipboard;
class TCustomBandRep;
class TDrawGrid;
class TGroupBox;
class TImageList;
class TLabel;
class TListBox;
class TPageControl;
class TPanel;
class TSpeedButton;
class TSplitter;
class TStatusBar;
class TTabSheet;

// The actions a report's OnStandPrevEvent may take over.
enum TRpPreviewAction : uint8_t {
    paCreated = 0,
    paClosing = 1,
    paCopy = 2,
    paPrint = 3,
    paPrintSetup = 4,
    paLoad = 5,
    paSave = 6,
    paCancel = 7
};

// The search dialog: text and match case; Cancel (SpeedButton1) is the one
// way not to search.
class TSearchDlg : public TForm {
    QMX_DECLARE_CLASS(TSearchDlg)
public:
    explicit TSearchDlg(TComponent* owner);
    ~TSearchDlg() override;
    class TEdit* Edit1 = nullptr;
    class TCheckBox* CheckBox1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    bool SearchCancelled = false;
};

class TRpStandardPreview : public TForm {
    QMX_DECLARE_CLASS(TRpStandardPreview)
public:
    TRpStandardPreview(TComponent* owner, TRpPrinter& printer);
    ~TRpStandardPreview() override;

    // ---- the window's controls ----
    TPanel* ToolBar1 = nullptr;
    TImageList* Images = nullptr;  // the buttons' glyphs
    TSpeedButton* ZoomFit = nullptr;
    TSpeedButton* ZoomToWidth = nullptr;
    TSpeedButton* Zoom100 = nullptr;
    TSpeedButton* FirstPage = nullptr;
    TSpeedButton* PreviousPage = nullptr;
    TSpeedButton* nextPage = nullptr;
    TSpeedButton* LastPage = nullptr;
    TSpeedButton* GotoPageButton = nullptr;
    TSpeedButton* FindButton = nullptr;
    TSpeedButton* copybutton = nullptr;
    TSpeedButton* PrintSetup = nullptr;
    TSpeedButton* Print = nullptr;
    TSpeedButton* LoadReport = nullptr;
    TSpeedButton* SaveReport = nullptr;
    TSpeedButton* CancelButton = nullptr;
    TSpeedButton* ExitButton = nullptr;
    TPageControl* Tabs = nullptr;
    TTabSheet* TabThumbs = nullptr;
    TTabSheet* TabSearchResult = nullptr;
    TDrawGrid* ThumbGrid = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* SearchTextLabel = nullptr;
    TListBox* SearchResultBox = nullptr;
    TRpPreview* RpPreview = nullptr;
    TStatusBar* StatusBar = nullptr;

    // ---- state ----
    // The page printer shown (none once it is gone).
    TRpPrinter* RpPrinter() const;
    TPrinterOrientation ReportOrientation = TPrinterOrientation::poPortrait;
    int LastProgress = 0;
    bool ShowThumbs = true;
    bool ShowSearch = true;
    TRpZoomState InitialZoom = TRpZoomState::rpZoomToFit;
    int ThumbTextHeight = 0, ThumbWidth = 0, ThumbHeight = 0, ThumbLeft = 0, ThumbTop = 0;
    // The report of the page printer, or none.
    TCustomBandRep* CurrentPreviewReport() const;
    std::string PreviewTitle;
    // The report's OnStandPrevEvent reads the action and its name here and
    // sets PreviewEventHandled to take the action over.
    TRpPreviewAction PreviewAction = paCreated;
    std::string PreviewActionName;
    bool PreviewEventHandled = false;
    // Guards around selecting a thumbnail row from code.
    bool SettingThumbRow = false;
    bool PagingByKey = false;
    // Page numbers carried by the search result lines.
    std::vector<int> SearchResultPages;

    // ---- what the window uses ----
    // Copy's clipboard (unset: the desktop's, made on first use).
    IClipboard* Clipboard = nullptr;
    // Asks for the search text and match case; false: cancelled. Unset:
    // TSearchDlg.
    std::function<bool(std::string& text, bool& matchCase)> AskSearchText;

    // ---- operations ----
    void UpdateStatus();
    void ShowPage(int n);
    void ResizeThumbs();
    void ProgressUpdate(int percent);
    void PageAvailable(int pages);
    // The tool bar's commands.
    void FitClick();
    void WidthClick();
    void Zoom100Click();
    void FirstClick();
    void PreviousClick();
    void NextClick();
    void LastClick();
    void GotoPageClick();
    void FindClick();
    void SearchResultClick();
    void CopyClick();
    void PrintClick();
    void PrintSetupClick();
    void SaveClick();
    void LoadClick();
    void CancelClick();
    void ExitClick();
    void FormKeyDown(uint16_t& key, TShiftState shift);
    // Shows and updates the status line.
    void ShowPreview();

    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

protected:
    void DoClose(TCloseAction& action) override;

private:
    // Calls the report's OnStandPrevEvent; true when it handled the action.
    bool StandPrevEvent(TRpPreviewAction action, const std::string& name);
    void DrawThumb(int row, const TRect& rect);
    void SelectThumb(int row);
    void SetNavigationEnabled(bool enabled);
    void ProcessMessages();
    IClipboard& ClipboardToUse();

    TRpPrinter* printer_ = nullptr;
    std::weak_ptr<void> printerToken_;
    TCustomBandRep* report_ = nullptr;
    std::weak_ptr<void> reportToken_;
    std::unique_ptr<IClipboard> ownClipboard_;
};

// The factory the engine's page printers open previews through.
class TRpStandardPreviewInterface : public IRpPreviewInterface {
public:
    explicit TRpStandardPreviewInterface(TComponent* owner) : owner_(owner) {}
    TCustomForm* Show(TRpPrinter& printer) override;
    void ShowModal(TRpPrinter& printer) override;

private:
    TComponent* owner_;
};
TRpPreviewInterfaceFactory StandardPreviewFactory(TApplication* application);

}  // namespace qmx
