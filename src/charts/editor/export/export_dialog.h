// The export dialog: the chart taken out as a picture (the registered
// picture formats), as its native chart file, or as its series data;
// copied, saved, mailed or opened through the desktop. The chart editor
// embeds it in its "Export" tab; it can also be shown on its own.
//
// Files that are mailed or opened are written into the program's private
// temporary folder, each in a folder of its own under the name
// "VavIdudu.<ext>", and stay there until the program ends: the mail
// program may read its attachment long after xdg-email has returned.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/chart_editor_page.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"


namespace qmx {

class TCustomPlotPanel;
class TPlotExportFormat;
class TPlotExportData;
class TMemoryStream;

// The desktop services of mail and preview (the dialog's only way out).
struct TExportDesktop {
    // Whether files can be mailed (xdg-email on PATH).
    std::function<bool()> CanMail;
    // Mails the private file as attachment; false when it could not start.
    std::function<bool(const std::string& file, const std::string& subject)> Mail;
    // Whether the desktop has a program for the extension (no point).
    std::function<bool(const std::string& extension)> HasHandler;
    // Opens the private file with its program; false when it could not.
    std::function<bool(const std::string& file)> Open;
};
// The desktop's own (xdg-email, xdg-mime, the desktop's file opening),
// for files of the folder only.
TExportDesktop SystemExportDesktop(const TTempFolder& folder);

inline constexpr const char* kExportTempBaseName = "VavIdudu";
inline constexpr const char* kNativeFilterTitle = "VavIdudu files";

// The Size tab's sides: whole pixels from 0 (the chart's own side on the
// screen) to kPictureSideMax, the range of their up-down buttons; a side
// beyond it would draw a picture of gigabytes.
inline constexpr int kPictureSideMax = 3000;
// A side as typed, spaces around it allowed; nullopt for anything outside
// that range (empty, letters, a sign, a fraction, beyond the maximum).
std::optional<int> PictureSide(std::string_view text);

enum class TExportTab { Picture, Native, Data };
enum class TNativeForm { Binary, Text, Xml };
enum class TDataFormat { Text, Xml, Html, Excel };

class TPlotExportFormBase : public TChartEditorPage {
    QMX_DECLARE_CLASS(TPlotExportFormBase)
public:
    explicit TPlotExportFormBase(TComponent* owner);
    ~TPlotExportFormBase() override;

    // ---- controls ----
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabPicture = nullptr;
    TTabSheet* TabNative = nullptr;
    TTabSheet* TabData = nullptr;
    TButton* BCopy = nullptr;
    TButton* BSave = nullptr;
    TButton* BSend = nullptr;
    TButton* BPreview = nullptr;
    TButton* BClose = nullptr;
    // Picture
    TLabel* LFormat = nullptr;
    TListBox* LBFormat = nullptr;
    TPageControl* PageOptions = nullptr;
    TTabSheet* TabOptions = nullptr;
    TTabSheet* TabSize = nullptr;
    TEdit* EWidth = nullptr;
    TUpDown* UDWidth = nullptr;
    TEdit* EHeight = nullptr;
    TUpDown* UDHeight = nullptr;
    TCheckBox* CBAspect = nullptr;
    TCheckBox* CBFileSize = nullptr;
    TLabel* LSize = nullptr;
    // Native
    TCheckBox* CBNativeData = nullptr;
    TRadioGroup* RGNative = nullptr;
    TCheckBox* CBNativeSize = nullptr;
    TLabel* LNativeSize = nullptr;
    TButton* BNativeView = nullptr;
    // Data
    TComboFlat* CBSeries = nullptr;
    TRadioGroup* RGFormat = nullptr;
    TCheckBox* CBIndex = nullptr;
    TCheckBox* CBLabels = nullptr;
    TCheckBox* CBHeader = nullptr;
    TCheckBox* CBColors = nullptr;
    TComboFlat* CBDelim = nullptr;
    TEdit* ECustom = nullptr;
    TEdit* EQuotes = nullptr;
    TComboFlat* CBEncoding = nullptr;
    TComboBox* CBXMLEnc = nullptr;
    TCheckBox* CBSeriesFormat = nullptr;
    TComboBox* CBValueFormat = nullptr;
    TButton* BValueFormat = nullptr;
    TCheckBox* CBDataPreview = nullptr;
    TMemo* MemoPreview = nullptr;

    // ---- setting up ----
    // The exported panel (not owned). The editor's tab sets its chart.
    TCustomPlotPanel* Panel() const { return panel_; }
    void SetPanel(TCustomPlotPanel* panel) { panel_ = panel; }
    // Dialogs, options, formats, temporary folder and desktop.
    void SetContext(TChartEditorContext* context) { context_ = context; }
    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    // Each time the editor's "Export" tab shows: the picture's file size
    // unchecked, "Native" offered unless the editor hides it, then refreshed.
    void RefreshPage() override;
    // The text viewer of "&View..." (none: the chart editor's text editor,
    // read-only).
    std::function<void(const std::string& text)> ViewTextHook;
    // The numeric format editor of "..." (in out format); none: off.
    std::function<bool(std::string& format)> EditFormatHook;
    // Initial folder of the save dialogs.
    std::string InitialFolder;

    // ---- behaviour ----
    void FormShow();
    void RefreshButtons();
    void FormatChange();
    void SizeChange(bool widthEdited);
    void RefreshSizeLabel();
    void RefreshNativeSize();
    void DataChange();
    void CopyClick();
    void SaveClick();
    void SendClick();
    void PreviewClick();
    void NativeViewClick();

    TExportTab CurrentTab() const;
    TNativeForm NativeForm() const;
    TDataFormat DataFormat() const;
    void SetDataFormat(TDataFormat format);
    // The character between fields: ' ', Tab, ',', ';' ("Colon"), or the
    // custom edit's first character (' ' when empty).
    char16_t Delimiter() const;
    // "XML" 6, "HTML Table" 7, "Excel" 8; "Text" the delimiter entry + 1.
    int DataFilterIndex() const;
    // The eight data filter entries.
    static std::string DataFilter();
    // The format instances in list order (owned by the form).
    TPlotExportFormat* SelectedFormat() const;
    const std::vector<std::unique_ptr<TPlotExportFormat>>& Formats() const { return formats_; }
    // The size label's text ("%d bytes" or "?").
    std::string SizeText() const { return LSize->GetCaption(); }
    // The folder of the last temporary export file (mail, preview).
    const std::string& LastTempFile() const { return lastTemp_; }
    // The Size tab's width and height; a side outside its range is refused
    // with a message naming the range, and nullopt means nothing may be
    // drawn or written.
    std::optional<std::pair<int, int>> PictureSize();
    // Writes the current tab's export into a new private temporary file and
    // returns its full name; empty when a refused picture size wrote nothing.
    std::string WriteTempFile();
    // The temporary file's extension of the current tab.
    std::string TempExtension();

    // ---- the parts a chart panel fills in ----
    virtual std::unique_ptr<TPlotExportData> CreateDataExporter() { return nullptr; }
    virtual std::unique_ptr<TMemoryStream> NativeStream();
    // NativeStream as UTF-8 text (the clipboard's and the viewer's).
    std::string NativeText();
    virtual void SaveNativeFile(const std::string& fileName, bool includeData);
    virtual bool CanExportData() const { return false; }
    virtual void PrepareTabs();
    // The native extension of the form picked: "chart", "txt", "xml".
    std::string NativeExtension() const;

protected:
    TChartEditorContext* context_ = nullptr;
    bool updating_ = false;

private:
    void BuildPicture();
    void BuildNative();
    void BuildData();
    void FillFormats();
    void SavePictureAs(const std::string& fileName);
    TPlotExportFormat* FormatForFile(const std::string& fileName);
    void WriteExport(const std::string& fileName);
    IClipboard* Clipboard() const;
    bool CanMail();
    // The program's text of a message key.
    std::string GetLanguageText(std::string_view key) const;
    // The operator is told what went wrong (the program's error box).
    void ShowError(const std::string& text);
    // False (message shown) when the Size tab's sides are refused.
    bool TakePictureSize(TPlotExportFormat& format);

    TCustomPlotPanel* panel_ = nullptr;
    bool embedded_ = false;
    bool hideNative_ = false;  // the editor hides the "Native" tab
    std::vector<std::unique_ptr<TPlotExportFormat>> formats_;
    std::string pictureFilter_;
    double aspect_ = 1.0;
    int tempCount_ = 0;
    std::string lastTemp_;
    int mailState_ = -1;  // -1 unknown, 0 no, 1 yes
};

}  // namespace qmx

namespace qmx {

class TCustomAxisPanel;

// The dialog for charts: the Native tab writes chart files, the Data tab
// the series values.
class TPlotExportForm : public TPlotExportFormBase {
    QMX_DECLARE_CLASS(TPlotExportForm)
public:
    explicit TPlotExportForm(TComponent* owner);

    std::unique_ptr<TPlotExportData> CreateDataExporter() override;
    std::unique_ptr<TMemoryStream> NativeStream() override;
    void SaveNativeFile(const std::string& fileName, bool includeData) override;
    bool CanExportData() const override;
    void PrepareTabs() override;

    TCustomAxisPanel* Chart() const;
};

// The Export page by class name, for the editor's "Export" tab.
void RegisterExportPages(TClassRegistry& registry);
// The picture formats, the private folder and the desktop's mail and open.
void InstallExportServices(TChartEditorContext& context, TTempFolder& tempFolder);

}  // namespace qmx
