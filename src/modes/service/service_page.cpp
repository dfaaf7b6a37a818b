/*
 * Builds the service page's controls in code and links them with the head in both directions. A
 * button click reads its edits, has a helper turn the values into frames and passes them to Send;
 * the Show methods go the other way and put received values into labels and edits. Settings take a
 * path of their own: a changed control leads to SettingChanged, which reports the whole set unless
 * the page is being built or filled. The surroundings are reached through callbacks in ctx_, where
 * an empty one skips its step. The controls outlive the page, so its handlers must come off first.
 */
#include "modes/service/service_page.h"

#include <algorithm>
#include <initializer_list>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/mode_operations.h"
#include "link/signal_thread.h"
#include "modes/service/service_registers.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

constexpr int kEnterKey = 13;

// A name missing from kServiceTabOrder gets the list's size, one more than the last valid index,
// so such a page ranks behind the listed ones and equal with other unlisted ones.
int TabOrderIndex(const std::string& name) {
    const auto it = std::find(kServiceTabOrder.begin(), kServiceTabOrder.end(), name);
    return it == kServiceTabOrder.end() ? static_cast<int>(kServiceTabOrder.size())
                                        : static_cast<int>(it - kServiceTabOrder.begin());
}

}  // namespace

// The active page is noted before the first tab is added, because adding and moving sheets may
// change the selection. It can be null, and then the selection is left as it comes out. Each
// builder creates its own tab and places it by name, so the order of the builder calls does not
// set the order of the tabs.
TServicePage::TServicePage(TComponent* owner, TWinControl& page, TPageControl& tabs, TServicePageContext context)
    : owner_(owner), page_(page), tabs_(tabs), ctx_(std::move(context)) {
    TTabSheet* shown = tabs_.GetActivePage();
    BuildFrame();
    BuildMeteoTab();
    BuildXYTab();
    BuildXYZTab();
    BuildADCTab();
    BuildSettingsTab();
    BuildVersionTab();
    BuildZNRTab();
    rotaryRadiusLabel_ = MakeControl<TLabel>(owner_, &page_, "RotaryWartoscRLabel", 420, 460, 240, 18);
    // Both rotary labels have the page itself as parent rather than a tab sheet, so they do not
    // come and go with a tab.
    rotaryBetaLabel_ = MakeControl<TLabel>(owner_, &page_, "RotaryWartoscBetaLabel", 420, 480, 240, 18);
    for (TLabel* l : {rotaryRadiusLabel_, rotaryBetaLabel_}) l->SetCaption("");
    // The tab shown before stays shown.
    if (shown) tabs_.SetActivePage(shown);
    // Reads bars and labels from the Meteo and Ustawienia tabs, so it has to follow both builders.
    ShowScrollBarTexts();
    // Set last: until then SettingChanged stays silent, and the start values given to the controls
    // are not reported as the operator's changes.
    built_ = true;
}

namespace {

// Takes the page's handlers off a control and its children.
void Unwire(TControl& c) {
    c.OnClick = nullptr;
    c.OnDblClick = nullptr;
    if (auto* s = dynamic_cast<TScrollBar*>(&c)) s->OnChange = nullptr;
    if (auto* b = dynamic_cast<TComboBox*>(&c)) b->OnChange = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(&c)) {
        w->OnExit = nullptr;
        w->OnKeyPress = nullptr;
        // The recursion reaches whatever is nested below, so passing in a tab sheet is enough to
        // clear the handlers of the buttons, bars and edits placed on it.
        for (int i = 0; i < w->ControlCount(); ++i) Unwire(*w->Controls(i));
    }
}

}  // namespace

// The list names the controls that sit directly on the page and carry handlers, plus the tab
// sheets. A control with a handler added to the page itself has to be listed too; one added to a
// tab is reached through its sheet.
TServicePage::~TServicePage() {
    // The controls belong to the window, which frees them after the page:
    // whatever they report while they go (a focused edit losing its focus)
    // no longer reaches the page.
    for (TControl* c : std::initializer_list<TControl*>{
             SerwisWrocButton, SerwisKoniecButton, SerwisOdczytajUstawieniaRejestrButton,
             SerwisZapiszUstawieniaRejestrButton, SerwisDecEdit, SerwisHexEdit, SerwisMeteoTabSheet, SerwisXYTabSheet,
             SerwisXYZTabSheet, SerwisADCTabSheet, SerwisUstawieniaTabSheet, SerwisWersjaTabSheet, SerwisZNRTabSheet})
        if (c) Unwire(*c);
}

TTabSheet* TServicePage::AddTab(const std::string& name, const std::string& caption) {
    auto* sheet = new TTabSheet(owner_);
    sheet->SetName(name);
    sheet->SetCaption(caption);
    // From here the sheet is one of the pages in tabs_, so the search below has to leave it out,
    // or it would count itself as its own predecessor.
    sheet->SetPageControl(&tabs_);
    // After every page that comes before it in the order (pages of unknown
    // names keep the order they were added in, at the end).
    const int order = TabOrderIndex(name);
    // Finds the place just behind the last page that does not rank after the new one. With pages
    // of rank 0 and 2 at indexes 0 and 1 and a new sheet of rank 1 at index 2, the first page sets
    // at to 1, the second does not change it, and the sheet moves to index 1. With no predecessor
    // at stays 0. The comparison includes equal ranks, which keeps unlisted pages in order of
    // arrival.
    int at = 0;
    for (int i = 0; i < tabs_.PageCount(); ++i) {
        TTabSheet* p = tabs_.Pages(i);
        if (p != sheet && TabOrderIndex(p->GetName()) <= order) at = i + 1;
    }
    if (sheet->GetPageIndex() != at) sheet->SetPageIndex(std::min(at, tabs_.PageCount() - 1));
    return sheet;
}

void TServicePage::Send(const std::vector<TServiceFrame>& frames) {
    // An empty list reaches neither callback. Otherwise SendConfirmed, when set, gets the whole
    // list in one call and later reports one outcome for it. Without it the frames go to
    // WyslijRamke one by one in list order, and the page hears nothing about their fate.
    if (frames.empty()) return;
    if (ctx_.SendConfirmed) {
        // A write the head never took leaves the typed values in their
        // fields: the operator hears that they are not on the head.
        ctx_.SendConfirmed(frames, [alive = std::weak_ptr<int>(life_), this](TSendOutcome outcome) {
            // The outcome may arrive after the page is gone. The captured this does not keep the
            // page alive, so the weak pointer to life_ is tested before any member is touched. An
            // acknowledged send needs no message; another outcome is turned into a text key and
            // shown.
            if (alive.expired() || outcome == TSendOutcome::Acknowledged) return;
            if (ctx_.ShowError) ctx_.ShowError(Text(SendOutcomeKey(outcome)));
        });
        return;
    }
    if (!ctx_.WyslijRamke) return;
    for (const TServiceFrame& f : frames) ctx_.WyslijRamke(f.Group, f.Command, f.P1, f.P2);
}

// ---- helpers building the controls ----

namespace {

// Holds the owner and parent shared by the controls of one tab, so a call names just the control,
// its place and its values. The owner is the page's owner, while the parent decides where the
// control appears. Use one builder per parent.
struct TBuilder {
    TComponent* Owner;
    TWinControl* Parent;

    TButton* Button(const char* name, const char* caption, int left, int top, int width = 110) const {
        auto* b = MakeControl<TButton>(Owner, Parent, name, left, top, width, 26);
        b->SetCaption(caption);
        return b;
    }
    TLabel* Label(const char* name, const char* caption, int left, int top, int width = 90) const {
        auto* l = MakeControl<TLabel>(Owner, Parent, name, left, top, width, 16);
        l->SetCaption(caption);
        return l;
    }
    // A caption the page never changes; named so the language files translate it.
    void Caption(const std::string& name, const char* caption, int left, int top, int width = 120) const {
        Label(name.c_str(), caption, left, top, width);
    }
    TRealSpinEdit* Spin(const char* name, int left, int top, double min, double max, double value, int precision = 0,
                        int width = 90) const {
        auto* e = MakeControl<TRealSpinEdit>(Owner, Parent, name, left, top, width, 24);
        e->SetPrecision(precision);
        e->SetMinus(min < 0);
        e->SetMinValue(min);
        e->SetMaxValue(max);
        // Edits with decimals step by 0.1 and whole-number edits by 1. The minus sign is allowed
        // just when the range goes below zero, so a range such as 0 to 65535 takes none.
        e->SetIncrement(precision > 0 ? 0.1 : 1);
        e->SetValue(value);
        return e;
    }
    TScrollBar* ScrollBar(const char* name, int left, int top, int min, int max, int position) const {
        auto* s = MakeControl<TScrollBar>(Owner, Parent, name, left, top, 200, 18);
        // SetParams wants the position first, while this helper takes it last, after min and max.
        s->SetParams(position, min, max);
        return s;
    }
};

void OnClick(TButtonControl* control, std::function<void()> f) {
    // The handler owns its copy of f, which has to last as long as the control keeps the handler.
    // The sender is dropped, so an action must capture the controls it needs.
    control->OnClick = [f = std::move(f)](TObject&) { f(); };
}

}  // namespace

void TServicePage::BuildFrame() {
    TBuilder b{owner_, &page_};
    SerwisWrocButton = b.Button("SerwisWrocButton", "&Wr\u00F3\u0107", 600, 4, 90);
    SerwisKoniecButton = b.Button("SerwisKoniecButton", "&Koniec", 700, 4, 90);
    SerwisOdczytajUstawieniaRejestrButton =
        b.Button("SerwisOdczytajUstawieniaRejestrButton", "Odczytaj z rejestru", 440, 4, 150);
    SerwisZapiszUstawieniaRejestrButton =
        b.Button("SerwisZapiszUstawieniaRejestrButton", "Zapisz w rejestrze", 440, 30, 150);
    b.Caption("SerwisDecLabel", "Dec", 250, 8, 30);
    SerwisDecEdit = MakeControl<TEdit>(owner_, &page_, "SerwisDecEdit", 280, 4, 70, 24);
    b.Caption("SerwisHexLabel", "Hex", 250, 34, 30);
    SerwisHexEdit = MakeControl<TEdit>(owner_, &page_, "SerwisHexEdit", 280, 30, 70, 24);
    SerwisDecEdit->SetText("0");
    SerwisHexEdit->SetText("0");

    OnClick(SerwisWrocButton, [this] {
        IModeOperations* ops = ctx_.Operations ? &ctx_.Operations() : nullptr;
        // Going back needs both the operations and the page to return to; if either is lacking,
        // the click does nothing. The test stands before TakeHeadStartedHere, so a click that
        // cannot go back does not call it.
        if (!ops || !ctx_.PageBeforeService) return;
        const bool headStarted = ctx_.TakeHeadStartedHere && ctx_.TakeHeadStartedHere();
        // HeadStartedUnder is passed on just when TakeHeadStartedHere answered true; otherwise an
        // empty function goes in its place. The two yes-or-no questions count as false when their
        // callback is not set.
        ReturnFromServicePage(*ops, ctx_.PageBeforeService(),
                              ctx_.ReportShowsSecondPage && ctx_.ReportShowsSecondPage(), ctx_.ShowMenu,
                              ctx_.RunOpen && ctx_.RunOpen(), ctx_.ShowPageAsLeft,
                              headStarted ? ctx_.HeadStartedUnder : std::function<void(int)>{});
    });
    OnClick(SerwisKoniecButton, [this] {
        if (ctx_.Exit) ctx_.Exit();
    });
    OnClick(SerwisOdczytajUstawieniaRejestrButton, [this] {
        if (ctx_.LoadSettings) ctx_.LoadSettings();
    });
    OnClick(SerwisZapiszUstawieniaRejestrButton, [this] {
        if (ctx_.SaveSettings) ctx_.SaveSettings();
    });
    // Conversion runs on leaving the edit and on Enter, not on each typed character, so a
    // half-typed number is not converted. After Enter, leaving the edit converts the same text
    // again with the same result.
    SerwisDecEdit->OnExit = [this](TObject&) { SerwisDecEditExit(); };
    SerwisDecEdit->OnKeyPress = [this](TObject&, char& key) {
        if (key == kEnterKey) SerwisDecEditExit();
    };
    SerwisHexEdit->OnExit = [this](TObject&) { SerwisHexEditExit(); };
    SerwisHexEdit->OnKeyPress = [this](TObject&, char& key) {
        if (key == kEnterKey) SerwisHexEditExit();
    };
}

// Each of the two exit methods reads its own edit and writes the other one, so the typed text
// itself stays as it is. Neither edit has a handler here for a changed text, so the write does not
// set off a conversion back.
void TServicePage::SerwisDecEditExit() { SerwisHexEdit->SetText(DecimalToHexText(SerwisDecEdit->GetText())); }

void TServicePage::SerwisHexEditExit() { SerwisDecEdit->SetText(HexToDecimalText(SerwisHexEdit->GetText())); }

// ---- Meteo ----

void TServicePage::BuildMeteoTab() {
    SerwisMeteoTabSheet = AddTab("SerwisMeteoTabSheet", "Meteo");
    TBuilder b{owner_, SerwisMeteoTabSheet};
    SerwisMeteoOnButton = b.Button("SerwisMeteoOnButton", "Meteo ON", 16, 16);
    SerwisMeteoOffButton = b.Button("SerwisMeteoOffButton", "Meteo OFF", 136, 16);
    SerwisMeteoPokazTabliceButton = b.Button("SerwisMeteoPokazTabliceButton", "Poka\u017C tablice", 256, 16, 130);
    SerwisMeteoUsrednianieCheckBox =
        MakeControl<TCheckBox>(owner_, SerwisMeteoTabSheet, "SerwisMeteoUsrednianieCheckBox", 16, 56, 200, 20);
    SerwisMeteoUsrednianieCheckBox->SetCaption("W\u0142\u0105cz u\u015Brednianie");
    SerwisMeteoUsrednianieScrollBar = b.ScrollBar("SerwisMeteoUsrednianieScrollBar", 16, 84, 0, 50, 0);
    SerwisMeteoUsrednianieLabel = b.Label("SerwisMeteoUsrednianieLabel", "", 226, 84, 300);
    SerwisMeteoTablicaMemo =
        MakeControl<TMemo>(owner_, SerwisMeteoTabSheet, "SerwisMeteoTablicaMemo", 400, 8, 360, 380);
    SerwisMeteoTablicaMemo->SetScrollBars(ssVertical);
    SerwisMeteoTablicaMemo->SetVisible(false);

    OnClick(SerwisMeteoOnButton, [this] {
        // The frames are handed over before StartMeteo is called, and the OFF button reverses
        // this: StopMeteo first, then the frames. With SendConfirmed set the outcome comes later,
        // so StartMeteo does not wait for the head's acknowledgement.
        Send(MeteoOnFrames(ctx_.WirelessMeteo && ctx_.WirelessMeteo()));
        if (ctx_.StartMeteo) ctx_.StartMeteo();
    });
    OnClick(SerwisMeteoOffButton, [this] {
        if (ctx_.StopMeteo) ctx_.StopMeteo();
        Send(MeteoOffFrames());
    });
    OnClick(SerwisMeteoPokazTabliceButton, [this] {
        // One button both shows and hides the memo. Hiding returns early and leaves the text in
        // place; showing clears it and asks MeteoTables again, so the lines are those of the
        // moment of the click and do not follow later changes.
        TMemo& memo = *SerwisMeteoTablicaMemo;
        if (memo.GetVisible()) {
            memo.SetVisible(false);
            return;
        }
        memo.Lines().Clear();
        memo.SetVisible(true);
        // Without the callback a default view is formatted, so the memo still opens.
        const TMeteoTablesView tables = ctx_.MeteoTables ? ctx_.MeteoTables() : TMeteoTablesView{};
        for (const std::string& line : MeteoTableLines(tables, [this](const std::string& k) { return Text(k); }))
            memo.Lines().Add(line);
    });
    SerwisMeteoUsrednianieScrollBar->OnChange = [this](TObject&) {
        // The label is refreshed even while settings are being filled in; just the report that
        // follows is held back then.
        ShowScrollBarTexts();
        SettingChanged();
    };
    SerwisMeteoUsrednianieCheckBox->OnClick = [this](TObject&) { SettingChanged(); };
}

// Without a translation callback the key itself is shown, so a missing link appears as a key on
// screen instead of an empty label.
std::string TServicePage::Text(const std::string& key) const { return ctx_.Text ? ctx_.Text(key) : key; }

// ---- XY ----

void TServicePage::BuildXYTab() {
    SerwisXYTabSheet = AddTab("SerwisXYTabSheet", "XY");
    TBuilder b{owner_, SerwisXYTabSheet};
    SerwisXYOnButton = b.Button("SerwisXYOnButton", "XY ON", 16, 16);
    SerwisXYOffButton = b.Button("SerwisXYOffButton", "XY OFF", 136, 16);
    SerwisXYAutoOnButton = b.Button("SerwisXYAutoOnButton", "Auto-odczyt ON", 16, 48);
    SerwisXYAutoOffButton = b.Button("SerwisXYAutoOffButton", "Auto-odczyt OFF", 136, 48);
    // The four lists below share one index: entry i names the row, its caption and its decimal and
    // hex labels. ShowBeamReadings fills the labels by the same index, in the order A, B, C, D,
    // PowerX, PowerY, so a reordered row must be changed there as well.
    static const char* const kDec[6] = {"SerwisXYOdczytXDecLabel",      "SerwisXYOdczytYDecLabel",
                                        "SerwisXYOdczytdeltaXDecLabel", "SerwisXYOdczytdeltaYDecLabel",
                                        "SerwisXYOdczytMocXDecLabel",   "SerwisXYOdczytMocYDecLabel"};
    static const char* const kHex[6] = {"SerwisXYOdczytXHexLabel",      "SerwisXYOdczytYHexLabel",
                                        "SerwisXYOdczytdeltaXHexLabel", "SerwisXYOdczytdeltaYHexLabel",
                                        "SerwisXYOdczytMocXHexLabel",   "SerwisXYOdczytMocYHexLabel"};
    static const char* const kRow[6] = {"X", "Y", "delta X", "delta Y", "Moc X", "Moc Y"};
    static const char* const kRowNames[6] = {"SerwisXYOdczytXLabel",      "SerwisXYOdczytYLabel",
                                             "SerwisXYOdczytdeltaXLabel", "SerwisXYOdczytdeltaYLabel",
                                             "SerwisXYOdczytMocXLabel",   "SerwisXYOdczytMocYLabel"};
    for (int i = 0; i < 6; ++i) {
        b.Caption(kRowNames[i], kRow[i], 16, 90 + i * 22, 70);
        BeamDecLabels[i] = b.Label(kDec[i], "0", 90, 90 + i * 22);
        BeamHexLabels[i] = b.Label(kHex[i], "0000", 190, 90 + i * 22);
    }
    b.Caption("SerwisXYParametryWspXLabel", "Wsp. X", 16, 230, 70);
    SerwisXYParametryWspXValueLabel = b.Label("SerwisXYParametryWspXValueLabel", "", 90, 230);
    b.Caption("SerwisXYParametryWspYLabel", "Wsp. Y", 16, 252, 70);
    SerwisXYParametryWspYValueLabel = b.Label("SerwisXYParametryWspYValueLabel", "", 90, 252);
    b.Caption("SerwisXYParametryOffsetXLabel", "Offset X", 190, 230, 70);
    SerwisXYParametryOffsetXValueLabel = b.Label("SerwisXYParametryOffsetXValueLabel", "", 260, 230);
    b.Caption("SerwisXYParametryOffsetYLabel", "Offset Y", 190, 252, 70);
    SerwisXYParametryOffsetYValueLabel = b.Label("SerwisXYParametryOffsetYValueLabel", "", 260, 252);

    SerwisReadTableSpinEdit = b.Spin("SerwisReadTableSpinEdit", 400, 16, 0, 15, 0);
    SerwisReadTableButton = b.Button("SerwisReadTableButton", "Read Table", 500, 16);
    // These two edits have a range below zero, so the builder lets them take a minus sign.
    SerwisXPerfSpinEdit = b.Spin("SerwisXPerfSpinEdit", 400, 48, -15000, 15000, 0);
    SerwisYPerfSpinEdit = b.Spin("SerwisYPerfSpinEdit", 400, 80, -15000, 15000, 0);
    SerwisWriteTableButton = b.Button("SerwisWriteTableButton", "Write Table", 500, 48);
    SerwisResetTableButton = b.Button("SerwisResetTableButton", "Reset Table", 500, 112);
    btnSerwisCalibrateTableButton = b.Button("btnSerwisCalibrateTableButton", "Calibrate", 500, 144);
    b.Caption("SerwisPointNumberLabel", "Punkt", 400, 184, 60);
    SerwisPointNumberSpinEdit = b.Spin("SerwisPointNumberSpinEdit", 400, 204, 0, 255, 0);
    static const char* const kTable[6] = {"SerwisReadTableLabel1", "SerwisReadTableLabel2", "SerwisReadTableLabel3",
                                          "SerwisReadTableLabel4", "SerwisReadTableLabel5", "SerwisReadTableLabel6"};
    // Two columns of three, filled downwards: indexes 0 to 2 stand at left 500 and 3 to 5 at left
    // 590. Index 4 gives 500 + 1 * 90 = 590 and 184 + 1 * 22 = 206. ShowReadTable relies on this
    // layout.
    for (int i = 0; i < 6; ++i) ReadTableLabels[i] = b.Label(kTable[i], "", 500 + (i / 3) * 90, 184 + (i % 3) * 22, 80);

    // These buttons send frames that depend on no edit. FixedButtonFrames picks them by the
    // control's name, so renaming such a button also changes what is looked up. The name is
    // captured by value, because the loop variable is gone when the click comes.
    for (TButton* fixed : {SerwisXYOnButton, SerwisXYOffButton, SerwisXYAutoOnButton, SerwisXYAutoOffButton,
                           SerwisResetTableButton, btnSerwisCalibrateTableButton})
        OnClick(fixed, [this, name = fixed->GetName()] { Send(FixedButtonFrames(name)); });
    // The edits are read inside the handler, at the click; reading them while wiring would freeze
    // their start values into the frame.
    OnClick(SerwisReadTableButton, [this] { Send(ReadTableFrames(SerwisReadTableSpinEdit->GetValue())); });
    OnClick(SerwisWriteTableButton,
            [this] { Send(WriteTableFrames(SerwisXPerfSpinEdit->GetValue(), SerwisYPerfSpinEdit->GetValue())); });
}

// ---- XYZ ----

void TServicePage::BuildXYZTab() {
    SerwisXYZTabSheet = AddTab("SerwisXYZTabSheet", "XYZ");
    TBuilder b{owner_, SerwisXYZTabSheet};
    SerwisXYZOnButton = b.Button("SerwisXYZOnButton", "XYZ ON", 16, 16);
    SerwisXYZOffButton = b.Button("SerwisXYZOffButton", "XYZ OFF", 136, 16);
    SerwisXYZAutoOnButton = b.Button("SerwisXYZAutoOnButton", "Auto-odczyt ON", 16, 48);
    SerwisXYZAutoOffButton = b.Button("SerwisXYZAutoOffButton", "Auto-odczyt OFF", 136, 48);
    static const char* const kDec[3] = {"SerwisXYZOdczytG0DecLabel", "SerwisXYZOdczytG1DecLabel",
                                        "SerwisXYZOdczytG2DecLabel"};
    static const char* const kHex[3] = {"SerwisXYZOdczytG0HexLabel", "SerwisXYZOdczytG1HexLabel",
                                        "SerwisXYZOdczytG2HexLabel"};
    for (int i = 0; i < 3; ++i) {
        // Channel 0 yields the caption "G0" and the name "SerwisXYZOdczytG0Label", matching entry
        // 0 of the two name lists above.
        const std::string channel = "G" + std::to_string(i);
        b.Caption("SerwisXYZOdczyt" + channel + "Label", channel.c_str(), 16, 90 + i * 22, 70);
        XyzDecLabels[i] = b.Label(kDec[i], "0", 90, 90 + i * 22);
        XyzHexLabels[i] = b.Label(kHex[i], "0000", 190, 90 + i * 22);
    }
    b.Caption("SerwisXYZOdczytObrotLabel", "Obr\u00F3t", 16, 170, 70);
    SerwisXYZOdczytObrotValueLabel = b.Label("SerwisXYZOdczytObrotValueLabel", "", 90, 170);
    b.Caption("SerwisXYZOdczytNachylenieLabel", "Nachylenie", 16, 192, 70);
    SerwisXYZOdczytNachylenieValueLabel = b.Label("SerwisXYZOdczytNachylenieValueLabel", "", 90, 192);
    static const char* const kLimits[6] = {"SerwisDSPXYZMinXLabel", "SerwisDSPXYZMaxXLabel", "SerwisDSPXYZMinYLabel",
                                           "SerwisDSPXYZMaxYLabel", "SerwisDSPXYZMinZLabel", "SerwisDSPXYZMaxZLabel"};
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        b.Caption(std::string("SerwisDSPXYZ") + kAxes[i] + "Label", kAxes[i], 400, 90 + i * 22, 20);
        // Lower and upper limits alternate in one array: axis i has its lower limit at 2 * i and
        // its upper at 2 * i + 1, so Y uses 2 and 3. ShowXyzLimits counts the same way.
        XyzLimitLabels[2 * i] = b.Label(kLimits[2 * i], "", 430, 90 + i * 22, 80);
        XyzLimitLabels[2 * i + 1] = b.Label(kLimits[2 * i + 1], "", 520, 90 + i * 22, 80);
    }
    for (TButton* fixed : {SerwisXYZOnButton, SerwisXYZOffButton, SerwisXYZAutoOnButton, SerwisXYZAutoOffButton})
        OnClick(fixed, [this, name = fixed->GetName()] { Send(FixedButtonFrames(name)); });
}

// ---- ADC ----

void TServicePage::BuildADCTab() {
    SerwisADCTabSheet = AddTab("SerwisADCTabSheet", "ADC");
    TBuilder b{owner_, SerwisADCTabSheet};
    // The upper bounds for 16-bit and 8-bit values; each edit below takes the one that fits its
    // field, which keeps its range to what such a word or byte can hold.
    constexpr double k16 = 65535, k8 = 255;
    b.Caption("SerwisADCGrzanieWstepneLabel", "Grzanie wst\u0119pne", 16, 20);
    SerwisADCGrzanieWstepneRealSpinEdit = b.Spin("SerwisADCGrzanieWstepneRealSpinEdit", 140, 16, 0, k16, 0);
    SerwisADCGrzanieWstepneButton = b.Button("SerwisADCGrzanieWstepneButton", "Wpisz", 240, 16, 70);
    SerwisADCGrzanieWstepneONButton = b.Button("SerwisADCGrzanieWstepneONButton", "Grz.wst. ON", 320, 16, 100);
    SerwisADCGrzanieWstepneOFFButton = b.Button("SerwisADCGrzanieWstepneOFFButton", "Grz.wst. OFF", 430, 16, 100);

    b.Caption("SerwisADCStanLabel", "Stan", 16, 54);
    SerwisADCStanComboBox =
        MakeControl<TComboBox>(owner_, SerwisADCTabSheet, "SerwisADCStanComboBox", 140, 50, 200, 24);
    SerwisADCStanComboBox->SetStyle(csDropDownList);
    // The items go in just as ConverterStateItems lists them. SetStateFrames later receives the
    // selected index and not the text, so the order of that list carries meaning.
    for (const char* item : ConverterStateItems()) SerwisADCStanComboBox->Items().Add(item);
    SerwisADCUstawStanButton = b.Button("SerwisADCUstawStanButton", "Ustaw stan", 350, 50, 100);
    SerwisADCCzytajButton = b.Button("SerwisADCCzytajButton", "Czytaj", 460, 50, 70);

    b.Caption("SerwisADCZakresRegulacjiLabel", "Zakres regulacji", 16, 92);
    SerwisADCZakresRegulacjiRealSpinEdit = b.Spin("SerwisADCZakresRegulacjiRealSpinEdit", 140, 88, 0, k16, 0);
    b.Caption("SerwisADCStalaCzasowaLabel", "Sta\u0142a czasowa", 16, 120);
    SerwisADCStalaCzasowaRealSpinEdit = b.Spin("SerwisADCStalaCzasowaRealSpinEdit", 140, 116, 0, k8, 0);
    b.Caption("SerwisADCZmianaJednostkowaLabel", "Zmiana jednostkowa", 16, 148);
    SerwisADCZmianaJednostkowaRealSpinEdit = b.Spin("SerwisADCZmianaJednostkowaRealSpinEdit", 140, 144, 0, k8, 0);
    SerwisADCParametryPIDButton = b.Button("SerwisADCParametryPIDButton", "Wpisz", 240, 116, 70);

    b.Caption("SerwisADCPoziomLabel", "Poziom", 340, 92, 100);
    SerwisADCPoziomRealSpinEdit = b.Spin("SerwisADCPoziomRealSpinEdit", 450, 88, 0, k16, 0);
    b.Caption("SerwisADCCzasTrzymaniaLabel", "Czas trzymania", 340, 120, 100);
    SerwisADCCzasTrzymaniaRealSpinEdit = b.Spin("SerwisADCCzasTrzymaniaRealSpinEdit", 450, 116, 0, k8, 0);
    b.Caption("SerwisADCWidlyLabel", "Wid\u0142y", 340, 148, 100);
    SerwisADCWidlyRealSpinEdit = b.Spin("SerwisADCWidlyRealSpinEdit", 450, 144, 0, k8, 0);
    SerwisADCParametryStabilizacjiButton = b.Button("SerwisADCParametryStabilizacjiButton", "Wpisz", 550, 116, 70);

    b.Caption("SerwisADCLaserLabel", "Laser", 140, 184, 90);
    b.Caption("SerwisADCObudowaLabel", "Obudowa", 240, 184, 90);
    b.Caption("SerwisADCRejestrLabel", "Rejestr", 16, 208);
    SerwisADCRejestrLaserRealSpinEdit = b.Spin("SerwisADCRejestrLaserRealSpinEdit", 140, 204, 0, k16, 0);
    SerwisADCRejestrObudowaRealSpinEdit = b.Spin("SerwisADCRejestrObudowaRealSpinEdit", 240, 204, 0, k16, 0);
    SerwisADCRejestrWpiszButton = b.Button("SerwisADCRejestrWpiszButton", "Wpisz", 340, 204, 70);
    b.Caption("SerwisADCEpromLabel", "EEPROM", 16, 240);
    SerwisADCEpromLaserRealSpinEdit = b.Spin("SerwisADCEpromLaserRealSpinEdit", 140, 236, 0, k16, 0);
    SerwisADCEpromObudowaRealSpinEdit = b.Spin("SerwisADCEpromObudowaRealSpinEdit", 240, 236, 0, k16, 0);
    SerwisADCEpromWpiszButton = b.Button("SerwisADCEpromWpiszButton", "Wpisz", 340, 236, 70);
    SerwisADCRejestrEpromCzytajButton = b.Button("SerwisADCRejestrEpromCzytajButton", "Czytaj", 420, 220, 70);

    for (TButton* fixed : {SerwisADCGrzanieWstepneONButton, SerwisADCGrzanieWstepneOFFButton, SerwisADCCzytajButton,
                           SerwisADCRejestrEpromCzytajButton})
        OnClick(fixed, [this, name = fixed->GetName()] { Send(FixedButtonFrames(name)); });
    OnClick(SerwisADCGrzanieWstepneButton,
            [this] { Send(PreheatingFrames(SerwisADCGrzanieWstepneRealSpinEdit->GetValue())); });
    OnClick(SerwisADCUstawStanButton, [this] { Send(SetStateFrames(SerwisADCStanComboBox->GetItemIndex())); });
    OnClick(SerwisADCParametryPIDButton, [this] {
        Send(PidFrames(SerwisADCZakresRegulacjiRealSpinEdit->GetValue(), SerwisADCStalaCzasowaRealSpinEdit->GetValue(),
                       SerwisADCZmianaJednostkowaRealSpinEdit->GetValue()));
    });
    // The arguments are level, hold time, fork, which is the order of the rows on the tab. All are
    // plain numbers, so a swapped pair would compile and send values in each other's place.
    OnClick(SerwisADCParametryStabilizacjiButton, [this] {
        Send(StabilisationFrames(SerwisADCPoziomRealSpinEdit->GetValue(),
                                 SerwisADCCzasTrzymaniaRealSpinEdit->GetValue(),
                                 SerwisADCWidlyRealSpinEdit->GetValue()));
    });
    OnClick(SerwisADCRejestrWpiszButton, [this] {
        Send(RegisterWriteFrames(SerwisADCRejestrLaserRealSpinEdit->GetValue(),
                                 SerwisADCRejestrObudowaRealSpinEdit->GetValue()));
    });
    // Shares its layout with the register button above, laser first and then housing, but reads
    // the EEPROM row and uses its own frame helper.
    OnClick(SerwisADCEpromWpiszButton, [this] {
        Send(EepromWriteFrames(SerwisADCEpromLaserRealSpinEdit->GetValue(),
                               SerwisADCEpromObudowaRealSpinEdit->GetValue()));
    });
}

// ---- Ustawienia ----

void TServicePage::BuildSettingsTab() {
    SerwisUstawieniaTabSheet = AddTab("SerwisUstawieniaTabSheet", "Ustawienia");
    TBuilder b{owner_, SerwisUstawieniaTabSheet};
    // Made by hand instead of through check below, because its click also sends a frame to the
    // head; its handler is set near the end of this method.
    SerwisUstawieniaIgnorujPoziomCheckBox = MakeControl<TCheckBox>(
        owner_, SerwisUstawieniaTabSheet, "SerwisUstawieniaIgnorujPoziomCheckBox", 16, 16, 200, 20);
    SerwisUstawieniaIgnorujPoziomCheckBox->SetCaption("Ignoruj poziom");
    // Makes a checkbox whose click does nothing but report the settings. The helper may capture by
    // reference since it is used within this method; the inner handler lives on with the control
    // and therefore captures just this.
    auto check = [&](const char* name, const char* caption, int left, int top) {
        auto* c = MakeControl<TCheckBox>(owner_, SerwisUstawieniaTabSheet, name, left, top, 200, 20);
        c->SetCaption(caption);
        c->OnClick = [this](TObject&) { SettingChanged(); };
        return c;
    };
    SerwisUstawieniaIgnorujPredkoscCheckBox =
        check("SerwisUstawieniaIgnorujPredkoscCheckBox", "Ignoruj za dużą prędkosc", 230, 16);
    SerwisUstawieniaFiltracjaDystansCheckBox = check("SerwisUstawieniaFiltracjaDystansCheckBox", "Filtracja", 450, 16);
    SerwisUstawieniaFiltracjaPredkoscCheckBox =
        check("SerwisUstawieniaFiltracjaPredkoscCheckBox", "Filtracja", 450, 40);
    b.Caption("SerwisUstawieniaFiltracjaDystansLabel", "(dystans)", 560, 18, 80);
    b.Caption("SerwisUstawieniaFiltracjaPredkoscLabel", "(prędkość)", 560, 42, 80);
    b.Caption("SerwisUstawieniaLambdaLabel", "Lambda [nm]", 16, 48);
    SerwisUstawieniaLambdaValueLabel = b.Label("SerwisUstawieniaLambdaValueLabel", "", 140, 48, 120);
    b.Caption("SerwisUstawieniaXYWspolczynnikXLabel", "Wsp. X", 16, 70);
    SerwisUstawieniaXYWspolczynnikXValueLabel = b.Label("SerwisUstawieniaXYWspolczynnikXValueLabel", "", 140, 70);
    b.Caption("SerwisUstawieniaXYWspolczynnikYLabel", "Wsp. Y", 16, 92);
    SerwisUstawieniaXYWspolczynnikYValueLabel = b.Label("SerwisUstawieniaXYWspolczynnikYValueLabel", "", 140, 92);

    // The bar counts in tenths, as bars hold whole positions: 10 to 200 stands for 1.0 to 20.0,
    // and the start position 40 shows as 4. ShowScrollBarTexts does the division.
    SerwisUstawieniaProstoliniowoscScrollBar =
        b.ScrollBar("SerwisUstawieniaProstoliniowoscScrollBar", 16, 130, 10, 200, 40);
    SerwisUstawieniaProstoliniowoscLabel = b.Label("SerwisUstawieniaProstoliniowoscLabel", "", 226, 130, 360);
    b.Caption("SerwisUstawieniaXYUsrednianieLabel", "U\u015brednianie XY", 16, 160, 100);
    SerwisUstawieniaXYUsrednianieScrollBar =
        b.ScrollBar("SerwisUstawieniaXYUsrednianieScrollBar", 120, 160, 1, 256, 126);
    SerwisUstawieniaXYUsrednianieValueLabel = b.Label("SerwisUstawieniaXYUsrednianieValueLabel", "126", 330, 160, 60);
    b.Caption("SerwisUstawieniaWskaznikMinLabel", "Wska\u017Anik min", 16, 190, 100);
    // The start ranges of the two indicator bars are shifted by one, 0 to 254 and 1 to 255. From
    // the first move on they no longer stay fixed: each bar's handler sets a limit of the other
    // one.
    SerwisUstawieniaWskaznikMinScrollBar = b.ScrollBar("SerwisUstawieniaWskaznikMinScrollBar", 120, 190, 0, 254, 0);
    SerwisUstawieniaWskaznikMinValueLabel = b.Label("SerwisUstawieniaWskaznikMinValueLabel", "0", 330, 190, 60);
    b.Caption("SerwisUstawieniaWskaznikMaxLabel", "Wska\u017Anik max", 16, 216, 100);
    SerwisUstawieniaWskaznikMaxScrollBar = b.ScrollBar("SerwisUstawieniaWskaznikMaxScrollBar", 120, 216, 1, 255, 255);
    SerwisUstawieniaWskaznikMaxValueLabel = b.Label("SerwisUstawieniaWskaznikMaxValueLabel", "255", 330, 216, 60);

    // Setting and head are both told of a click. The frame goes through Send, which does not look
    // at showingSettings_; that flag holds back the settings report alone.
    SerwisUstawieniaIgnorujPoziomCheckBox->OnClick = [this](TObject&) {
        Send(IgnoreLevelFrames(SerwisUstawieniaIgnorujPoziomCheckBox->GetChecked()));
        SettingChanged();
    };
    SerwisUstawieniaProstoliniowoscScrollBar->OnChange = [this](TObject&) {
        ShowScrollBarTexts();
        SettingChanged();
    };
    SerwisUstawieniaXYUsrednianieScrollBar->OnChange = [this](TObject&) {
        ShowScrollBarTexts();
        SettingChanged();
    };
    SerwisUstawieniaWskaznikMinScrollBar->OnChange = [this](TObject&) { IndicatorMinChanged(); };
    SerwisUstawieniaWskaznikMaxScrollBar->OnChange = [this](TObject&) { IndicatorMaxChanged(); };
}

void TServicePage::ShowSettings(const TServiceSettingsView& v) {
    // While this scope lasts, the handlers set off by the calls below do not report settings.
    // Without it each control set here could report a mixture of new values and old ones still
    // waiting in the controls further down, and that mixture could replace the settings being
    // shown.
    TValueScope showing(showingSettings_, true);
    SerwisMeteoUsrednianieCheckBox->SetChecked(v.MeteoAveraging);
    SerwisMeteoUsrednianieScrollBar->SetPosition(v.MeteoAveragingPosition);
    SerwisUstawieniaProstoliniowoscScrollBar->SetPosition(v.MotionDetection);
    SerwisUstawieniaXYUsrednianieScrollBar->SetPosition(v.XYAveraging);
    SerwisUstawieniaFiltracjaDystansCheckBox->SetChecked(v.DistanceFilter);
    SerwisUstawieniaFiltracjaPredkoscCheckBox->SetChecked(v.VelocityFilter);
    SerwisUstawieniaIgnorujPoziomCheckBox->SetChecked(v.SignalLevelIgnore);
    SerwisUstawieniaIgnorujPredkoscCheckBox->SetChecked(v.OverspeedFlagIgnore);
    // A bar already at its position reports no change: its text shows all the same.
    ShowScrollBarTexts();
}

// Brings the three bar labels in line with their bars at once, whichever bar moved. The two
// sentences come from translated patterns with the number filled in; the XY label shows the bare
// position.
void TServicePage::ShowScrollBarTexts() {
    SerwisMeteoUsrednianieLabel->SetCaption(
        Format(Text("InfoUsrJeslOdch"), {SerwisMeteoUsrednianieScrollBar->GetPosition()}));
    SerwisUstawieniaProstoliniowoscLabel->SetCaption(
        Format(Text("InfoDetPrzesJeslOdch"), {SerwisUstawieniaProstoliniowoscScrollBar->GetPosition() / 10.0}));
    SerwisUstawieniaXYUsrednianieValueLabel->SetCaption(
        std::to_string(SerwisUstawieniaXYUsrednianieScrollBar->GetPosition()));
}

// The controls themselves hold the current values, and this method collects them into a full set.
// It mirrors ShowSettings field by field: a setting added to one of the two must be added to the
// other, or it is lost between showing and reporting.
TServiceSettingsView TServicePage::Settings() const {
    TServiceSettingsView v;
    v.MeteoAveraging = SerwisMeteoUsrednianieCheckBox->GetChecked();
    v.MeteoAveragingPosition = SerwisMeteoUsrednianieScrollBar->GetPosition();
    v.MotionDetection = SerwisUstawieniaProstoliniowoscScrollBar->GetPosition();
    v.XYAveraging = SerwisUstawieniaXYUsrednianieScrollBar->GetPosition();
    v.DistanceFilter = SerwisUstawieniaFiltracjaDystansCheckBox->GetChecked();
    v.VelocityFilter = SerwisUstawieniaFiltracjaPredkoscCheckBox->GetChecked();
    v.SignalLevelIgnore = SerwisUstawieniaIgnorujPoziomCheckBox->GetChecked();
    v.OverspeedFlagIgnore = SerwisUstawieniaIgnorujPredkoscCheckBox->GetChecked();
    return v;
}

// Reports the full set, not just the changed value, so the receiver needs no knowledge of which
// control moved. The indicator bars do not pass through here; they have handlers of their own.
void TServicePage::SettingChanged() {
    // Controls set from the settings are the settings already.
    if (built_ && !showingSettings_ && OnSettingsChanged) OnSettingsChanged(Settings());
}

// Keeps the two indicator bars from crossing: the position of the lower one becomes the smallest
// position of the upper one. Moved to 100, it leaves the upper bar the range from 100 on; the two
// may meet but not swap.
void TServicePage::IndicatorMinChanged() {
    const int position = SerwisUstawieniaWskaznikMinScrollBar->GetPosition();
    SerwisUstawieniaWskaznikMinValueLabel->SetCaption(std::to_string(position));
    SerwisUstawieniaWskaznikMaxScrollBar->SetMin(position);
    if (ApplyIndicatorLimits) ApplyIndicatorLimits(indicatorMin_, indicatorMax_);
}

// The counterpart for the upper bar: at position 200 it limits the lower bar to at most 200.
void TServicePage::IndicatorMaxChanged() {
    const int position = SerwisUstawieniaWskaznikMaxScrollBar->GetPosition();
    SerwisUstawieniaWskaznikMaxValueLabel->SetCaption(std::to_string(position));
    SerwisUstawieniaWskaznikMinScrollBar->SetMax(position);
    if (ApplyIndicatorLimits) ApplyIndicatorLimits(indicatorMin_, indicatorMax_);
}

// Both fields are stored before the bars move, because SetPosition can run the two change
// handlers, and these pass the fields on to ApplyIndicatorLimits. In the other order they would
// pass on the limits of the previous load.
void TServicePage::LoadIndicatorScrollBars(int32_t min, int32_t max) {
    indicatorMin_ = min;
    indicatorMax_ = max;
    SerwisUstawieniaWskaznikMinScrollBar->SetPosition(min);
    SerwisUstawieniaWskaznikMaxScrollBar->SetPosition(max);
    // A bar already at its new position reports no change: the level bars
    // take the head's new limits all the same.
    if (ApplyIndicatorLimits) ApplyIndicatorLimits(indicatorMin_, indicatorMax_);
}

// ---- Wersja ----

void TServicePage::BuildVersionTab() {
    SerwisWersjaTabSheet = AddTab("SerwisWersjaTabSheet", "Wersja");
    TBuilder b{owner_, SerwisWersjaTabSheet};
    SerwisWersjaReadButton = b.Button("SerwisWersjaReadButton", "Czytaj numery i wersje", 16, 16, 200);
    b.Caption("SerwisWersjaSNSystemLabel", "S/N systemu", 16, 60);
    SerwisWersjaSNSystemRealSpinEdit = b.Spin("SerwisWersjaSNSystemRealSpinEdit", 140, 56, 0, 999999, 0);
    // Six characters match the largest allowed serial number, 999999; the ADC serial below has the
    // same pair of limits.
    SerwisWersjaSNSystemRealSpinEdit->SetMaxLength(6);
    SerwisWersjaSNSystemZapiszButton = b.Button("SerwisWersjaSNSystemZapiszButton", "Zapisz", 240, 56, 70);
    b.Caption("SerwisWersjaSNADCLabel", "S/N ADC", 16, 92);
    SerwisWersjaSNADCRealSpinEdit = b.Spin("SerwisWersjaSNADCRealSpinEdit", 140, 88, 0, 999999, 0);
    SerwisWersjaSNADCRealSpinEdit->SetMaxLength(6);
    SerwisWersjaSNADCZapiszButton = b.Button("SerwisWersjaSNADCZapiszButton", "Zapisz", 240, 88, 70);
    b.Caption("SerwisWersjaSystemLabel", "Wersja systemu", 16, 132);
    SerwisWersjaSystemValueLabel = b.Label("SerwisWersjaSystemValueLabel", "", 140, 132);
    b.Caption("SerwisWersjaADCLabel", "Wersja ADC", 16, 154);
    SerwisWersjaADCValueLabel = b.Label("SerwisWersjaADCValueLabel", "", 140, 154);
    b.Caption("SerwisWersjaDSPLabel", "Wersja DSP", 16, 176);
    SerwisWersjaDSPValueLabel = b.Label("SerwisWersjaDSPValueLabel", "", 140, 176);

    OnClick(SerwisWersjaReadButton, [this] { Send(VersionReadFrames()); });
    OnClick(SerwisWersjaSNSystemZapiszButton,
            [this] { Send(HeadSerialFrames(SerwisWersjaSNSystemRealSpinEdit->GetValue())); });
    OnClick(SerwisWersjaSNADCZapiszButton,
            [this] { Send(ConverterSerialFrames(SerwisWersjaSNADCRealSpinEdit->GetValue())); });
}

// ---- ZNR ----

void TServicePage::BuildZNRTab() {
    SerwisZNRTabSheet = AddTab("SerwisZNRTabSheet", "ZNR");
    TBuilder b{owner_, SerwisZNRTabSheet};
    constexpr double k16 = 65535;
    SerwisZNRWlaczButton = b.Button("SerwisZNRWlaczButton", "W\u0142\u0105cz g\u0142owice", 16, 16, 130);
    SerwisZNRWylaczButton = b.Button("SerwisZNRWylaczButton", "Wy\u0142\u0105cz g\u0142owice", 156, 16, 130);
    SerwisZNRReadButton = b.Button("SerwisZNRReadButton", "Czytaj", 296, 16, 70);
    b.Caption("SerwisZNROffsetLabel", "Offset", 16, 60, 80);
    SerwisZNROffset1RealSpinEdit = b.Spin("SerwisZNROffset1RealSpinEdit", 100, 56, 0, k16, 0);
    SerwisZNROffset2RealSpinEdit = b.Spin("SerwisZNROffset2RealSpinEdit", 200, 56, 0, k16, 0);
    SerwisZNROffsetButton = b.Button("SerwisZNROffsetButton", "Wpisz", 300, 56, 70);
    b.Caption("SerwisZNRAmplLabel", "Amplituda", 16, 92, 80);
    SerwisZNRAmpl1RealSpinEdit = b.Spin("SerwisZNRAmpl1RealSpinEdit", 100, 88, 0, k16, 0);
    SerwisZNRAmpl2RealSpinEdit = b.Spin("SerwisZNRAmpl2RealSpinEdit", 200, 88, 0, k16, 0);
    SerwisZNRAmplButton = b.Button("SerwisZNRAmplButton", "Wpisz", 300, 88, 70);
    b.Caption("SerwisZNRFazaLabel", "Faza", 16, 132, 80);
    // Precision 1 gives this edit one decimal and a step of 0.1, and the negative lower bound
    // allows the minus sign. The other edits on this tab hold whole numbers from zero up.
    SerwisZNRFazaRealSpinEdit = b.Spin("SerwisZNRFazaRealSpinEdit", 100, 128, -10, 10, 0, 1);
    SerwisZNROdczytFazaButton = b.Button("SerwisZNROdczytFazaButton", "Odczyt", 200, 128, 70);
    SerwisZNRZapisFazaButton = b.Button("SerwisZNRZapisFazaButton", "Zapis", 280, 128, 70);

    // The chart is optional. Without MakeChart neither the chart nor its series is created here,
    // and the rest of the tab works without them; code that draws must test ZNRSeries_X first, as
    // AddPhaseChartPoints does.
    if (ctx_.MakeChart) {
        SerwisZNRChart = ctx_.MakeChart(*SerwisZNRTabSheet, "SerwisZNRChart");
        SerwisZNRChart->SetBounds(400, 16, 360, 320);
        SerwisZNRChart->Legend().SetVisible(false);
        ZNRSeries_X = new TPointSeries(owner_);
        ZNRSeries_X->SetName("ZNRSeries_X");
        SerwisZNRChart->AttachSeries(*ZNRSeries_X);
        SerwisZNRChart->OnClick = [this](TObject&) { SerwisZNRChartClick(); };
        SerwisZNRChart->OnDblClick = [this](TObject&) { SerwisZNRChartDblClick(); };
    }
    for (TButton* fixed : {SerwisZNRWlaczButton, SerwisZNRWylaczButton, SerwisZNRReadButton, SerwisZNROdczytFazaButton})
        OnClick(fixed, [this, name = fixed->GetName()] { Send(FixedButtonFrames(name)); });
    OnClick(SerwisZNROffsetButton, [this] {
        Send(ZnrOffsetFrames(SerwisZNROffset1RealSpinEdit->GetValue(), SerwisZNROffset2RealSpinEdit->GetValue()));
    });
    OnClick(SerwisZNRAmplButton, [this] {
        Send(ZnrAmplitudeFrames(SerwisZNRAmpl1RealSpinEdit->GetValue(), SerwisZNRAmpl2RealSpinEdit->GetValue()));
    });
    OnClick(SerwisZNRZapisFazaButton, [this] {
        // The phase is read once, so the value kept in phaseValue_ and the one sent stem from the
        // same reading. It is kept at the moment of sending, before any outcome is known.
        const double phase = SerwisZNRFazaRealSpinEdit->GetValue();
        phaseValue_ = PhaseTenths(phase);
        Send(PhaseWriteFrames(phase));
    });
}

// Keeps the page's own list of points and the drawn series in step. The list is updated even when
// there is no chart. AppendPhaseChartPoints may shorten the list while adding, so the sizes before
// and after are needed to learn how many points it dropped.
void TServicePage::AddPhaseChartPoints(const std::array<TPhasePoint, 3>& points) {
    const size_t before = phasePoints_.size();
    AppendPhaseChartPoints(phasePoints_, points);
    if (!ZNRSeries_X) return;
    // With 100 points before, 3 new ones and 101 left afterwards, 100 + 3 - 101 = 2 points were
    // dropped. The series then loses its point at index 0 twice, as the next one moves up each
    // time. The drops come before the additions, so the indexes still refer to the old points.
    for (size_t removed = before + points.size() - phasePoints_.size(); removed > 0; --removed)
        ZNRSeries_X->DeletePoint(0);
    for (const TPhasePoint& p : points) ZNRSeries_X->AddPointXY(p.X, p.Y);
}

// The inner braces make one frame, the outer ones a list holding it; the last data word is not
// given. Click and double click use the same group and command and differ in the first data word,
// 1 against 0.
void TServicePage::SerwisZNRChartClick() { Send({{kGroupMain, 167, 1}}); }

void TServicePage::SerwisZNRChartDblClick() { Send({{kGroupMain, 167, 0}}); }

// ---- display operations ----

void TServicePage::ShowRegisterValues(const std::array<uint16_t, 4>& v) {
    // The reply's u16(3,4), u16(5,6), u16(7,8), u16(9,10).
    SerwisADCEpromLaserRealSpinEdit->SetValue(v[0]);
    SerwisADCEpromObudowaRealSpinEdit->SetValue(v[1]);
    // The second pair belongs to the register row, which stands above the EEPROM row on the tab,
    // so the order of the array is not the order on screen.
    SerwisADCRejestrLaserRealSpinEdit->SetValue(v[2]);
    SerwisADCRejestrObudowaRealSpinEdit->SetValue(v[3]);
}

// Fills the same edits that the write buttons of this tab read. Values typed but not yet sent are
// replaced, and a following "Wpisz" sends the received ones unless they are edited. No handler for
// changed values is set on these edits here, so showing them sends nothing back.
void TServicePage::ShowConverterSettings(const TConverterSettings& s) {
    SerwisADCGrzanieWstepneRealSpinEdit->SetValue(s.Preheating);
    SerwisADCZakresRegulacjiRealSpinEdit->SetValue(s.RegulationRange);
    SerwisADCStalaCzasowaRealSpinEdit->SetValue(s.TimeConstant);
    SerwisADCZmianaJednostkowaRealSpinEdit->SetValue(s.UnitStep);
    SerwisADCPoziomRealSpinEdit->SetValue(s.Level);
    SerwisADCWidlyRealSpinEdit->SetValue(s.Fork);
    SerwisADCCzasTrzymaniaRealSpinEdit->SetValue(s.HoldTime);
}

// The first two values are the offsets and the last two the amplitudes, each pair in the order of
// its edits from left to right.
void TServicePage::ShowZnrHeadSettings(const std::array<uint16_t, 4>& v) {
    SerwisZNROffset1RealSpinEdit->SetValue(v[0]);
    SerwisZNROffset2RealSpinEdit->SetValue(v[1]);
    SerwisZNRAmpl1RealSpinEdit->SetValue(v[2]);
    SerwisZNRAmpl2RealSpinEdit->SetValue(v[3]);
}

void TServicePage::ShowPhase(uint16_t value) {
    // The reply is converted before it is stored, and the edit shows a value derived from the
    // stored one. The "Zapis" button updates the same field, so it follows both reading and
    // writing.
    phaseValue_ = PhaseFromReply(value);
    SerwisZNRFazaRealSpinEdit->SetValue(PhaseShown(phaseValue_));
}

void TServicePage::ShowBeamReadings(const TBeamReadings& r) {
    // Copying the readings into one array of a wide signed type lets a single loop print them. The
    // order must match the row lists in BuildXYTab: the four beam values first, then the two
    // powers.
    const int64_t values[6] = {r.A, r.B, r.C, r.D, r.PowerX, r.PowerY};
    for (int i = 0; i < 6; ++i) {
        BeamDecLabels[i]->SetCaption(std::to_string(values[i]));
        BeamHexLabels[i]->SetCaption(Hex4(values[i]));
    }
}

// An eight-bit number always fits the 0 to 255 range given to this edit.
void TServicePage::SetPointNumber(uint8_t number) { SerwisPointNumberSpinEdit->SetValue(number); }

void TServicePage::ShowReadTable(const std::array<int16_t, 6>& values) {
    // The frame's order: labels 1, 4, 2, 5, 3, 6.
    static constexpr int kLabel[6] = {0, 3, 1, 4, 2, 5};
    // Two neighbouring values of the frame fill one row of the two columns: values[0] and
    // values[1] go to label indexes 0 and 3, the top row, then 1 and 4, then 2 and 5. Filling
    // straight by index would run down the columns and mix the pairs.
    for (int i = 0; i < 6; ++i) ReadTableLabels[kLabel[i]]->SetCaption(std::to_string(values[i]));
}

// The raw words are printed as they come, in decimal and hex. Rotation and tilt arrive already
// worked out, so this method does not derive them from raw.
void TServicePage::ShowXyzReadings(const std::array<uint16_t, 3>& raw, double rotation, double tilt) {
    for (int i = 0; i < 3; ++i) {
        XyzDecLabels[i]->SetCaption(std::to_string(raw[i]));
        XyzHexLabels[i]->SetCaption(Hex4(raw[i]));
    }
    SerwisXYZOdczytObrotValueLabel->SetCaption(TiltText(rotation));
    SerwisXYZOdczytNachylenieValueLabel->SetCaption(TiltText(tilt));
}

// The limits come as two arrays but are shown in pairs: low[1] goes to label 2 and high[1] to
// label 3, side by side in the Y row.
void TServicePage::ShowXyzLimits(const std::array<uint16_t, 3>& low, const std::array<uint16_t, 3>& high) {
    for (int i = 0; i < 3; ++i) {
        XyzLimitLabels[2 * i]->SetCaption(std::to_string(low[i]));
        XyzLimitLabels[2 * i + 1]->SetCaption(std::to_string(high[i]));
    }
}

void TServicePage::ShowWavelength(double nm) { SerwisUstawieniaLambdaValueLabel->SetCaption(WavelengthText(nm)); }

// The scales appear on two tabs, XY and Ustawienia, and are written to both so that they cannot
// differ. The offsets have labels on the XY tab alone.
void TServicePage::ShowBeamParameters(double scaleX, double scaleY, int32_t offsetX, int32_t offsetY) {
    SerwisXYParametryWspXValueLabel->SetCaption(BeamScaleText(scaleX));
    SerwisXYParametryWspYValueLabel->SetCaption(BeamScaleText(scaleY));
    SerwisUstawieniaXYWspolczynnikXValueLabel->SetCaption(BeamScaleText(scaleX));
    SerwisUstawieniaXYWspolczynnikYValueLabel->SetCaption(BeamScaleText(scaleY));
    SerwisXYParametryOffsetXValueLabel->SetCaption(std::to_string(offsetX));
    SerwisXYParametryOffsetYValueLabel->SetCaption(std::to_string(offsetY));
}

void TServicePage::ShowRotaryCalibration(const std::string& radius, const std::string& beta) {
    rotaryRadiusLabel_->SetCaption(radius);
    rotaryBetaLabel_->SetCaption(beta);
    // The labels share the page with other controls that can cover their area, so they are raised
    // each time new texts are shown.
    for (TLabel* l : {rotaryRadiusLabel_, rotaryBetaLabel_}) l->BringToFront();
}

void TServicePage::ShowHeadSerial(int32_t serial) {
    // The cast reads a serial with its top bit set as a large positive number: -1 is handed on as
    // 4294967295, not as a negative value. Both serial edits are thus given unsigned numbers.
    SerwisWersjaSNSystemRealSpinEdit->SetValue(static_cast<uint32_t>(serial));
}

void TServicePage::ShowConverterSerial(uint32_t serial) { SerwisWersjaSNADCRealSpinEdit->SetValue(serial); }

// The three version numbers go to plain labels, since this page has no button that writes them;
// the serial numbers above go to edits because they can be changed and saved.
void TServicePage::ShowSystemVersion(uint16_t v) { SerwisWersjaSystemValueLabel->SetCaption(std::to_string(v)); }

void TServicePage::ShowConverterVersion(uint16_t v) { SerwisWersjaADCValueLabel->SetCaption(std::to_string(v)); }

void TServicePage::ShowProcessorVersion(uint16_t v) { SerwisWersjaDSPValueLabel->SetCaption(std::to_string(v)); }

}  // namespace qmx
