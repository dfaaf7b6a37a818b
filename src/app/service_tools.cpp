/*
 * Fills three tabs of the service page: a terminal with a form for sending typed frames, a chart
 * of the converter readouts, and the sniffer's switches and grids. The constructor hooks the link,
 * the settings and the chart timer at once, while the controls come later from MakeControls, so
 * what arrives in between finds null pointers and is not shown. Received data runs from the link's
 * hooks into the Show and Write methods, which fill bounded lists, labels, the chart and the
 * recording files; the buttons and the chart timer send frames the other way. The flag showing_
 * marks check box changes made by the code, so that the click handlers ignore them. The token
 * life_ lets hooks and posted messages notice that the window has gone.
 */
#include "app/service_tools.h"

#include <algorithm>
#include <string_view>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/message_boxes.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/service/service_frames.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"

namespace qmx {

namespace {

// The room of a monitoring tab in the window's smallest size (800 x 600); a
// tab built smaller is laid out for this, larger ones for what they have.
constexpr int kTabMinWidth = 792;
constexpr int kTabMinHeight = 470;
// Height of the frame group at the foot of the terminal tab.
constexpr int kFrameGroupHeight = 186;
// A list's room besides its text: the text's 2 pixel indent, both borders,
// the vertical scroll bar and a little to spare.
constexpr int kListChrome = 2 + 2 * 2 + 20 + 4;
// The widest tick count a trace line starts with.
constexpr const char* kWidestTick = "4294967295";

// Texts measured in a control's font, on one small bitmap for all of them.
class TTextMeasure {
public:
    // The bitmap is there only to lend a canvas that can measure; nothing is drawn on it, so its 8
    // x 8 size does not limit the text. The font is taken here, so a control's font must be set
    // before it is measured.
    explicit TTextMeasure(TControl& control) {
        bitmap_.SetSize(8, 8);
        bitmap_.Canvas().Font().Assign(control.Font());
    }
    int Width(const std::string& text) { return bitmap_.Canvas().TextWidth(text); }

private:
    TBitmap bitmap_;
};

// The width of a text in a control's font.
int TextWidthIn(TControl& control, const std::string& text) { return TTextMeasure(control).Width(text); }

// The widest monitor text of a frame of `bytes` bytes in a control's font:
// each byte as the font's widest hexadecimal digit twice and ",".
std::string WidestFrameText(TControl& control, int bytes) {
    // One measure serves all the digits and lengths here, instead of a new bitmap for each text.
    TTextMeasure measure(control);
    char widest = '0';
    int widestWidth = 0;
    for (const char digit : std::string_view("0123456789ABCDEF")) {
        const int w = measure.Width(std::string(2, digit));
        // Only a strictly wider digit replaces the last choice, so in a font whose digits are all
        // equally wide '0' stays.
        if (w > widestWidth) widestWidth = w, widest = digit;
    }
    std::string s;
    // The comma follows the last byte too: 2 bytes with 'D' as the widest digit give "DD,DD,", and
    // 16 bytes give 48 characters.
    for (int i = 0; i < bytes; ++i) s += std::string(2, widest) + ",";
    return s;
}

// A list box as the bounded lists see it.
struct TListLines {
    // The list is held by reference, so the adapter must not outlive the call it is made for.
    TListBox& Box;
    int Count() const { return Box.Items().Count(); }
    void DeleteFirst() { Box.Items().Delete(0); }
    void Add(const std::string& line) { Box.Items().Add(line); }
    void SelectLast() { Box.SetItemIndex(Box.Items().Count() - 1); }
};

// The pointer is followed without a test, so callers make sure first that the list has been built.
void AddLine(TListBox* box, const std::string& line, int bound) { AddBoundedListLine(*box, line, bound); }

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const std::string& caption, int left,
                  int top, int width) {
    auto* l = MakeControl<TLabel>(owner, parent, name, left, top, width, 16);
    l->SetCaption(caption);
    return l;
}

// A field for whole numbers without a sign, stepped by 1. The limits are set before the value, so
// that the value meets the range it is meant for and not the one the control was made with.
TRealSpinEdit* MakeSpin(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                        double min, double max, double value) {
    auto* e = MakeControl<TRealSpinEdit>(owner, parent, name, left, top, width, 24);
    e->SetPrecision(0);
    e->SetMinus(false);
    e->SetMinValue(min);
    e->SetMaxValue(max);
    e->SetIncrement(1);
    e->SetValue(value);
    return e;
}

TCheckBox* MakeBox(TComponent* owner, TWinControl* parent, const char* name, const std::string& caption, int left,
                   int top, int width) {
    auto* b = MakeControl<TCheckBox>(owner, parent, name, left, top, width, 20);
    b->SetCaption(caption);
    return b;
}

// The sniffer boxes' captions, in TSnifferBox order.
constexpr std::array<const char*, kSnifferBoxCount> kSnifferCaptions{"Monitoruj",
                                                                     "Zapisz do pliku",
                                                                     "Uruchom przy starcie",
                                                                     "Wys\u0142ane",
                                                                     "Odebrane",
                                                                     "ADC",
                                                                     "DSP",
                                                                     "SYS",
                                                                     "B\u0142\u0119dy CRC",
                                                                     "Dane",
                                                                     "Kom. powitalny"};

}  // namespace

// The way in for other units that keep a bounded list; the lists here reach it through AddLine.
void AddBoundedListLine(TListBox& box, const std::string& line, int bound) {
    TListLines lines{box};
    AddBoundedLine(lines, line, bound);
}

// The sniffer is given the logs by reference in the initialiser list, so logs_ has to be
// constructed before sniffer_. The sniffer's hooks are filled in before WireLink, whose settings
// hook calls into the sniffer.
TServiceTools::TServiceTools(TMainForm& form, TQmxApplication& shell)
    : form_(form), shell_(shell), sniffer_(shell.Settings, *logs_) {
    // A changed sniffer flag counts for the link's threads only once SettingsChanged has handed
    // them the new set of values.
    sniffer_.ApplyFlags = [this] { shell_.SettingsChanged(); };
    sniffer_.LogFolder = [this] { return shell_.Paths().WritableFolder(); };
    sniffer_.ShowError = [this](const std::string& key) {
        // Without a language text for the title the key itself is shown, so the message box does
        // not appear with an empty caption.
        std::string caption = Text("ErrInfo");
        shell_.Dialogs().MessageBox(Text(key.c_str()), caption.empty() ? "ErrInfo" : caption, TMsgButtons::OK,
                                    TMsgIcon::Error);
    };
    WireLink();
    // The timer can tick before MakeControls has run; ChartShown answers false for a check box
    // that is not there yet.
    form_.Timer("SerwisWykresTimer")->OnTimer = [this](TObject& s) { SerwisWykresTimerTimer(s); };
}

void TServiceTools::MakeControls() {
    // The first tab's pointer tells whether the tabs exist. A second call must not build them
    // again: it would double the controls and wrap the page control's OnChange once more.
    if (SerwisTerminalTabSheet) return;
    BuildTerminalTab();
    BuildChartTab();
    BuildSnifferTab();
    // Counts reported before the label existed were dropped by ShowCrcErrorCount, so the link's
    // present count is fetched once here.
    ShowCrcErrorCount(shell_.Link().State.CrcErrorCount.load());
}

TServiceTools::~TServiceTools() {
    // The settings belong to the shell and live on after this object, and their hook captures this
    // object, so it has to go first.
    if (shell_.Settings.OnMonitorAutoStarted) shell_.Settings.OnMonitorAutoStarted = nullptr;
    // The link's log hooks share ownership of the logs, so the object may live on after this;
    // closing it here does not wait for the last of them to let go.
    logs_->Close();
}

std::string TServiceTools::Text(const char* key) const { return shell_.Language().GetLanguageText(key); }

// ---- building ----------------------------------------------------------------------

TTabSheet* TServiceTools::AddTab(const char* name, const char* caption) {
    return form_.ServicePage().AddTab(name, caption);
}

void TServiceTools::BuildTerminalTab() {
    SerwisTerminalTabSheet = AddTab("SerwisTerminalTabSheet", "Terminal");
    TTabSheet* tab = SerwisTerminalTabSheet;
    // A tab that has not been laid out yet may report a small client area, so the smallest
    // window's size is the lower limit for the layout.
    const int width = std::max(tab->ClientWidth(), kTabMinWidth);
    const int height = std::max(tab->ClientHeight(), kTabMinHeight);
    // Above: the three lists side by side, wide enough for their widest
    // lines, growing downwards with the window, and the check boxes beside
    // them; below: the frame group across the tab.
    const int groupTop = height - 4 - kFrameGroupHeight;
    // At the least height of 470 the frame group starts at 470 - 4 - 186 = 280 and the lists are
    // 272 high: they run from 4 to 276 and leave 4 pixels before the group.
    const int listHeight = groupTop - 8;
    // The width of 100 is provisional: the final one is measured in the list's own font, for which
    // the list has to exist first. The two lists after it are made the same way.
    SerwisTerminalListBox = MakeControl<TListBox>(&form_, tab, "SerwisTerminalListBox", 4, 4, 100, listHeight);
    // A frame that failed its CRC check: its bytes, the CRC and "[ER]".
    const std::string crcLine = WidestFrameText(*SerwisTerminalListBox, 16) + "DD[ER]";
    // The constant adds 2 + 4 + 20 + 4 = 30 pixels to the text, so the longest line fits beside
    // the scroll bar.
    SerwisTerminalListBox->SetWidth(TextWidthIn(*SerwisTerminalListBox, crcLine) + kListChrome);
    int left = SerwisTerminalListBox->GetLeft() + SerwisTerminalListBox->GetWidth() + 4;
    SerwisTerminalLicznikListBox =
        MakeControl<TListBox>(&form_, tab, "SerwisTerminalLicznikListBox", left, 4, 80, listHeight);
    // The longest text a signed 32-bit number can have, sign included.
    SerwisTerminalLicznikListBox->SetWidth(TextWidthIn(*SerwisTerminalLicznikListBox, "-2147483648") + kListChrome);
    left += SerwisTerminalLicznikListBox->GetWidth() + 4;
    SerwisTerminalPoziomListBox =
        MakeControl<TListBox>(&form_, tab, "SerwisTerminalPoziomListBox", left, 4, 48, listHeight);
    SerwisTerminalPoziomListBox->SetWidth(std::max(48, TextWidthIn(*SerwisTerminalPoziomListBox, "255") + kListChrome));
    // Anchored at top and bottom, the lists grow with the tab, while the frame group below keeps
    // its height and moves down.
    for (TListBox* list : {SerwisTerminalListBox, SerwisTerminalLicznikListBox, SerwisTerminalPoziomListBox})
        list->SetAnchors(akLeft | akTop | akBottom);
    left += SerwisTerminalPoziomListBox->GetWidth() + 8;
    // The lists' widths depend on the font, so the room left over can become small; the boxes keep
    // at least 120 pixels even then.
    const int boxWidth = std::max(120, width - 4 - left);
    SerwisTerminalWyswietlajDaneCheckBox =
        MakeBox(&form_, tab, "SerwisTerminalWyswietlajDaneCheckBox", "Wy\u015bwietlaj dane", left, 4, boxWidth);
    SerwisTerminalZapisDaneCheckBox =
        MakeBox(&form_, tab, "SerwisTerminalZapisDaneCheckBox", "Zapis danych", left, 28, boxWidth);
    SerwisTerminalWyczyscButton = MakeControl<TButton>(&form_, tab, "SerwisTerminalWyczyscButton", left, 54, 100, 26);
    SerwisTerminalWyczyscButton->SetCaption("Wyczy\u015b\u0107");

    // The handler below captures this reference by reference and so refers to the link's own
    // flags, not to a local of this method. It stays usable for as long as the link lives.
    TReceiveMonitorFlags& flags = shell_.Link().Receive.Flags;
    SerwisTerminalWyswietlajDaneCheckBox->OnClick = [this, &flags](TObject&) {
        flags.TerminalShowData = SerwisTerminalWyswietlajDaneCheckBox->GetChecked();
    };
    SerwisTerminalZapisDaneCheckBox->OnClick = [this](TObject& s) { SerwisTerminalZapisDaneCheckBoxClick(s); };
    SerwisTerminalWyczyscButton->OnClick = [this](TObject& s) { SerwisTerminalWyczyscButtonClick(s); };
    BuildFrameGroup(tab, TRect{4, groupTop, width - 4, groupTop + kFrameGroupHeight});
}

// The chart and its series are owned by the form, and the pointers kept here only refer to them.
// ShowConverterReadout takes the chart's pointer as the sign that the labels and series are there
// too.
void TServiceTools::BuildChartTab() {
    SerwisWykresTabSheet = AddTab("SerwisWykresTabSheet", "Wykres");
    TTabSheet* tab = SerwisWykresTabSheet;

    SerwisWykresChart = new TChart(&form_, &shell_.ChartLibrary());
    SerwisWykresChart->SetName("SerwisWykresChart");
    SerwisWykresChart->SetParent(tab);
    SerwisWykresChart->SetBounds(4, 4, 500, 290);
    // The chart draws with the shell's shared panel unit and engine context, so both have to
    // outlive it.
    SerwisWykresChart->SetPanelUnit(&shell_.ChartPanelUnit());
    SerwisWykresChart->SetEngineContext(&shell_.ChartEngine());
    SerwisWykresChart->SetView3D(false);
    SerwisWykresChart->Legend().SetVisible(false);
    static constexpr std::array<const char*, kServiceChartSeries> kSeriesNames{
        "SerwisWykresAdc0LineSeries", "SerwisWykresAdc1LineSeries", "SerwisWykresAdc2LineSeries",
        "SerwisWykresAdc3LineSeries", "SerwisWykresAdc4LineSeries"};
    static constexpr std::array<TColor, kServiceChartSeries> kSeriesColors{clRed, clGreen, clBlue, clFuchsia, clOlive};
    for (int k = 0; k < kServiceChartSeries; ++k) {
        auto* s = new TLineSeries(&form_);
        s->SetName(kSeriesNames[k]);
        s->SetSeriesColor(kSeriesColors[k]);
        // Attached in index order, so series k, its colour, its value label and entry k of a
        // readout belong together; a change of order has to be made in all the tables.
        SerwisWykresChart->AttachSeries(*s);
        SerwisWykresAdcLineSeries[k] = s;
    }

    static constexpr std::array<const char*, kServiceChartSeries> kCaptions{
        "B\u0142\u0105d Temp. Ob.", "B\u0142\u0105d Stab.", "Temp. Ob.", "Temp. Lasera", "Adc 4"};
    static constexpr std::array<const char*, kServiceChartSeries> kLabelNames{
        "SerwisWykresAdc0ValueLabel", "SerwisWykresAdc1ValueLabel", "SerwisWykresAdc2ValueLabel",
        "SerwisWykresAdc3ValueLabel", "SerwisWykresAdc4ValueLabel"};
    static constexpr std::array<const char*, kServiceChartSeries> kCaptionNames{
        "SerwisWykresAdc0Label", "SerwisWykresAdc1Label", "SerwisWykresAdc2Label", "SerwisWykresAdc3Label",
        "SerwisWykresAdc4Label"};
    for (int k = 0; k < kServiceChartSeries; ++k) {
        // The five rows stand at 8, 26, 44, 62 and 80, which leaves the next label free to start
        // at 104.
        const int top = 8 + 18 * k;
        MakeLabel(&form_, tab, kCaptionNames[k], kCaptions[k], 512, top, 110);
        SerwisWykresAdcValueLabel[k] = MakeLabel(&form_, tab, kLabelNames[k], "0", 626, top, 60);
    }
    MakeLabel(&form_, tab, "SerwisWykresParametrZLabel", "z", 512, 104, 30);
    SerwisWykresParametrZValueLabel = MakeLabel(&form_, tab, "SerwisWykresParametrZValueLabel", "0", 546, 104, 60);
    MakeLabel(&form_, tab, "SerwisWykresParametrK1Label", "k1", 512, 122, 30);
    SerwisWykresParametrK1ValueLabel = MakeLabel(&form_, tab, "SerwisWykresParametrK1ValueLabel", "0", 546, 122, 60);
    MakeLabel(&form_, tab, "SerwisWykresStanLabel", "Stan", 512, 140, 30);
    SerwisWykresStanValueLabel = MakeLabel(&form_, tab, "SerwisWykresStanValueLabel", "", 546, 140, 220);

    SerwisWykresWyswietlajWykresCheckBox =
        MakeBox(&form_, tab, "SerwisWykresWyswietlajWykresCheckBox", "Wy\u015bwietlaj wykres", 512, 166, 170);
    MakeLabel(&form_, tab, "SerwisWykresOdstepLabel", "Odst\u0119p [x100ms]", 512, 196, 110);
    // The interval and the number of points have no handler of their own: they are read at each
    // tick and at each readout, so a change takes effect at the next one.
    SerwisWykresOdstepRealSpinEdit = MakeSpin(&form_, tab, "SerwisWykresOdstepRealSpinEdit", 626, 192, 60,
                                              kReadoutIntervalMin, kReadoutIntervalMax, kReadoutIntervalDefault);
    MakeLabel(&form_, tab, "SerwisWykresPunktyLabel", "Ilo\u015b\u0107 punkt\u00f3w", 512, 224, 110);
    SerwisWykresPunktyRealSpinEdit = MakeSpin(&form_, tab, "SerwisWykresPunktyRealSpinEdit", 626, 220, 60,
                                              kChartPointsMin, kChartPointsMax, kChartPointsDefault);
    SerwisWykresZapisWykresCheckBox =
        MakeBox(&form_, tab, "SerwisWykresZapisWykresCheckBox", "Zapis danych z wykresu", 512, 252, 190);
    SerwisWykresZapisWykresCheckBox->OnClick = [this](TObject& s) { SerwisWykresZapisWykresCheckBoxClick(s); };
    // Runs for ticking and for clearing the box, so the same call starts the timer and stops it.
    SerwisWykresWyswietlajWykresCheckBox->OnClick = [this](TObject&) { ArmChartTimer(); };
}

void TServiceTools::BuildFrameGroup(TWinControl* page, const TRect& place) {
    // For a tab 792 wide the group is 784 wide. The frame list starts at 184 and gets 784 - 192 =
    // 592 pixels, so it ends at 776, 8 pixels before the group's edge.
    const int groupWidth = place.Right - place.Left, groupHeight = place.Bottom - place.Top;
    SerwisRamkaGroupBox =
        MakeControl<TGroupBox>(&form_, page, "SerwisRamkaGroupBox", place.Left, place.Top, groupWidth, groupHeight);
    SerwisRamkaGroupBox->SetAnchors(akLeft | akRight | akBottom);
    SerwisRamkaGroupBox->SetCaption("Wy\u015blij ramk\u0119");
    TGroupBox* g = SerwisRamkaGroupBox;
    SerwisRamkaSYSRadioButton = MakeControl<TRadioButton>(&form_, g, "SerwisRamkaSYSRadioButton", 8, 20, 50, 20);
    SerwisRamkaSYSRadioButton->SetCaption("SYS");
    // One button is chosen from the start, so a frame can be sent at once;
    // SerwisRamkaWyslijButtonClick also takes SYS when neither of the others is chosen.
    SerwisRamkaSYSRadioButton->SetChecked(true);
    SerwisRamkaADCRadioButton = MakeControl<TRadioButton>(&form_, g, "SerwisRamkaADCRadioButton", 60, 20, 50, 20);
    SerwisRamkaADCRadioButton->SetCaption("ADC");
    SerwisRamkaDSPRadioButton = MakeControl<TRadioButton>(&form_, g, "SerwisRamkaDSPRadioButton", 112, 20, 50, 20);
    SerwisRamkaDSPRadioButton->SetCaption("DSP");
    MakeLabel(&form_, g, "SerwisRamkaKomendaLabel", "Komenda [8b]", 8, 46, 90);
    MakeLabel(&form_, g, "SerwisRamkaDane1Label", "dane 1 [16b]", 8, 72, 90);
    MakeLabel(&form_, g, "SerwisRamkaDane2Label", "dane 2 [16b]", 8, 98, 90);
    SerwisRamkaKomendaRealSpinEdit =
        MakeSpin(&form_, g, "SerwisRamkaKomendaRealSpinEdit", 100, 42, 70, 0, kFrameCommandMax, 0);
    // An 8-bit command needs three digits at most, as in 255.
    SerwisRamkaKomendaRealSpinEdit->SetMaxLength(3);
    SerwisRamkaDane1RealSpinEdit =
        MakeSpin(&form_, g, "SerwisRamkaDane1RealSpinEdit", 100, 68, 70, 0, kFrameDataMax, 0);
    SerwisRamkaDane2RealSpinEdit =
        MakeSpin(&form_, g, "SerwisRamkaDane2RealSpinEdit", 100, 94, 70, 0, kFrameDataMax, 0);
    SerwisRamkaWyslijButton = MakeControl<TButton>(&form_, g, "SerwisRamkaWyslijButton", 8, 126, 78, 26);
    SerwisRamkaWyslijButton->SetCaption("Wyslij");
    SerwisRamkaWyczyscButton = MakeControl<TButton>(&form_, g, "SerwisRamkaWyczyscButton", 92, 126, 78, 26);
    SerwisRamkaWyczyscButton->SetCaption("Wyczy\u015b\u0107");
    // Stays empty until a readout arrives: ShowConverterReadout writes its third parameter here,
    // although the other readout labels are on the chart tab.
    ZNRLabel = MakeLabel(&form_, g, "ZNRLabel", "", 8, 158, 160);
    // The frame view takes the rest of the group, a frame to a line.
    SerwisRamkaListBox = MakeControl<TListBox>(&form_, g, "SerwisRamkaListBox", 184, 16,
                                               std::max(100, groupWidth - 192), groupHeight - 24);
    SerwisRamkaListBox->SetAnchors(akLeft | akTop | akRight | akBottom);

    SerwisRamkaWyslijButton->OnClick = [this](TObject& s) { SerwisRamkaWyslijButtonClick(s); };
    SerwisRamkaWyczyscButton->OnClick = [this](TObject& s) { SerwisRamkaWyczyscButtonClick(s); };
    // The send key works in each of the three number fields, so a frame can be typed and sent
    // without the mouse.
    for (TRealSpinEdit* e :
         {SerwisRamkaKomendaRealSpinEdit, SerwisRamkaDane1RealSpinEdit, SerwisRamkaDane2RealSpinEdit})
        e->OnKeyDown = [this](TObject& s, uint16_t& key, TShiftState) {
            SerwisRamkaKomendaRealSpinEditKeyDown(s, key);
        };
}

void TServiceTools::BuildSnifferTab() {
    SerwisSnifferTabSheet = AddTab("SerwisSnifferTabSheet", "Sniffer");
    TTabSheet* tab = SerwisSnifferTabSheet;
    // The boxes start from the sniffer's present flags, so settings loaded before the tabs were
    // built are not lost.
    const TSnifferBoxes initial = sniffer_.InitialBoxes();
    for (int k = 0; k < kSnifferBoxCount; ++k) {
        // The first three boxes form the left column and the rest the right one: k = 2 is row 2 on
        // the left, k = 3 is row 0 on the right, and k = 10 is row 7 at 8 + 22 * 7 = 162, which
        // ends above the captions at 196.
        const int column = k < 3 ? 0 : 1;
        const int row = k < 3 ? k : k - 3;
        TCheckBox* b =
            MakeBox(&form_, tab, kSnifferBoxNames[k], kSnifferCaptions[k], 8 + 170 * column, 8 + 22 * row, 160);
        // Set before OnClick is assigned, so the starting state is not taken for a click by the
        // user.
        b->SetChecked(initial[static_cast<size_t>(k)]);
        const auto box = static_cast<TSnifferBox>(k);
        // The box is captured by value, because the loop variable has gone by the time of a click.
        b->OnClick = [this, box](TObject&) { SnifferCheckBoxClick(box); };
        SnifferCheckBoxes[static_cast<size_t>(k)] = b;
    }
    MakeLabel(&form_, tab, "SnifferLiczbaBledowCRCLabel", "B\u0142\u0119dy CRC:", 8, 84, 80);
    SnifferLiczbaBledowCRCValueLabel = MakeLabel(&form_, tab, "SnifferLiczbaBledowCRCValueLabel", "0", 90, 84, 70);
    // The traces go only to the logs; the grids stay empty. Each has its
    // caption above it and a header row (tick, frame); the sent frames' grid
    // is as wide as a command, the received frames' one takes the rest.
    const int width = std::max(tab->ClientWidth(), kTabMinWidth);
    // With the least height of 470 the grids get 470 - 4 - 214 = 252 pixels.
    const int height = std::max(tab->ClientHeight(), kTabMinHeight);
    constexpr int kCaptionTop = 196, kGridTop = 214, kGridFontPoints = 10;
    SerwisWyslaneStringGrid =
        MakeControl<TStringGrid>(&form_, tab, "SerwisWyslaneStringGrid", 4, kGridTop, 100, height - 4 - kGridTop);
    // Measured in the font the window's resize rule gives grids at its own size.
    SerwisWyslaneStringGrid->Font().SetSize(kGridFontPoints);
    // The font size was set just before, because the measurement reads the grid's font as it is
    // now. ShowSnifferGridTitles works out the same tick width for the column.
    const int tickWidth = TextWidthIn(*SerwisWyslaneStringGrid, kWidestTick) + 8;
    // Room for the tick column, a frame of 8 bytes with 8 pixels to spare, the scroll margin and
    // the borders.
    SerwisWyslaneStringGrid->SetWidth(
        tickWidth + TextWidthIn(*SerwisWyslaneStringGrid, WidestFrameText(*SerwisWyslaneStringGrid, 8)) + 8 +
        kGridScrollMargin + 4);
    // The received frames' grid starts where the measured width of the other ends, so the sent
    // frames' grid must have its final width by now.
    const int receivedLeft = SerwisWyslaneStringGrid->GetLeft() + SerwisWyslaneStringGrid->GetWidth() + 4;
    SerwisOdebraneStringGrid = MakeControl<TStringGrid>(&form_, tab, "SerwisOdebraneStringGrid", receivedLeft, kGridTop,
                                                        width - 4 - receivedLeft, height - 4 - kGridTop);
    SerwisOdebraneStringGrid->Font().SetSize(kGridFontPoints);
    SerwisWyslaneStringGrid->SetAnchors(akLeft | akTop | akBottom);
    SerwisOdebraneStringGrid->SetAnchors(akLeft | akTop | akRight | akBottom);
    for (TStringGrid* grid : {SerwisWyslaneStringGrid, SerwisOdebraneStringGrid}) {
        // One fixed header row over one empty row. The row and column counts are set before the
        // fixed ones, which are parts of them.
        grid->SetColCount(2);
        grid->SetRowCount(2);
        grid->SetFixedCols(0);
        grid->SetFixedRows(1);
    }
    MakeLabel(&form_, tab, "SerwisWyslaneLabel", "Ramki wys\u0142ane", 4, kCaptionTop,
              SerwisWyslaneStringGrid->GetWidth());
    MakeLabel(&form_, tab, "SerwisOdebraneLabel", "Ramki odebrane", receivedLeft, kCaptionTop, 200);
    // Fills both grids and reads their client widths, so it comes after both have been made, sized
    // and given their rows.
    ShowSnifferGridTitles(kGridScrollMargin);

    // Showing the tab copies the boxes; a handler the container set runs too.
    TPageControl* tabs = form_.SerwisPageControl;
    // The earlier handler is copied and captured by value, since the assignment below replaces the
    // original.
    auto previous = tabs->OnChange;
    tabs->OnChange = [this, tabs, previous](TObject& s) {
        if (previous) previous(s);
        if (tabs->GetActivePage() == SerwisSnifferTabSheet) SerwisSnifferTabSheetShow(s);
    };
}

void TServiceTools::WireLink() {
    THeadLink& link = shell_.Link();
    // The token is watched, not owned, so the hooks do not keep it alive after this object has
    // gone. The test does not hold the window during the call either, so a guarded hook must run
    // in the thread that destroys the window.
    std::weak_ptr<int> alive = life_;
    TReceiveDisplay& d = link.Receive.Display;
    auto guard = [alive](auto fn) {
        return [alive, fn](const auto&... args) {
            if (!alive.expired()) fn(args...);
        };
    };
    // The logs are thread-safe; the hooks keep them for a thread that still
    // runs when the window has gone.
    d.LogReceivedFrame = [logs = logs_](const std::string& line) { logs->LogReceivedFrame(line); };
    link.Send.OnSentFrameTrace = [logs = logs_](const std::string& line) { logs->LogSentFrame(line); };
    d.ShowTerminalLine = guard([this](const std::string& l) { ShowTerminalLine(l); });
    d.WriteTerminalFileLine = guard([this](const std::string& l) { WriteTerminalFileLine(l); });
    d.ShowFrameViewLine = guard([this](const std::string& l) { ShowFrameViewLine(l); });
    d.WriteChartFileLine = guard([this](const std::string& l) { WriteChartFileLine(l); });
    d.ShowConverterReadout = guard([this](const TConverterReadout& r) { ShowConverterReadout(r); });
    d.ShowCrcErrorCount = guard([this](int32_t n) { ShowCrcErrorCount(n); });
    // The counter and level lists of the terminal, from each frame on page 12.
    frames_ = std::make_unique<TFrameSubscription>(
        link.Signal.Display,
        [this](const TSignalFrameView& v) {
            // Both lists are built in the same call, so testing one of them is enough. Each frame
            // adds a line to both under the same bound, which keeps counter and level of one frame
            // in the same row.
            if (v.Page != pgService || !SerwisTerminalLicznikListBox) return;
            AddLine(SerwisTerminalLicznikListBox, std::to_string(v.CounterValue), kTerminalListBound);
            AddLine(SerwisTerminalPoziomListBox, std::to_string(v.SignalLevel), kTerminalListBound);
        },
        TFrameShare::Every);

    TSettingsModel& settings = shell_.Settings;
    // The sniffer is told first and the boxes are read from it afterwards; the other way round
    // they would show the state before the automatic start.
    settings.OnMonitorAutoStarted = [this] {
        sniffer_.MonitorAutoStarted();
        ShowSnifferBoxes(sniffer_.InitialBoxes());
    };
}

// Can be called before the tabs exist: ShowSnifferBoxes then returns, and BuildSnifferTab reads
// the same flags later.
void TServiceTools::SettingsLoaded() { ShowSnifferBoxes(sniffer_.InitialBoxes()); }

void TServiceTools::ShowSnifferGridTitles(int scrollMargin) {
    // The two grids are made in one go, so the first stands for both.
    if (!SerwisWyslaneStringGrid) return;
    for (TStringGrid* grid : {SerwisWyslaneStringGrid, SerwisOdebraneStringGrid}) {
        // The titles are looked up at each call, so calling this again after a change of language
        // or size brings texts and column widths up to date.
        grid->SetCells(0, 0, Text("InfoSnifferCzas"));
        grid->SetCells(1, 0, Text("InfoSnifferRamka"));
        const int tickWidth = TextWidthIn(*grid, kWidestTick) + 8;
        grid->SetColWidths(0, tickWidth);
        // The frame column takes what is left but is never narrower than the tick column. With a
        // tick width of 90 and a margin of 20, a client width of 500 gives 390, while one of 150
        // would give 40 and so gets 90.
        grid->SetColWidths(1, std::max(tickWidth, grid->ClientWidth() - tickWidth - scrollMargin));
    }
}

void TServiceTools::ShowSnifferBoxes(const TSnifferBoxes& boxes) {
    // Made later, the boxes take the flags then.
    if (!SerwisSnifferTabSheet) return;
    // Setting a box can run its OnClick; with the flag up SnifferCheckBoxClick returns at once and
    // the shown state is not sent back to the sniffer as a choice.
    showing_ = true;
    for (int k = 0; k < kSnifferBoxCount; ++k)
        SnifferCheckBoxes[static_cast<size_t>(k)]->SetChecked(boxes[static_cast<size_t>(k)]);
    showing_ = false;
}

// ---- hand-overs ------------------------------------------------------------------------

void TServiceTools::ShowTerminalLine(const std::string& line) {
    if (!SerwisTerminalListBox) return;
    AddLine(SerwisTerminalListBox, line, kTerminalListBound);
}

void TServiceTools::WriteTerminalFileLine(const std::string& line) {
    // Taken before the write, so the message can name the file whatever a failed write does to the
    // recording.
    const std::string file = terminalRecording_.FileName();
    if (!terminalRecording_.WriteLine(line))
        RecordingFileNotWritten(file, SerwisTerminalZapisDaneCheckBox, shell_.Link().Receive.Flags.TerminalSaveData);
}

void TServiceTools::ShowFrameViewLine(const std::string& line) {
    if (!SerwisRamkaListBox) return;
    AddLine(SerwisRamkaListBox, line, kFrameViewListBound);
}

void TServiceTools::WriteChartFileLine(const std::string& line) {
    // Read before the write for the same reason as in WriteTerminalFileLine.
    const std::string file = chartRecording_.FileName();
    if (!chartRecording_.WriteLine(line))
        RecordingFileNotWritten(file, SerwisWykresZapisWykresCheckBox, shell_.Link().Receive.Flags.ChartSaveData);
}

void TServiceTools::ShowCrcErrorCount(int32_t count) {
    // A count that comes before the label exists is not lost: MakeControls asks the link for the
    // current one.
    if (!SnifferLiczbaBledowCRCValueLabel) return;
    SnifferLiczbaBledowCRCValueLabel->SetCaption(std::to_string(count));
}

void TServiceTools::ShowConverterReadout(const TConverterReadout& readout) {
    // The readouts answer the chart's and the page's requests.
    if (!SerwisWykresChart) return;
    const TConverterReadoutView v = ConverterReadoutView(readout);
    for (int k = 0; k < kServiceChartSeries; ++k)
        SerwisWykresAdcValueLabel[k]->SetCaption(std::to_string(v.Values[static_cast<size_t>(k)]));
    SerwisWykresParametrZValueLabel->SetCaption(std::to_string(v.ParameterZ));
    SerwisWykresParametrK1ValueLabel->SetCaption(std::to_string(v.ParameterK1));
    // This label stands in the terminal tab's frame group. The test of the chart at the top covers
    // it, because MakeControls builds the terminal tab before the chart tab.
    ZNRLabel->SetCaption(v.ThirdParameter);
    // The items of the ADC tab's state list.
    std::vector<std::string> states;
    // The state names come from the list of another tab. Without that list the vector stays empty,
    // and ConverterStateText has to cope with an index that has no name.
    if (const TComboBox* list = form_.ServicePage().ConverterStateList())
        for (int i = 0; i < list->Items().Count(); ++i) states.push_back(list->Items()[i]);
    SerwisWykresStanValueLabel->SetCaption(ConverterStateText(states, v.StateIndex));

    // chart_ keeps the values and the number of points allowed, and the series on screen only copy
    // it. The readout therefore goes in here first, and the loop then asks what changed.
    chart_.AddReadout(v.Values, SerwisWykresPunktyRealSpinEdit->GetValue());
    for (int k = 0; k < kServiceChartSeries; ++k) {
        TLineSeries* s = SerwisWykresAdcLineSeries[k];
        if (chart_.LastRemoved()) {
            // The first point goes and x runs 0, 1, 2 ... again.
            s->ClearPoints();
            // Dropping the oldest value shifts the x of all the others, so the series is filled
            // anew: 5, 6, 7 followed by 8 becomes 6, 7, 8 at x = 0, 1, 2.
            const std::vector<double>& values = chart_.Series(k);
            for (size_t i = 0; i < values.size(); ++i) s->AddPointXY(static_cast<double>(i), values[i]);
        } else {
            // While nothing is dropped, one point per series is enough: the fifth readout has a
            // point count of 5 and lands at x = 4.
            s->AddPointXY(static_cast<double>(chart_.PointCount() - 1), chart_.Series(k).back());
        }
    }
}

// ---- handlers ----------------------------------------------------------------------------

std::optional<std::string> TServiceTools::AskRecordingFile() {
    TFileDialogOptions o;
    std::string text = Text("FileText");
    // Keeps a usable filter for text files when the language has no text for it.
    if (text.empty()) text = "*.txt|*.txt";
    o.Filter = text + Text("FileAll");
    o.FilterIndex = 1;
    o.DefaultExt = "txt";
    const TFileDialogResult r =
        SaveFileAskingToReplace(shell_.Dialogs(), [this](std::string_view key) { return shell_.Language().GetLanguageText(key); }, o);
    // No value means that the user gave no file; the recording's BoxClicked gets this answer
    // through its callback.
    if (!r.Ok) return std::nullopt;
    return r.FileName;
}

void TServiceTools::RecordingFileNotCreated(const std::string& fileName) {
    shell_.Dialogs().MessageBox(FillLanguagePattern(Text("ErrUtwPlikZapis"), {fileName}), Text("ErrInfo"),
                                TMsgButtons::OK, TMsgIcon::Error);
}

// A recording whose file stopped taking lines (a full disk) is off: the box
// says so at once, the message once the frame's hand-over has returned (a
// box shown inside it would hold the reading thread).
void TServiceTools::RecordingFileNotWritten(const std::string& fileName, TCheckBox* box, std::atomic<bool>& flag) {
    // Cleared before anything else, so the receiving side sees as early as possible that no more
    // lines are wanted.
    flag = false;
    if (box && box->GetChecked()) {
        // Without the flag, clearing the box would run its click handler, which would treat the
        // failure as a click by the user and go to the recording again.
        showing_ = true;
        box->SetChecked(false);
        showing_ = false;
    }
    // The posted call may run after this object has gone, so it checks the token first. It holds
    // its own copy of the file name, as the reference may no longer be valid then.
    std::weak_ptr<int> alive = life_;
    shell_.App().Dispatcher().Post([this, alive, fileName] {
        if (alive.expired()) return;
        shell_.Dialogs().MessageBox(FillLanguagePattern(Text("ErrZapPlikZapis"), {fileName}), Text("ErrInfo"),
                                    TMsgButtons::OK, TMsgIcon::Error);
    });
}

void TServiceTools::SerwisTerminalZapisDaneCheckBoxClick(TObject&) {
    // The box is being set by the code, which looks after the recording and the flag itself.
    if (showing_) return;
    // The recording asks for the file and opens it through the two callbacks, and returns the
    // state the box is to show, which can differ from the one just clicked.
    const bool shown = terminalRecording_.BoxClicked(
        SerwisTerminalZapisDaneCheckBox->GetChecked(), [this] { return AskRecordingFile(); },
        [this](const std::string& f) { RecordingFileNotCreated(f); });
    if (shown != SerwisTerminalZapisDaneCheckBox->GetChecked()) {
        showing_ = true;
        SerwisTerminalZapisDaneCheckBox->SetChecked(shown);
        showing_ = false;
    }
    // Set after BoxClicked has returned, so lines are asked for only once the recording has
    // settled whether it is on.
    shell_.Link().Receive.Flags.TerminalSaveData = shown;
}

// The same steps as for the terminal's recording, with the chart's own recording, box and flag, so
// the two can run side by side.
void TServiceTools::SerwisWykresZapisWykresCheckBoxClick(TObject&) {
    if (showing_) return;
    const bool shown = chartRecording_.BoxClicked(
        SerwisWykresZapisWykresCheckBox->GetChecked(), [this] { return AskRecordingFile(); },
        [this](const std::string& f) { RecordingFileNotCreated(f); });
    if (shown != SerwisWykresZapisWykresCheckBox->GetChecked()) {
        showing_ = true;
        SerwisWykresZapisWykresCheckBox->SetChecked(shown);
        showing_ = false;
    }
    shell_.Link().Receive.Flags.ChartSaveData = shown;
}

// All three lists are emptied together; clearing only one would put the frames, counters and
// levels out of step.
void TServiceTools::SerwisTerminalWyczyscButtonClick(TObject&) {
    SerwisTerminalListBox->Items().Clear();
    SerwisTerminalLicznikListBox->Items().Clear();
    SerwisTerminalPoziomListBox->Items().Clear();
}

bool TServiceTools::ChartShown() const {
    // Before the tab is built the pointer is null and the chart counts as not shown, which lets
    // the timer's handler run at any time.
    return SerwisWykresWyswietlajWykresCheckBox && SerwisWykresWyswietlajWykresCheckBox->GetChecked();
}

// The timer's state is worked out afresh from the current page and the box, so calling this
// repeatedly does no harm.
void TServiceTools::ArmChartTimer() {
    form_.Timer("SerwisWykresTimer")
        ->SetEnabled(TServiceChart::Counting(form_.MainNotebook->GetPageIndex(), ChartShown()));
}

void TServiceTools::SerwisWykresTimerTimer(TObject&) {
    // Left enabled at start; it stops at its first tick off the chart.
    if (!TServiceChart::Counting(form_.MainNotebook->GetPageIndex(), ChartShown())) {
        // The code after this test uses the tab's controls without looking for null, so it relies
        // on Counting refusing whenever ChartShown is false, as it is until the tab is built.
        form_.Timer("SerwisWykresTimer")->SetEnabled(false);
        return;
    }
    // The interval is read at each tick, and a request goes out only when TimerTick says that one
    // is due. The head's answer comes back later through ShowConverterReadout, which adds the
    // points.
    if (chart_.TimerTick(form_.MainNotebook->GetPageIndex(), SerwisWykresWyswietlajWykresCheckBox->GetChecked(),
                         SerwisWykresOdstepRealSpinEdit->GetValue()))
        shell_.Link().Send.WyslijRamke(kReadoutGroup, kReadoutCommand, 1, 0);
}

void TServiceTools::SerwisRamkaWyslijButtonClick(TObject&) {
    const TFrameGroupChoice group = SerwisRamkaADCRadioButton->GetChecked() ? TFrameGroupChoice::Adc
        : SerwisRamkaDSPRadioButton->GetChecked()                           ? TFrameGroupChoice::Dsp
                                                                            : TFrameGroupChoice::Sys;
    // TypedFrame turns the chosen group and the three field values into the group, command and two
    // parameters that the link sends.
    const TTypedFrame f =
        TypedFrame(group, SerwisRamkaKomendaRealSpinEdit->GetValue(), SerwisRamkaDane1RealSpinEdit->GetValue(),
                   SerwisRamkaDane2RealSpinEdit->GetValue());
    shell_.Link().Send.WyslijRamke(f.Group, f.Command, f.P1, f.P2);
}

void TServiceTools::SerwisRamkaWyczyscButtonClick(TObject&) { SerwisRamkaListBox->Items().Clear(); }

void TServiceTools::SerwisRamkaKomendaRealSpinEditKeyDown(TObject& sender, uint16_t& key) {
    // Other keys are left alone and go on to the field, so typing a number works as usual.
    if (key == kFrameSendKey) SerwisRamkaWyslijButtonClick(sender);
}

void TServiceTools::SerwisSnifferTabSheetShow(TObject&) {
    // The sniffer gets the boxes as they stand on screen and not its own flags, so all of them are
    // read here each time the tab is shown.
    TSnifferBoxes boxes{};
    for (int k = 0; k < kSnifferBoxCount; ++k)
        boxes[static_cast<size_t>(k)] = SnifferCheckBoxes[static_cast<size_t>(k)]->GetChecked();
    sniffer_.TabShown(boxes);
}

void TServiceTools::SnifferCheckBoxClick(TSnifferBox box) {
    if (showing_) return;
    TCheckBox* b = SnifferCheckBoxes[static_cast<size_t>(box)];
    // The sniffer acts first, and its flag is compared with the box afterwards, because starting
    // the monitor may fail inside this call.
    sniffer_.BoxClicked(box, b->GetChecked());
    // A log that could not be made leaves the monitor off: the box says so.
    if (box == TSnifferBox::Monitoruj && b->GetChecked() != sniffer_.Flag(box)) {
        showing_ = true;
        // Puts the box back to the sniffer's real state; showing_ keeps this correction from
        // coming back as a second click.
        b->SetChecked(sniffer_.Flag(box));
        showing_ = false;
    }
}

}  // namespace qmx
