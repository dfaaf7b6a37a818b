/*
 * Builds the recorder window and keeps its list, buttons and pause label in step with recorder_,
 * which holds the rows and the recording state. A timer polls the recorder, and when a tick
 * reports a change, the rows the list still lacks are appended. The three spin edits share one
 * handler that passes the interval on. Start, Stop and Clear change the recorder first and then
 * refresh the controls from it, so the controls never decide the state themselves. Saving and the
 * close query work on the same rows.
 */
#include "modes/pages/readout/recorder_form.h"

#include <cmath>

#include "core/controls/header_listbox.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "modes/run/common/head_start.h"
#include "platform/controls/header_control.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TRejestracjaForm, TForm)
QMX_END_CLASS()
// clang-format on

namespace {

// A title's position is the column number that RecorderField and RecorderColumnColour receive when
// a cell is drawn, so reordering the titles alone would put them over the wrong data.
constexpr const char* kSections[] = {"Nr", "Czas", "Warto\u015b\u0107", "H", "P", "T", "T1", "T2", "T3"};
// The polling period, not the recording interval: the operator's interval goes to
// recorder_.SetInterval, while Tick is asked about five times a second.
constexpr int kTickMs = 200;

}  // namespace

// recorder_ is built from ctx_ because context has been moved from by then; this relies on ctx_
// being declared before recorder_ in the class. ctx_ keeps references, so the clock, source,
// format settings and dialog service must outlive the window.
TRejestracjaForm::TRejestracjaForm(TComponent* owner, TRecorderFormContext context)
    : TForm(owner),
      ctx_(std::move(context)),
      recorder_(ctx_.Clock, ctx_.Source, ctx_.Format, ctx_.Reading, ctx_.Zeroings) {
    SetName("RejestracjaForm");
    SetCaption("Rejestracja");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(640);
    SetClientHeight(380);

    InterwalLabel = MakeControl<TLabel>(this, this, "InterwalLabel", 8, 30, 70, 16);
    InterwalLabel->SetCaption("Interwa\u0142:");
    // Makes one whole-number field and hands its label back through l. The limits are set before
    // the change handler is attached, and that handler reads all three fields, so no value may be
    // set until all of them exist.
    auto spin = [&](const char* label, const char* caption, const char* name, int left, int maximum, TLabel*& l) {
        l = MakeControl<TLabel>(this, this, label, left, 8, 60, 16);
        l->SetCaption(caption);
        auto* s = MakeControl<TRealSpinEdit>(this, this, name, left, 26, 60, 24);
        s->SetPrecision(0);
        s->SetMinValue(0);
        s->SetMaxValue(maximum);
        s->SetIncrement(1);
        s->OnChange = [this](TObject&) { GodzinaSpinEditChange(); };
        return s;
    };
    GodzinaSpinEdit = spin("GodzinaLabel", "Godzina", "GodzinaSpinEdit", 86, 12, GodzinaLabel);
    MinutaSpinEdit = spin("MinutaLabel", "Minuta", "MinutaSpinEdit", 152, 59, MinutaLabel);
    SekundaSpinEdit = spin("SekundaLabel", "Sekunda", "SekundaSpinEdit", 218, 59, SekundaLabel);
    SekundaSpinEdit->SetValue(1);
    SekundaSpinEdit->OnEnter = [this](TObject&) { SekundaSpinEditEnter(); };
    IgnorujBledyCheckBox = MakeControl<TCheckBox>(this, this, "IgnorujBledyCheckBox", 300, 30, 140, 20);
    IgnorujBledyCheckBox->SetCaption("Ignoruj &b\u0142\u0119dy");
    PauzaLabel = MakeControl<TLabel>(this, this, "PauzaLabel", 8, 282, 624, 54);
    PauzaLabel->SetAutoSize(false);
    PauzaLabel->SetWordWrap(true);
    PauzaLabel->SetCaption(
        "Rejestracja wstrzymana: brak bie\u017c\u0105cego odczytu na stronie Pomiary liniowe. "
        "Dotychczasowe wiersze s\u0105 zachowane.");
    PauzaLabel->Font().SetColor(clMaroon);
    PauzaLabel->SetVisible(false);

    ListaPomiarowHeaderListbox = MakeControl<THeaderListbox>(this, this, "ListaPomiarowHeaderListbox", 8, 58, 624, 220);
    ListaPomiarowHeaderListbox->SetDelimChar('|');
    ListaPomiarowHeaderListbox->SetLBStyle(hlbOwnerDraw);
    for (const char* s : kSections) ListaPomiarowHeaderListbox->GetSections()->Add()->SetText(s);
    // Centres the text in its cell: in a cell 100 pixels wide, a text of 40 starts 30 pixels from
    // the left edge. A text wider than the cell gets a negative offset and starts left of it.
    ListaPomiarowHeaderListbox->OnDrawCell = [this](TObject&, int index, int col, TRect& r, TOwnerDrawState) {
        TStrings* items = ListaPomiarowHeaderListbox->GetItems();
        if (!items || index < 0 || index >= items->Count()) return;
        TCanvas& c = ListaPomiarowHeaderListbox->GetCanvas();
        const std::string text = RecorderField(items->Get(index), col);
        c.Font().SetColor(static_cast<TColor>(RecorderColumnColour(col)));
        c.TextOut(r.Left + (r.Right - r.Left - c.TextWidth(text)) / 2, r.Top + 1, text);
    };

    auto button = [&](const char* name, const char* caption, int left, std::function<void()> click) {
        auto* b = MakeControl<TButton>(this, this, name, left, 340, 110, 30);
        b->SetCaption(caption);
        b->OnClick = [click = std::move(click)](TObject&) { click(); };
        return b;
    };
    StartButton = button("StartButton", "S&tart", 8, [this] { StartButtonClick(); });
    StopButton = button("StopButton", "&Stop", 134, [this] { StopButtonClick(); });
    WyczyscButton = button("WyczyscButton", "Wy&czy\u015b\u0107", 260, [this] { WyczyscButtonClick(); });
    ZapisButton = button("ZapisButton", "&Zapis", 386, [this] { ZapisButtonClick(); });
    ZamknijButton = button("ZamknijButton", "Za&mknij", 522, [this] { Close(); });

    InterwalTimer = new TTimer(this);
    InterwalTimer->SetName("InterwalTimer");
    InterwalTimer->SetInterval(kTickMs);
    InterwalTimer->OnTimer = [this](TObject&) { InterwalTimerTimer(); };

    OnShow = [this](TObject&) { FormShow(); };
    // The question and the save are passed as callbacks, so RecorderCloseQuery decides whether
    // either one runs, and its answer allows or blocks the close.
    OnCloseQuery = [this](TObject&, bool& canClose) {
        canClose = RecorderCloseQuery(
            recorder_,
            [this] {
                return ctx_.Dialogs.MessageBox(ctx_.Text("InfoPomNieZap"), ctx_.Text("ErrUwag"),
                                               TMsgButtons::YesNoCancel, TMsgIcon::Question);
            },
            [this] { return ZapisButtonClick(); });
    };
    // caFree destroys the form after closing, so a pointer to it must not be used afterwards. The
    // timer is stopped first to keep ticks away from a closing window.
    OnClose = [this](TObject&, TCloseAction& action) {
        InterwalTimer->SetEnabled(false);
        action = caFree;
    };
    FormCreate();
}

TRejestracjaForm::~TRejestracjaForm() = default;

// Called at the end of the constructor because it needs the controls and recorder_ in place. It
// passes the starting interval to the recorder, then goes through StopButtonClick so that the
// buttons begin in the recorder's stopped state.
void TRejestracjaForm::FormCreate() {
    if (ctx_.Translate) ctx_.Translate(*this);
    GodzinaSpinEditChange();
    // The timer runs even when nothing is being recorded, because its ticks also refresh the pause
    // text and the buttons.
    InterwalTimer->SetEnabled(true);
    StopButtonClick();
    EnableRowButtons();
    // Every numeric field takes only its range; the rest is refused with its message.
    if (ctx_.Text) RefuseOutOfRangeInputs(*this, ctx_.Text, ctx_.Dialogs);
}

void TRejestracjaForm::FormShow() {
    // The list's client width less a vertical scroll bar's.
    constexpr int kScrollBar = 17;
    const std::vector<int> widths = RecorderSectionWidths(ListaPomiarowHeaderListbox->GetWidth() - kScrollBar);
    THeaderSections* sections = ListaPomiarowHeaderListbox->GetSections();
    // Stops at the shorter of the two lists, so a mismatch between sections and widths leaves the
    // extra sections as they were.
    for (int i = 0; i < sections->Count() && i < static_cast<int>(widths.size()); ++i)
        sections->Items(i)->SetWidth(widths[static_cast<size_t>(i)]);
}

void TRejestracjaForm::GodzinaSpinEditChange() {
    const TRecorderInterval asked{static_cast<int>(std::lround(GodzinaSpinEdit->GetValue())),
                                  static_cast<int>(std::lround(MinutaSpinEdit->GetValue())),
                                  static_cast<int>(std::lround(SekundaSpinEdit->GetValue()))};
    const TRecorderInterval i = NormalizeInterval(asked);
    // Only the seconds are written back to their field; the recorder gets the whole normalized
    // interval.
    if (i.Seconds != asked.Seconds) SekundaSpinEdit->SetValue(i.Seconds);  // runs this again, harmlessly
    recorder_.SetInterval(i);
}

// The lowest allowed seconds depend on the hours and minutes, so the limit is worked out afresh
// each time the field is entered. Later changes to the other two fields are covered by
// NormalizeInterval in the change handler.
void TRejestracjaForm::SekundaSpinEditEnter() {
    SekundaSpinEdit->SetMinValue(SecondsMinimum(static_cast<int>(std::lround(GodzinaSpinEdit->GetValue())),
                                                static_cast<int>(std::lround(MinutaSpinEdit->GetValue()))));
}

void TRejestracjaForm::StartButtonClick() {
    // Over a link that is not open no reading comes: the rows so far stay
    // as they are and the operator is told why.
    if (const std::string_view refused = RunRefusalKey(ctx_.LinkCondition ? ctx_.LinkCondition() : TLinkCondition::Up);
        !refused.empty()) {
        ctx_.Dialogs.MessageBox(ctx_.Text ? ctx_.Text(refused) : std::string(refused),
                                ctx_.Text ? ctx_.Text("ErrInfo") : std::string(), TMsgButtons::OK, TMsgIcon::Error);
        return;
    }
    // Switching the timer off and on restarts its period, so the first tick comes a full period
    // after Start.
    InterwalTimer->SetEnabled(false);
    InterwalTimer->SetEnabled(true);
    if (!recorder_.Start()) {
        // Rows of one recording share one kind and one set of units.
        ShowState();
        ctx_.Dialogs.MessageBox(PauseText(), ctx_.Text ? ctx_.Text("ErrUwag") : std::string(), TMsgButtons::OK,
                                TMsgIcon::Warning);
        return;
    }
    ShowState();
}

void TRejestracjaForm::StopButtonClick() {
    recorder_.Stop();
    ShowState();
}

// Safe to repeat, and repeated on each tick. An empty pause text hides the label but leaves its
// old caption in place.
void TRejestracjaForm::ShowState() {
    const bool recording = recorder_.Recording();
    StartButton->SetEnabled(!recording);
    StopButton->SetEnabled(recording);
    const std::string text = PauseText();
    if (!text.empty()) PauzaLabel->SetCaption(text);
    PauzaLabel->SetVisible(!text.empty());
}

std::string TRejestracjaForm::SeriesText(const TRecorderSeries& series) const {
    // Indexed by series.Kind; a new entry also needs the bound of 5 in the check below raised. A
    // kind out of range gives an empty name, and the text then starts with the unit in brackets.
    static constexpr const char* kKinds[] = {"InfoDyst", "InfoDyst3D", "InfoPred", "InfoKat", "InfoWoll"};
    std::string kind;
    if (ctx_.Text && series.Kind >= 0 && series.Kind < 5) kind = ctx_.Text(kKinds[series.Kind]);
    return kind + " [" + series.ReadingUnit + "], " + series.PressureUnit + ", " + series.TemperatureUnit;
}

// A hold reason takes precedence over the plain waiting text, and an empty result means there is
// nothing to tell. Without a text lookup the key itself is shown.
std::string TRejestracjaForm::PauseText() const {
    auto text = [this](const char* key) { return ctx_.Text ? ctx_.Text(key) : std::string(key); };
    switch (recorder_.Hold()) {
        case TRecorderHold::NoReading: return text("InfoRejPrzerwaOdczyt");
        case TRecorderHold::Zeroed: return text("InfoRejPrzerwaZero");
        case TRecorderHold::Units: {
            // The pattern gets the present series first and the series of the recorded rows
            // second; if the recorder has no series yet, the present one fills both places.
            const TRecorderSeries rows = recorder_.Series().value_or(recorder_.SeriesNow());
            return FillLanguagePattern(text("InfoRejPrzerwaJednostka"),
                                       {SeriesText(recorder_.SeriesNow()), SeriesText(rows)});
        }
        case TRecorderHold::None: break;
    }
    return recorder_.Paused() ? text("InfoRejCzeka") : std::string();
}

void TRejestracjaForm::WyczyscButtonClick() {
    recorder_.Clear();
    SyncList();
    ShowState();
    EnableRowButtons();
}

bool TRejestracjaForm::ZapisButtonClick() {
    TRecorderSaveInputs in{ctx_.Dialogs, ctx_.Text, ctx_.RecordingFolder ? ctx_.RecordingFolder() : std::string(),
                           lastFileName_, recorder_.Now(), {}};
    THeaderSections* sections = ListaPomiarowHeaderListbox->GetSections();
    // The titles are read from the header as displayed, not from kSections, so a translated header
    // carries over to the save.
    for (int i = 0; i < sections->Count(); ++i) in.ColumnTitles.push_back(sections->Items(i)->GetText());
    const bool saved = SaveRecorderRows(recorder_, in);
    // Copied back whether or not the save succeeded, so the next save starts from the name this
    // one left.
    lastFileName_ = in.LastFileName;
    return saved;
}

void TRejestracjaForm::InterwalTimerTimer() {
    // The list changes only when the tick reports it, but the state is refreshed regardless, since
    // a hold can begin or end between rows.
    if (recorder_.Tick()) SyncList();
    ShowState();
    EnableRowButtons();
}

void TRejestracjaForm::AddRecord(TDateTime time) {
    recorder_.AddRecord(time);
    SyncList();
}

// Appends by count: with 3 items listed and 5 rows recorded, it adds rows 3 and 4 and selects item
// 4. Items already listed are not compared, so the rows must not be cleared and refilled without a
// call in between.
void TRejestracjaForm::SyncList() {
    TStrings* items = ListaPomiarowHeaderListbox->GetItems();
    const auto& rows = recorder_.Rows();
    if (rows.empty()) {
        items->Clear();
        return;
    }
    // Rows only grow between clears: the new ones are appended.
    for (int i = items->Count(); i < static_cast<int>(rows.size()); ++i) items->Add(rows[static_cast<size_t>(i)]);
    ListaPomiarowHeaderListbox->SetItemIndex(items->Count() - 1);
}

void TRejestracjaForm::EnableRowButtons() {
    const bool any = !recorder_.Rows().empty();
    ZapisButton->SetEnabled(any);
    WyczyscButton->SetEnabled(any);
}

}  // namespace qmx
