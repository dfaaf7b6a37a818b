/*
 * Builds the export dialog's controls in code and turns their state into a picture, a native
 * stream or series data that is copied, saved, mailed or opened. FormShow loads the panel's size
 * and one format object per registered class; after that the control handlers keep buttons, size
 * labels and preview in step. The actions choose their path by CurrentTab, and mail and preview
 * both write through WriteTempFile and WriteExport. The updating_ flag stops handlers while code
 * fills the controls. Context and panel have to be set before FormShow, or the format list is not
 * filled.
 */
#include "charts/editor/export/export_dialog.h"

#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/export/export_format_p.h"
#include "charts/editor/format_editor_p.h"
#include "charts/editor/text_editor_p.h"
#include "charts/engine/chart.h"
#include "platform/components/component_stream.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/shell_open.h"
#include "platform/graphics/clipboard.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotExportFormBase, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

TExportDesktop SystemExportDesktop(const TTempFolder& folder) {
    // Mail and Open capture the folder by reference, so the folder has to outlive the returned
    // structure and every copy of it.
    TExportDesktop d;
    d.CanMail = [] { return CanMailFiles(); };
    d.Mail = [&folder](const std::string& file, const std::string& subject) {
        return MailPrivateTempFile(folder, file, subject);
    };
    d.HasHandler = [](const std::string& ext) { return HasDesktopHandler(ext); };
    d.Open = [&folder](const std::string& file) { return OpenPrivateTempFile(folder, file); };
    return d;
}

// " 640 " gives 640 and "0" gives 0, while "-5", "12.5" and "3001" give nullopt. The length is
// tested on the text, so "00000640" is refused although its value would fit.
std::optional<int> PictureSide(std::string_view text) {
    const std::string t = Trim(text);
    // Seven digits already pass the maximum; longer texts are refused
    // before they could overflow the conversion.
    if (t.empty() || t.size() > 7 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int v = std::stoi(t);
    if (v > kPictureSideMax) return std::nullopt;
    return v;
}

namespace {

std::string WithoutAmpersands(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

// "name (*.ext)|*.ext" entries' extensions, in order.
std::vector<std::string> FilterExtensions(const std::string& filter) {
    // An entry without a usable pattern still adds an empty string, so positions stay equal to the
    // filter's entries; TempExtension and FormatForFile both count on that. "*.txt" loses its
    // first two characters and gives "txt".
    std::vector<std::string> out;
    for (const TFileFilter& f : ParseFileFilter(filter))
        out.push_back(f.Patterns.empty() || f.Patterns[0].size() < 2 ? std::string() : f.Patterns[0].substr(2));
    return out;
}

// The order is fixed by other code: the first five entries follow the items of CBDelim, the last
// three follow the XML, HTML and Excel items of RGFormat. DataFilterIndex and SaveClick work with
// these positions counted from 1.
const char* const kDataFilterEntries[] = {"Space delimited text files (*.txt)|*.txt",
                                          "Tab delimited text files (*.txt)|*.txt",
                                          "Comma delimited text files (*.csv)|*.csv",
                                          "Colon delimited text files (*.txt)|*.txt",
                                          "Custom delimited text files (*.txt)|*.txt",
                                          "XML files (*.xml)|*.xml",
                                          "HTML files (*.htm)|*.htm",
                                          "Microsoft Excel files (*.xls)|*.xls"};

}  // namespace

// Creates every control first and connects the dialog-wide handlers last, because RefreshButtons
// reads controls of all three tabs and would meet null pointers on a half-built form.
TPlotExportFormBase::TPlotExportFormBase(TComponent* owner) : TChartEditorPage(owner) {
    SetName("PlotExportForm");
    SetCaption("Export Dialog");
    SetClientWidth(430);
    SetClientHeight(300);
    auto* bottom = MakeControl<TPanel>(this, this, "Panel1", 0, 264, 430, 36);
    bottom->SetAlign(alBottom);
    bottom->SetCaption("");
    bottom->SetBevelOuter(bvNone);
    auto button = [&](const char* name, const char* caption, int left) {
        auto* b = MakeControl<TButton>(this, bottom, name, left, 6, 75, 25);
        b->SetCaption(caption);
        return b;
    };
    BCopy = button("BCopy", "&Copy", 8);
    BSave = button("BSave", "&Save...", 88);
    BSend = button("BSend", "S&end...", 168);
    BPreview = button("BPreview", "&Preview...", 248);
    BClose = button("BClose", "Close", 347);
    BClose->ModalResult = mrCancel;
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 430, 264);
    PageControl1->SetAlign(alClient);
    TabPicture = EditorTabSheet(this, PageControl1, "TabPicture", "Picture");
    TabNative = EditorTabSheet(this, PageControl1, "TabNative", "Native");
    TabData = EditorTabSheet(this, PageControl1, "TabData", "Data");
    BuildPicture();
    BuildNative();
    BuildData();

    PageControl1->OnChange = [this](TObject&) { RefreshButtons(); };
    BCopy->OnClick = [this](TObject&) { CopyClick(); };
    BSave->OnClick = [this](TObject&) { SaveClick(); };
    BSend->OnClick = [this](TObject&) { SendClick(); };
    BPreview->OnClick = [this](TObject&) { PreviewClick(); };
    OnShow = [this](TObject&) { FormShow(); };
    // The numeric format editor, date and time formats offered.
    EditFormatHook = [this](std::string& format) {
        // The hook reports true only for a changed format, so closing the editor without a change
        // leaves the value format text alone and starts no DataChange.
        const std::string chosen = EditFormat(this, format, true);
        if (chosen == format) return false;
        format = chosen;
        return true;
    };
    OnClose = [this](TObject&, TCloseAction&) {
        // Shown on its own, the dialog keeps its size for the next time.
        if (embedded_ || !context_ || !context_->Options) return;
        // FormShow reads these two options back when the dialog is next shown on its own.
        context_->Options->SaveEditorInteger(kOptExportWidth, GetWidth());
        context_->Options->SaveEditorInteger(kOptExportHeight, GetHeight());
    };
}

// The members, formats_ among them, are destroyed after this body and before the base class.
// Detaching the forms here keeps the tab from holding a child that its format has already taken
// with it.
TPlotExportFormBase::~TPlotExportFormBase() {
    // The option forms belong to the formats; they leave their tab first.
    for (auto& f : formats_)
        if (TEditorForm* form = f->OptionsForm(false)) form->SetParent(nullptr);
}

void TPlotExportFormBase::BuildPicture() {
    LFormat = EditorLabel(this, TabPicture, "LFormat", "&Format", 8, 6, 60);
    LBFormat = MakeControl<TListBox>(this, TabPicture, "LBFormat", 8, 22, 120, 180);
    // Sorting makes the list order differ from the order of formats_, so an item index must not be
    // used on that vector; SelectedFormat takes the format from the item's object instead.
    LBFormat->SetSorted(true);
    LFormat->FocusControl = LBFormat;
    PageOptions = MakeControl<TPageControl>(this, TabPicture, "PageOptions", 136, 6, 280, 196);
    TabOptions = EditorTabSheet(this, PageOptions, "TabOptions", "Options");
    TabSize = EditorTabSheet(this, PageOptions, "TabSize", "Size");
    EditorLabel(this, TabSize, "LWidth", "&Width:", 8, 12, 60);
    EWidth = MakeControl<TEdit>(this, TabSize, "EWidth", 70, 8, 50, 21);
    UDWidth = MakeControl<TUpDown>(this, TabSize, "UDWidth", 120, 8, 15, 21);
    EditorLabel(this, TabSize, "LHeight", "&Height:", 8, 40, 60);
    EHeight = MakeControl<TEdit>(this, TabSize, "EHeight", 70, 36, 50, 21);
    UDHeight = MakeControl<TUpDown>(this, TabSize, "UDHeight", 120, 36, 15, 21);
    for (TUpDown* ud : {UDWidth, UDHeight}) {
        ud->SetMin(0);
        // The same limit as kPictureSideMax, which PictureSide applies to typed text; the two have
        // to change together.
        ud->SetMax(3000);
    }
    UDWidth->SetAssociate(EWidth);
    UDHeight->SetAssociate(EHeight);
    CBAspect = MakeControl<TCheckBox>(this, TabSize, "CBAspect", 8, 66, 140, 17);
    CBAspect->SetCaption("&Keep aspect ratio");
    CBAspect->SetChecked(true);
    CBFileSize = MakeControl<TCheckBox>(this, TabPicture, "CBFileSize", 8, 210, 80, 17);
    CBFileSize->SetCaption("&File size:");
    LSize = EditorLabel(this, TabPicture, "LSize", "?", 92, 212, 200);

    // Connected after the initial values are set, so building the tab runs none of these handlers.
    LBFormat->OnClick = [this](TObject&) { FormatChange(); };
    EWidth->OnChange = [this](TObject&) { SizeChange(true); };
    EHeight->OnChange = [this](TObject&) { SizeChange(false); };
    CBFileSize->OnClick = [this](TObject&) { RefreshSizeLabel(); };
}

void TPlotExportFormBase::BuildNative() {
    CBNativeData = MakeControl<TCheckBox>(this, TabNative, "CBNativeData", 8, 8, 160, 17);
    CBNativeData->SetCaption("&Include Series data");
    CBNativeData->SetChecked(true);
    RGNative = MakeControl<TRadioGroup>(this, TabNative, "RGNative", 8, 32, 160, 90);
    RGNative->SetCaption("Format:");
    // NativeForm decodes these items by position: 1 is text, 2 is XML and everything else is
    // binary.
    for (const char* t : {"&Binary", "&Text", "&XML"}) RGNative->Items().Add(t);
    RGNative->SetItemIndex(0);
    CBNativeSize = MakeControl<TCheckBox>(this, TabNative, "CBNativeSize", 8, 132, 80, 17);
    CBNativeSize->SetCaption("&File size:");
    LNativeSize = EditorLabel(this, TabNative, "LNativeSize", "?", 92, 134, 200);
    BNativeView = MakeControl<TButton>(this, TabNative, "BNativeView", 180, 36, 75, 25);
    BNativeView->SetCaption("&View...");
    // One handler serves the three controls, since each of them can change the stream's size, and
    // the form picked also decides whether copying and viewing are possible.
    auto changed = [this](TObject&) {
        if (updating_) return;
        RefreshNativeSize();
        RefreshButtons();
    };
    CBNativeData->OnClick = changed;
    RGNative->OnClick = changed;
    CBNativeSize->OnClick = changed;
    BNativeView->OnClick = [this](TObject&) { NativeViewClick(); };
}

void TPlotExportFormBase::BuildData() {
    // Compact: the page fits the editor's tab.
    EditorLabel(this, TabData, "LSeries", "Se&ries:", 8, 8, 50);
    CBSeries = MakeControl<TComboFlat>(this, TabData, "CBSeries", 60, 4, 160, 21);
    CBDataPreview = MakeControl<TCheckBox>(this, TabData, "CBDataPreview", 240, 6, 80, 17);
    CBDataPreview->SetCaption("&Preview");
    RGFormat = MakeControl<TRadioGroup>(this, TabData, "RGFormat", 8, 28, 110, 80);
    RGFormat->SetCaption("&Format:");
    // The items stand in the order of TDataFormat; SetDataFormat casts the enum value straight to
    // an item index.
    for (const char* t : {"Text", "XML", "HTML Table", "Excel"}) RGFormat->Items().Add(t);
    RGFormat->SetItemIndex(0);
    auto* include = MakeControl<TGroupBox>(this, TabData, "GBInclude", 8, 110, 110, 82);
    include->SetCaption("Include");
    auto check = [&](const char* name, const char* caption, int top, bool checked) {
        auto* c = MakeControl<TCheckBox>(this, include, name, 8, top, 96, 16);
        c->SetCaption(caption);
        c->SetChecked(checked);
        return c;
    };
    CBIndex = check("CBIndex", "Point &Index", 14, false);
    CBLabels = check("CBLabels", "Point &Labels", 30, true);
    CBHeader = check("CBHeader", "&Header", 46, true);
    CBColors = check("CBColors", "Point &Colors", 62, false);
    auto* options = MakeControl<TGroupBox>(this, TabData, "GBOptions", 124, 28, 278, 86);
    options->SetCaption("Options");
    EditorLabel(this, options, "LDelim", "&Delimiter:", 8, 16, 66);
    CBDelim = MakeControl<TComboFlat>(this, options, "CBDelim", 80, 12, 70, 21);
    // The position carries the meaning: Delimiter, DataFilterIndex and the test for index 4
    // ("Custom") all depend on this order.
    for (const char* t : {"Space", "Tab", "Comma", "Colon", "Custom"}) CBDelim->Items().Add(t);
    CBDelim->SetItemIndex(1);
    ECustom = MakeControl<TEdit>(this, options, "ECustom", 154, 12, 22, 21);
    // One character is enough, because Delimiter takes just the first UTF-16 unit of this text.
    ECustom->SetMaxLength(1);
    ECustom->SetEnabled(false);
    EditorLabel(this, options, "LQuotes", "Text &Quotes:", 180, 16, 66);
    EQuotes = MakeControl<TEdit>(this, options, "EQuotes", 248, 12, 22, 21);
    EQuotes->SetMaxLength(1);
    EditorLabel(this, options, "LEncoding", "&Encoding:", 8, 40, 66);
    CBEncoding = MakeControl<TComboFlat>(this, options, "CBEncoding", 80, 36, 150, 21);
    for (const char* t : {"Ascii", "Big Endian Unicode", "Default", "Unicode", "UTF-7", "UTF-8"})
        CBEncoding->Items().Add(t);
    CBEncoding->SetItemIndex(2);
    CBEncoding->SetVisible(true);
    EditorLabel(this, options, "LXMLEnc", "&XML Encoding:", 8, 64, 72);
    CBXMLEnc = MakeControl<TComboBox>(this, options, "CBXMLEnc", 80, 60, 150, 21);
    for (const char* t : {"windows-1252", "ISO-8859-1", "UTF-8", "UTF-16"}) CBXMLEnc->Items().Add(t);
    auto* format = MakeControl<TGroupBox>(this, TabData, "GBFormat", 124, 116, 278, 66);
    format->SetCaption("Format");
    CBSeriesFormat = MakeControl<TCheckBox>(this, format, "CBSeriesFormat", 8, 14, 140, 17);
    CBSeriesFormat->SetCaption("Use Series Format");
    CBSeriesFormat->SetChecked(true);
    EditorLabel(this, format, "LValueFormat", "&Value Format:", 8, 40, 72);
    CBValueFormat = MakeControl<TComboBox>(this, format, "CBValueFormat", 80, 36, 160, 21);
    AddValueFormatChoices(CBValueFormat->Items());
    BValueFormat = MakeControl<TButton>(this, format, "BValueFormat", 244, 36, 24, 21);
    BValueFormat->SetCaption("...");
    MemoPreview = MakeControl<TMemo>(this, TabData, "MemoPreview", 124, 184, 278, 40);
    MemoPreview->SetReadOnly(true);
    // The preview stays hidden until DataChange finds its box ticked and something to show.
    MemoPreview->SetVisible(false);

    // Connected after the initial values, so filling the tab does not start an export preview.
    // Later changes made by FormShow are held back by updating_ inside DataChange.
    auto changed = [this](TObject&) { DataChange(); };
    for (TCheckBox* c : {CBIndex, CBLabels, CBHeader, CBColors, CBSeriesFormat, CBDataPreview}) c->OnClick = changed;
    RGFormat->OnClick = changed;
    CBSeries->OnChange = changed;
    CBEncoding->OnChange = changed;
    CBXMLEnc->OnChange = changed;
    CBValueFormat->OnChange = changed;
    EQuotes->OnChange = changed;
    ECustom->OnChange = changed;
    CBDelim->OnChange = [this](TObject&) {
        const bool custom = CBDelim->GetItemIndex() == 4;
        // Enabled before the focus test, because a disabled edit cannot take the focus.
        ECustom->SetEnabled(custom);
        if (custom && ECustom->CanFocus()) ECustom->SetFocus();
        DataChange();
    };
    BValueFormat->OnClick = [this](TObject&) {
        if (!EditFormatHook) return;
        // The hook edits a copy of the text, which goes back into the combo only when the hook
        // reports a change.
        std::string f = CBValueFormat->GetText();
        if (EditFormatHook(f)) {
            CBValueFormat->SetText(f);
            DataChange();
        }
    };
}

// ---- setting up ------------------------------------------------------------------------

void TPlotExportFormBase::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    // Context, panel and the embedded flag are set before FormShow, which reads all three: the
    // flag keeps it from applying the stored size of the standalone dialog to a page inside the
    // editor.
    context_ = &dialog.Context();
    panel_ = chart;
    embedded_ = true;
    hideNative_ = dialog.HiddenTabs.Contains(cetExportNative);
    BClose->SetVisible(false);
    FormShow();
    RefreshPage();
}

void TPlotExportFormBase::RefreshPage() {
    if (embedded_) {
        CBFileSize->SetChecked(false);
        TabNative->SetTabVisible(!hideNative_);
    }
    RefreshButtons();
}

// The clipboard comes from the panel's options, so without a panel there is none; CopyClick tests
// for null before using it.
IClipboard* TPlotExportFormBase::Clipboard() const { return panel_ ? panel_->Options().Clipboard : nullptr; }

// The base class has no data exporter, so its Data tab and the box for including series data are
// hidden. FormShow calls this each time it runs with a panel, and a derived form overrides it to
// offer more.
void TPlotExportFormBase::PrepareTabs() {
    TabData->SetTabVisible(false);
    CBNativeData->SetVisible(false);
}

// Brings the controls in line with the panel in two stages: values are filled in with the handlers
// held back, then the first format is selected and the dependent labels and buttons are worked out
// once.
void TPlotExportFormBase::FormShow() {
    if (!embedded_ && context_ && context_->Options) {
        SetWidth(context_->Options->ReadEditorInteger(kOptExportWidth, GetWidth()));
        SetHeight(context_->Options->ReadEditorInteger(kOptExportHeight, GetHeight()));
    }
    {
        // Without this guard, setting the width would run SizeChange, which would compute a height
        // from the aspect ratio of an earlier panel.
        TValueScope updating(updating_, true);
        RGFormat->SetItemIndex(0);
        if (panel_) {
            UDWidth->SetPosition(panel_->GetWidth());
            EWidth->SetText(std::to_string(panel_->GetWidth()));
            UDHeight->SetPosition(panel_->GetHeight());
            EHeight->SetText(std::to_string(panel_->GetHeight()));
            // A panel of 800 by 400 gives 2.0. A height of zero falls back to 1.0 and so avoids a
            // division by zero.
            aspect_ = panel_->GetHeight() > 0 ? static_cast<double>(panel_->GetWidth()) / panel_->GetHeight() : 1.0;
            PrepareTabs();
            FillFormats();
            CBDelim->SetItemIndex(1);
            ECustom->SetEnabled(false);
        }
        const std::string xmlName = XmlEncodingName();
        int i = CBXMLEnc->Items().IndexOf(xmlName);
        // A name outside the four built-in choices is appended, so the combo can still show it as
        // selected.
        if (i < 0) i = CBXMLEnc->Items().Add(xmlName);
        CBXMLEnc->SetItemIndex(i);
    }
    // This has to stay outside the guarded block above, because FormatChange returns at once while
    // updating_ is set.
    if (panel_) {
        if (LBFormat->Items().Count() > 0) LBFormat->SetItemIndex(0);
        FormatChange();
    }
    RefreshNativeSize();
    RefreshButtons();
}

void TPlotExportFormBase::FillFormats() {
    // The option forms leave the tab and the list drops its raw pointers before formats_ is
    // cleared; in another order both could still refer to destroyed formats for a while.
    for (auto& f : formats_)
        if (TEditorForm* form = f->OptionsForm(false)) form->SetParent(nullptr);
    LBFormat->Items().Clear();
    formats_.clear();
    pictureFilter_.clear();
    if (!context_) return;
    int counter = 0;
    for (const TClassInfo* cls : context_->ExportFormats) {
        std::unique_ptr<TPlotExportFormat> format = CreateExportFormat(*cls);
        // A class that yields no format is passed over before it is numbered, so it leaves no gap
        // between the numbers and the filter entries.
        if (!format) continue;
        format->Panel = panel_;
        // Numbering and appending to the filter happen in the same pass and order, because
        // SaveClick hands CurrentFilterIndex to the dialog together with pictureFilter_ and the
        // two have to agree.
        format->NumberFilterIndex(counter);
        if (!pictureFilter_.empty()) pictureFilter_ += "|";
        pictureFilter_ += format->SaveFilter();
        // The pointer is taken before the move below empties the local owner. It stays valid when
        // the vector grows, since only the unique_ptr moves and not the format itself.
        LBFormat->Items().AddObject(WithoutAmpersands(format->DisplayName()), format.get());
        formats_.push_back(std::move(format));
    }
}

// Null when nothing is selected or the list is empty, which callers have to allow for. The pointer
// is borrowed and ends with the next FillFormats.
TPlotExportFormat* TPlotExportFormBase::SelectedFormat() const {
    const int i = LBFormat->GetItemIndex();
    if (i < 0 || i >= LBFormat->Items().Count()) return nullptr;
    return dynamic_cast<TPlotExportFormat*>(LBFormat->Items().GetObject(i));
}

// ---- state ----------------------------------------------------------------------------

TExportTab TPlotExportFormBase::CurrentTab() const {
    // Any page other than Native and Data counts as Picture, also when no page is active.
    TTabSheet* s = PageControl1->GetActivePage();
    return s == TabNative ? TExportTab::Native : s == TabData ? TExportTab::Data : TExportTab::Picture;
}

TNativeForm TPlotExportFormBase::NativeForm() const {
    const int i = RGNative->GetItemIndex();
    return i == 1 ? TNativeForm::Text : i == 2 ? TNativeForm::Xml : TNativeForm::Binary;
}

std::string TPlotExportFormBase::NativeExtension() const {
    switch (NativeForm()) {
        case TNativeForm::Text: return "txt";
        case TNativeForm::Xml: return "xml";
        default: return "chart";
    }
}

TDataFormat TPlotExportFormBase::DataFormat() const {
    // An index of -1, with nothing selected, reads as Text.
    const int i = RGFormat->GetItemIndex();
    return i == 1 ? TDataFormat::Xml : i == 2 ? TDataFormat::Html : i == 3 ? TDataFormat::Excel : TDataFormat::Text;
}

void TPlotExportFormBase::SetDataFormat(TDataFormat format) { RGFormat->SetItemIndex(static_cast<int>(format)); }

char16_t TPlotExportFormBase::Delimiter() const {
    switch (CBDelim->GetItemIndex()) {
        case 0: return u' ';
        case 2: return u',';
        case 3: return u';';
        case 4: {
            const std::u16string custom = Utf8ToUtf16(ECustom->GetText());
            return custom.empty() ? u' ' : custom[0];
        }
        // Covers the Tab item at index 1 and also a combo without a selection.
        default: return u'\t';
    }
}

// Entries are counted from 1: Comma at index 2 gives 3, the csv entry. An unselected combo gives
// max(0, -1) + 1 = 1, so TempExtension can subtract one without going below zero.
int TPlotExportFormBase::DataFilterIndex() const {
    switch (DataFormat()) {
        case TDataFormat::Xml: return 6;
        case TDataFormat::Html: return 7;
        case TDataFormat::Excel: return 8;
        default: return std::max(0, CBDelim->GetItemIndex()) + 1;
    }
}

std::string TPlotExportFormBase::DataFilter() {
    std::string out;
    for (const char* e : kDataFilterEntries) {
        if (!out.empty()) out += "|";
        out += e;
    }
    return out;
}

bool TPlotExportFormBase::CanMail() {
    // The desktop is asked once and the answer is kept for the life of the form, a "no" for lack
    // of a context included. RefreshButtons therefore calls this only after it has found a context
    // with a temporary folder and a desktop.
    if (mailState_ < 0)
        mailState_ = context_ && context_->Desktop && context_->Desktop->CanMail && context_->Desktop->CanMail();
    return mailState_ == 1;
}

// Works out every enabled state afresh from the tab, the selections and the services present, so
// it can be called after any change and in any order.
void TPlotExportFormBase::RefreshButtons() {
    const TExportTab tab = CurrentTab();
    bool copy = false;
    switch (tab) {
        case TExportTab::Picture: copy = SelectedFormat() != nullptr; break;
        case TExportTab::Data: copy = CanExportData(); break;
        // Binary data has no text form for the clipboard; the line after the switch still lets it
        // be saved.
        case TExportTab::Native: copy = NativeForm() != TNativeForm::Binary; break;
    }
    const bool save = copy || tab == TExportTab::Native;
    // Cleared after save was derived from copy, so an Excel export can be saved and mailed but
    // neither copied nor previewed. Moving this line up would disable saving too.
    if (tab == TExportTab::Data && DataFormat() == TDataFormat::Excel) copy = false;
    BCopy->SetEnabled(copy);
    BSave->SetEnabled(save);
    const bool temp = context_ && context_->TempFolder && context_->Desktop;
    BSend->SetEnabled(save && temp && CanMail());
    BNativeView->SetEnabled(tab == TExportTab::Native && NativeForm() != TNativeForm::Binary);
    bool preview = copy && temp && context_->Desktop->Open;
    if (preview && tab == TExportTab::Picture) {
        TPlotExportFormat* f = SelectedFormat();
        // Only pictures ask the desktop for a program by extension; the native texts and the data
        // files are offered once opening is possible at all.
        preview = f && context_->Desktop->HasHandler && context_->Desktop->HasHandler(f->DefaultExtension());
    }
    BPreview->SetEnabled(preview);
    // Data: the delimiter for text only, encodings for text and XML.
    const TDataFormat df = DataFormat();
    CBDelim->SetEnabled(df == TDataFormat::Text);
    ECustom->SetEnabled(df == TDataFormat::Text && CBDelim->GetItemIndex() == 4);
    CBEncoding->SetEnabled(df == TDataFormat::Text || df == TDataFormat::Xml);
    CBXMLEnc->SetEnabled(df == TDataFormat::Xml);
    const bool own = !CBSeriesFormat->GetChecked();
    CBValueFormat->SetEnabled(own);
    BValueFormat->SetEnabled(own && static_cast<bool>(EditFormatHook));
}

void TPlotExportFormBase::FormatChange() {
    if (updating_) return;
    // The form of the format selected before is still a child of this tab, so everything is hidden
    // before the new form is shown.
    for (int i = TabOptions->ControlCount() - 1; i >= 0; --i) TabOptions->Controls(i)->SetVisible(false);
    TPlotExportFormat* f = SelectedFormat();
    TEditorForm* form = f ? f->OptionsForm(true) : nullptr;
    // A form without controls is treated like no form: the Options tab disappears and Size comes
    // to the front.
    if (form && form->ControlCount() > 0) {
        EmbedEditorForm(*form, *TabOptions);
        form->Show();
        TabOptions->SetTabVisible(true);
        PageOptions->SetActivePage(TabOptions);
    } else {
        TabOptions->SetTabVisible(false);
        PageOptions->SetActivePage(TabSize);
    }
    RefreshSizeLabel();
    RefreshButtons();
}

void TPlotExportFormBase::SizeChange(bool widthEdited) {
    if (updating_) return;
    // The other side follows only a side in range, and stays in range itself.
    const std::optional<int> edited = PictureSide((widthEdited ? EWidth : EHeight)->GetText());
    // With the ratio released or the typed side not valid yet, as while the field is empty, the
    // other side keeps its value and just the size label is refreshed.
    if (!CBAspect->GetChecked() || aspect_ <= 0 || !edited) return RefreshSizeLabel();
    {
        // Writing the other edit fires its own change handler; without the guard that call would
        // compute back and rewrite the field being typed in.
        TValueScope updating(updating_, true);
        // With a ratio of 2.0, a width of 500 gives a height of 250. A height of 2000 would give a
        // width of 4000, which the next line cuts to 3000, so the ratio is given up at the limit.
        const double other = widthEdited ? *edited / aspect_ : *edited * aspect_;
        const int side = static_cast<int>(std::min<long>(std::lround(other), kPictureSideMax));
        (widthEdited ? UDHeight : UDWidth)->SetPosition(side);
        (widthEdited ? EHeight : EWidth)->SetText(std::to_string(side));
    }
    RefreshSizeLabel();
}

std::optional<std::pair<int, int>> TPlotExportFormBase::PictureSize() {
    const std::optional<int> width = PictureSide(EWidth->GetText());
    const std::optional<int> height = PictureSide(EHeight->GetText());
    if (width && height) return std::make_pair(*width, *height);
    // A valid width means the height is at fault. When both are refused the width is reported
    // first, so the operator sees one message at a time.
    TEdit* field = width ? EHeight : EWidth;
    const std::string pattern = width ? GetLanguageText("ErrEksportWysokosc") : GetLanguageText("ErrEksportSzerokosc");
    ShowError(Format(pattern, {0, kPictureSideMax}));
    // The field may be unable to take the focus, for instance on a page that is not showing.
    if (field->CanFocus()) field->SetFocus();
    return std::nullopt;
}

// Both sides are checked before either is stored, so a refusal leaves the format's former size
// untouched.
bool TPlotExportFormBase::TakePictureSize(TPlotExportFormat& format) {
    const std::optional<std::pair<int, int>> size = PictureSize();
    if (!size) return false;
    format.Width = size->first;
    format.Height = size->second;
    return true;
}

std::string TPlotExportFormBase::GetLanguageText(std::string_view key) const {
    // Without a context the key itself serves as the text.
    return context_ ? context_->GetLanguageText(key) : std::string(key);
}

void TPlotExportFormBase::ShowError(const std::string& text) {
    // With no dialog service this leaves by an exception, so code after a call to it, such as the
    // nullopt returned by PictureSize, is not reached in that case.
    IDialogService* dialogs = context_ ? context_->Dialogs : nullptr;
    // Without the dialogs the error goes on to the application's box.
    if (!dialogs) throw Exception(text);
    dialogs->MessageBox(text, GetLanguageText("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
}

// The size is measured by really drawing the picture into memory, which can be slow for large
// sides; that is why it happens only while the box is ticked. SizeChange gets here on each edit.
void TPlotExportFormBase::RefreshSizeLabel() {
    TPlotExportFormat* f = SelectedFormat();
    // A side out of range is told when something is drawn, not per key.
    const std::optional<int> width = PictureSide(EWidth->GetText());
    const std::optional<int> height = PictureSide(EHeight->GetText());
    if (!CBFileSize->GetChecked() || !f || !width || !height) {
        LSize->SetCaption("?");
        return;
    }
    // The sides go in before DefaultSizeFromPanel runs, and that runs before the drawing;
    // otherwise the measurement would rest on the sides left from an earlier one.
    f->Width = *width;
    f->Height = *height;
    f->OptionsForm(true);
    f->DefaultSizeFromPanel();
    TMemoryStream memory;
    f->WriteToStream(memory);
    LSize->SetCaption(std::to_string(memory.GetSize()) + " bytes");
}

void TPlotExportFormBase::RefreshNativeSize() {
    if (!CBNativeSize->GetChecked() || !panel_) {
        LNativeSize->SetCaption("?");
        return;
    }
    // The result is used without a null test, here and in NativeText, so an override of
    // NativeStream has to return a stream even when it is empty.
    std::unique_ptr<TMemoryStream> s = NativeStream();
    LNativeSize->SetCaption(std::to_string(s->GetSize()) + " bytes");
}

// Buttons are refreshed even when no preview is wanted. Excel is never put into the memo, and if
// no exporter comes back the memo is emptied rather than left with old text.
void TPlotExportFormBase::DataChange() {
    if (updating_) return;
    RefreshButtons();
    const bool show = CBDataPreview->GetChecked() && DataFormat() != TDataFormat::Excel && CanExportData();
    MemoPreview->SetVisible(show);
    if (!show) return;
    std::unique_ptr<TPlotExportData> e = CreateDataExporter();
    MemoPreview->SetText(e ? e->ExportText() : std::string());
}

// ---- native, base ----------------------------------------------------------------------

std::unique_ptr<TMemoryStream> TPlotExportFormBase::NativeStream() {
    // The forms build on each other: the panel is streamed as binary, the binary is turned into
    // text, and the XML is made from that text. Without a panel the stream is empty.
    auto s = std::make_unique<TMemoryStream>();
    if (!panel_) return s;
    WriteComponentToStream(*panel_, *s);
    if (NativeForm() != TNativeForm::Binary) {
        std::string text = ObjectBinaryToText(s->DataString());
        s = std::make_unique<TMemoryStream>(text);
        if (NativeForm() == TNativeForm::Xml) ObjectTextToXml(*s, true);
    }
    // Rewound so that a reader starts at the first byte and not at the end of what was written.
    s->SetPosition(0);
    return s;
}

void TPlotExportFormBase::SaveNativeFile(const std::string& fileName, bool /*includeData*/) {
    if (!panel_) return;
    // The panel is made visible for streaming, so the file does not record it as hidden, and its
    // own state is put back on both the normal and the failing path.
    const bool visible = panel_->GetVisible();
    panel_->SetVisible(true);
    // Streamed into memory first: a failing panel leaves the old file.
    TMemoryStream bytes;
    try {
        WriteComponentToStream(*panel_, bytes);
    } catch (...) {
        panel_->SetVisible(visible);
        throw;
    }
    panel_->SetVisible(visible);
    // The old file is touched only here, once the whole panel is in memory and its visibility is
    // restored.
    bytes.SaveToFile(fileName);
}

std::string TPlotExportFormBase::NativeText() {
    // The XML form is UTF-16LE as its declaration says; the texts go on as
    // UTF-8.
    const std::string bytes = NativeStream()->DataString();
    // The bytes themselves tell the encoding. FF FE 3C 00 loses its two-byte mark and becomes "<"
    // in UTF-8; a UTF-8 mark is just cut off, and unmarked bytes pass as they are.
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16LEBytesToUtf8(bytes.substr(2));
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    return bytes;
}

// ---- actions --------------------------------------------------------------------------

void TPlotExportFormBase::CopyClick() {
    // A missing clipboard or exporter, or a refused size, ends the action without copying. Binary
    // is tested again because this method is public and can be called without the button.
    switch (CurrentTab()) {
        case TExportTab::Picture:
            if (TPlotExportFormat* f = SelectedFormat())
                if (TakePictureSize(*f)) f->CopyPicture();
            break;
        case TExportTab::Data:
            if (IClipboard* clip = Clipboard())
                if (std::unique_ptr<TPlotExportData> e = CreateDataExporter()) e->CopyToClipboard(*clip);
            break;
        case TExportTab::Native:
            if (NativeForm() == TNativeForm::Binary) break;
            if (IClipboard* clip = Clipboard()) clip->SetText(NativeText());
            break;
    }
}

// Picks the format by the file's extension in three steps: a format's default extension, then the
// other entries of each format's filter, then the list's selection. Case is ignored, so "plot.PNG"
// and "plot.png" find the same format. The result may be null.
TPlotExportFormat* TPlotExportFormBase::FormatForFile(const std::string& fileName) {
    std::string ext = ExtractFileExt(fileName);
    if (!ext.empty()) ext.erase(0, 1);
    const std::string upper = UpperCase(ext);
    if (!upper.empty()) {
        for (auto& f : formats_)
            if (UpperCase(f->DefaultExtension()) == upper) return f.get();
        // Another entry of a format's filter (the old metafile form).
        for (auto& f : formats_) {
            // The k-th entry of a format has the number FilterIndex + k in the joined filter: with
            // a FilterIndex of 4, the second entry (k = 1) is asked for as 5.
            const std::vector<std::string> exts = FilterExtensions(f->SaveFilter());
            for (size_t k = 0; k < exts.size(); ++k)
                if (UpperCase(exts[k]) == upper && f->AcceptsFilterIndex(f->FilterIndex + static_cast<int>(k)))
                    return f.get();
        }
    }
    return SelectedFormat();
}

// The name's extension wins over the selected format, so the size is put into the format that will
// really write the file.
void TPlotExportFormBase::SavePictureAs(const std::string& fileName) {
    TPlotExportFormat* f = FormatForFile(fileName);
    if (!f || !TakePictureSize(*f)) return;
    f->SavePicture(fileName);
}

// Writes to exactly the name given, with no dialog and no change of extension; WriteTempFile
// relies on this to return the name that was written.
void TPlotExportFormBase::WriteExport(const std::string& fileName) {
    switch (CurrentTab()) {
        case TExportTab::Picture: SavePictureAs(fileName); break;
        case TExportTab::Native: SaveNativeFile(fileName, CBNativeData->GetChecked()); break;
        case TExportTab::Data:
            if (std::unique_ptr<TPlotExportData> e = CreateDataExporter()) e->SaveToFile(fileName);
            break;
    }
}

void TPlotExportFormBase::SaveClick() {
    // Without a dialog service there is no way to ask for a name, so nothing is saved.
    IDialogService* dialogs = context_ ? context_->Dialogs : nullptr;
    if (!dialogs) return;
    TFileDialogOptions o;
    o.InitialDir = InitialFolder;
    o.OverwritePrompt = true;
    switch (CurrentTab()) {
        case TExportTab::Picture: {
            TPlotExportFormat* f = SelectedFormat();
            // A refused size is told before a file name is asked for.
            if (!f || !PictureSize()) return;
            // The joined filter offers every format, so the operator can switch to another one in
            // the dialog; SavePictureAs then follows the extension of the name returned.
            o.Filter = pictureFilter_;
            o.DefaultExt = f->DefaultExtension();
            o.FilterIndex = f->CurrentFilterIndex();
            const TFileDialogResult r = dialogs->SaveFile(o);
            // A name typed without an extension gets that of the selected format, so FormatForFile
            // has something to match.
            if (r.Ok) SavePictureAs(ApplyDefaultExt(r.FileName, o.DefaultExt));
            break;
        }
        case TExportTab::Native: {
            const std::string ext = NativeExtension();
            o.DefaultExt = ext;
            o.Filter = std::string(kNativeFilterTitle) + " (*." + ext + ")|*." + ext;
            const TFileDialogResult r = dialogs->SaveFile(o);
            // Here the form picked on the tab wins over the typed name: with Text selected,
            // "a.xml" is saved as "a.txt".
            if (r.Ok) SaveNativeFile(ChangeFileExt(r.FileName, "." + ext), CBNativeData->GetChecked());
            break;
        }
        case TExportTab::Data: {
            o.Filter = DataFilter();
            o.FilterIndex = DataFilterIndex();
            // The index that comes back chooses the format below: 7 gives 7 - 5 = 2, which is
            // Html, and everything outside 6 to 8 means Text. It is set before the exporter is
            // created, so the exporter can read the new choice.
            const TFileDialogResult r = dialogs->SaveFile(o);
            if (!r.Ok) return;
            // The filter picks the format; a text entry keeps the delimiter.
            SetDataFormat(r.FilterIndex > 5 && r.FilterIndex <= 8 ? static_cast<TDataFormat>(r.FilterIndex - 5)
                                                                  : TDataFormat::Text);
            if (std::unique_ptr<TPlotExportData> e = CreateDataExporter()) e->SaveToFile(r.FileName);
            break;
        }
    }
}

std::string TPlotExportFormBase::TempExtension() {
    switch (CurrentTab()) {
        case TExportTab::Picture: return SelectedFormat() ? SelectedFormat()->DefaultExtension() : std::string();
        case TExportTab::Native: return NativeExtension();
        // Excel has filter index 8 and so takes position 7, "xls". The at() call throws if the
        // filter list and the index ever stop matching.
        case TExportTab::Data: return FilterExtensions(DataFilter()).at(static_cast<size_t>(DataFilterIndex() - 1));
    }
    return {};
}

std::string TPlotExportFormBase::WriteTempFile() {
    if (!context_ || !context_->TempFolder) throw Exception("Can not find Temp folder");
    // Asked before a folder is made, so a refused size leaves no empty folder behind.
    if (CurrentTab() == TExportTab::Picture && !PictureSize()) return {};
    // A folder of its own per export: a mail program still reading an
    // earlier attachment keeps it as it was.
    std::string folder;
    for (;;) {
        // The name is joined without a separator, so Path() has to end in a slash.
        folder = context_->TempFolder->Path() + "export-" + std::to_string(++tempCount_);
        // mkdir creates the folder or fails in one step, so an existing one is never reused; the
        // loop then tries the next number, "export-2" after "export-1". Mode 0700 keeps other
        // users out. Any other error ends the loop with an exception.
        if (::mkdir(folder.c_str(), 0700) == 0) break;
        if (errno != EEXIST) throw EFCreateError("Cannot create folder \"" + folder + "\".");
    }
    const std::string file = folder + "/" + kExportTempBaseName + "." + TempExtension();
    WriteExport(file);
    // Stored after the export succeeded, so a throwing export leaves the previous name in place.
    lastTemp_ = file;
    return file;
}

void TPlotExportFormBase::SendClick() {
    // A yes here proves that context and desktop exist, which is why both are used further down
    // without another test.
    if (!CanMail()) {
        BSend->SetEnabled(false);
        ShowError(GetLanguageText("ErrEksportBrakPoczty"));
        return;
    }
    const std::string file = WriteTempFile();
    // An empty name means the size was refused and the operator has already been told, so no
    // second message follows.
    if (file.empty()) return;
    // The file stays: the mail program reads it after xdg-email returns;
    // it goes with the private folder when the program ends.
    if (!context_->Desktop->Mail || !context_->Desktop->Mail(file, kExportTempBaseName))
        ShowError(GetLanguageText("ErrEksportPoczta"));
}

void TPlotExportFormBase::PreviewClick() {
    if (!context_ || !context_->Desktop || !context_->Desktop->Open) return;
    // The file is written anew for each preview, so a program still showing an earlier one keeps
    // its own copy.
    const std::string file = WriteTempFile();
    if (file.empty()) return;
    if (!context_->Desktop->Open(file))
        ShowError(Format(GetLanguageText("ErrEksportPodglad"), {TempExtension()}));
}

void TPlotExportFormBase::NativeViewClick() {
    if (NativeForm() == TNativeForm::Binary) return;
    // The hook replaces the built-in viewer altogether; returning here keeps the text from being
    // shown twice.
    if (ViewTextHook) return ViewTextHook(NativeText());
    // The chart editor's text editor, read-only.
    std::string text = NativeText();
    // The editor is given a local copy that is dropped afterwards, so viewing cannot alter the
    // panel.
    EditText(this, text, true, context_);
}

}  // namespace qmx
