// The viewer window of XML report documents and its factory: a tool bar,
// the page as a picture in a scroll box and a four-panel status line over
// TRpXViewerModel. Print, save and printer set-up only tell the report's
// handler (actions 0, 1 and 4).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/forms.h"
#include "reports/engine/preview/rp_xml_preview.h"
#include "reports/engine/preview/rp_xml_viewer_model.h"

namespace qmx {

class IDialogService;
class TImage;
class TPanel;
class TScrollBox;
class TSpeedButton;
class TStatusBar;
class TPageControl;
class TTabSheet;
class TDrawGrid;
class TListBox;
class TLabel;
class TEdit;
class TCheckBox;
class TImageList;
class IClipboard;

// The viewer's search dialog: the text and whether its case must match;
// Cancel is the one way not to search.
class TRpXSearchDlg : public TForm {
    QMX_DECLARE_CLASS(TRpXSearchDlg)
public:
    explicit TRpXSearchDlg(TComponent* owner);
    ~TRpXSearchDlg() override;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TSpeedButton* SearchButton = nullptr;
    TSpeedButton* CancelButton = nullptr;
    bool SearchCancelled = true;
};

class TRpXStandardViewer : public TForm {
    QMX_DECLARE_CLASS(TRpXStandardViewer)
public:
    // dialogs: go-to and load (nullptr: those buttons do nothing).
    TRpXStandardViewer(TComponent* owner, IDialogService* dialogs);
    ~TRpXStandardViewer() override;

    // Shows document (not owned; it outlives the window), at 100 %.
    void AttachDocument(TRpXMLPageDocument& document);
    void UpdateStatus();
    TRpXViewerModel* Model() const { return model_.get(); }

    TPanel* ToolBar = nullptr;
    TSpeedButton *ZoomFit = nullptr, *ZoomToWidth = nullptr, *Zoom100 = nullptr, *FirstPage = nullptr,
                 *PreviousPage = nullptr, *nextpage = nullptr, *LastPage = nullptr, *GotoPageButton = nullptr,
                 *FindButton = nullptr, *PrintSetup = nullptr, *Print = nullptr, *SaveReport = nullptr,
                 *LoadReport = nullptr, *copybutton = nullptr, *cancelbutton = nullptr, *ExitButton = nullptr;
    TImageList* Images = nullptr;  // the buttons' glyphs
    TScrollBox* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    TStatusBar* StatusBar = nullptr;
    TPageControl* Tabs = nullptr;
    TTabSheet *TabThumbs = nullptr, *TabSearchResult = nullptr;
    TDrawGrid* ThumbGrid = nullptr;
    TLabel* SearchTextLabel = nullptr;
    TListBox* SearchResultBox = nullptr;

    // Copy's clipboard (unset: the desktop's, made on first use).
    IClipboard* Clipboard = nullptr;
    // Asks for the search text and match case; false: cancelled. Unset:
    // TRpXSearchDlg.
    std::function<bool(std::string& text, bool& matchCase)> AskSearchText;

    // Searches the document and lists the hits (the first shown).
    void Find(const std::string& text, bool matchCase);
    // Puts the current page's picture on the clipboard (PNG).
    void CopyPage();

    // Redraws the current page into Image1.
    void ShowPage();
    void KeyDown(uint16_t& key, TShiftState shift);

private:
    void Fire(int action);
    void Resized();
    void FindClick();
    IClipboard& ClipboardToUse();
    IDialogService* dialogs_;
    std::unique_ptr<IClipboard> ownClipboard_;
    TRpXMLPageDocument* doc_ = nullptr;
    std::unique_ptr<TRpXMLPageDocument> loaded_;  // a document opened with the load button
    std::unique_ptr<TRpXViewerModel> model_;
};

// The factory kind: makes its viewer when created and forwards to it. The
// viewer belongs to viewerOwner (the application), or to this object when
// that is nullptr; the object itself has no owner.
class TRpXMLStandardPreviewInterface : public TRpXMLPreviewInterface {
public:
    TRpXMLStandardPreviewInterface(TComponent* viewerOwner, IDialogService* dialogs);
    ~TRpXMLStandardPreviewInterface() override;
    void Show() override;
    void ShowModal() override;
    TControl* PageImage() override;
    void AttachDocument(TRpXMLPageDocument& document) override;
    TRpXStandardViewer* Viewer() const { return viewer_; }

private:
    TRpXStandardViewer* viewer_;
    std::unique_ptr<TRpXStandardViewer> ownViewer_;
};

}  // namespace qmx
