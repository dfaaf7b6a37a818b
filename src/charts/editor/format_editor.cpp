/*
 * A dialog that turns a numeric, date, geographic or free format text into controls and back.
 * EditFormat puts the text in FormatText and shows the form; FormShow then works out which kind it
 * is and sets the controls, and after OK BuildFormat reads the result from them. The click
 * handlers keep the four kinds exclusive and enable only the matching combo box. They share
 * loading_, which keeps changes made by the code from being handled as the user's choice.
 */
#include "charts/editor/format_editor_p.h"

#include <algorithm>
#include <cstdlib>

#include "charts/canvas/utilities.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFormatEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

const std::vector<std::string>& GeographicFormats() {
    // The second one is offered twice, as earlier versions did.
    static const std::vector<std::string> formats = {"ddd\xC2\xB0 mm' ss\".zzz",
                                                     "ddd mm' ss\".zzz",
                                                     "ddd deg mm' ss\".zzz",
                                                     "ddd mm' ss\".zzz",
                                                     "ddd mm ss.zzz",
                                                     "ddd mm ss",
                                                     "ddd mm",
                                                     "ddd\xC2\xB0",
                                                     "ddd"};
    // Built once and returned by reference for the life of the program. The first entry is also
    // the default when the user picks the geographic kind with an empty box.
    return formats;
}

namespace {
// A null caption leaves the control's caption untouched. The call is still compiled for every C,
// so even a control made without a caption needs a SetCaption method.
template <class C>
C* Make(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w, int h, const char* caption) {
    C* c = MakeControl<C>(owner, parent, name, l, t, w, h);
    if (caption) c->SetCaption(caption);
    return c;
}
}  // namespace

TFormatEditor::TFormatEditor(TComponent* owner, const TFormatSettings& settings)
    : TEditorForm(owner), settings_(settings) {
    SetName("FormatEditor");
    SetCaption("Numeric Format");
    SetClientWidth(274);
    SetClientHeight(269);
    SetBorderStyle(bsDialog);
    Panel1 = Make<TPanel>(this, this, "Panel1", 0, 0, 274, 104, nullptr);
    Panel1->SetAlign(alTop);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetCaption("");
    RBInteger = Make<TRadioButton>(this, Panel1, "RBInteger", 8, 8, 80, 17, "&Number");
    RBInteger->SetChecked(true);
    CBPercent = Make<TCheckBox>(this, Panel1, "CBPercent", 100, 8, 80, 17, "&Percent");
    CBThousands = Make<TCheckBox>(this, Panel1, "CBThousands", 100, 28, 80, 17, "&Thousands");
    CBCurrency = Make<TCheckBox>(this, Panel1, "CBCurrency", 186, 28, 80, 17, "C&urrency");
    Label1 = Make<TLabel>(this, Panel1, "Label1", 8, 54, 56, 13, "D&ecimals:");
    Edit1 = Make<TEdit>(this, Panel1, "Edit1", 66, 50, 36, 21, nullptr);
    UpDown1 = Make<TUpDown>(this, Panel1, "UpDown1", 102, 50, 15, 21, nullptr);
    UpDown1->SetMin(0);
    UpDown1->SetMax(20);
    UpDown1->SetAssociate(Edit1);
    UpDown1->SetPosition(0);
    Label1->FocusControl = Edit1;
    CBFixedDecimals = Make<TCheckBox>(this, Panel1, "CBFixedDecimals", 130, 52, 70, 17, "F&ixed");
    Label2 = Make<TLabel>(this, Panel1, "Label2", 8, 80, 56, 13, "&Fixed:");
    Edit2 = Make<TEdit>(this, Panel1, "Edit2", 66, 76, 36, 21, nullptr);
    UpDown2 = Make<TUpDown>(this, Panel1, "UpDown2", 102, 76, 15, 21, nullptr);
    UpDown2->SetMin(0);
    UpDown2->SetMax(20);
    UpDown2->SetAssociate(Edit2);
    UpDown2->SetPosition(0);
    Label2->FocusControl = Edit2;

    GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1", 8, 108, 258, 118, nullptr);
    RBDate = Make<TRadioButton>(this, GroupBox1, "RBDate", 8, 18, 90, 17, "&Date Time:");
    CBDate = Make<TComboBox>(this, GroupBox1, "CBDate", 100, 16, 150, 21, nullptr);
    for (const char* f : {"mm-yyyy", "mm-dd-yy", "dd-mm-yyyy", "mmm", "ddd", "MM"}) CBDate->Items().Add(f);
    RBGeo = Make<TRadioButton>(this, GroupBox1, "RBGeo", 8, 52, 90, 17, "&Geographic:");
    CBGeo = Make<TComboBox>(this, GroupBox1, "CBGeo", 100, 50, 150, 21, nullptr);
    RBCustom = Make<TRadioButton>(this, GroupBox1, "RBCustom", 8, 86, 90, 17, "&Custom:");
    CBCustom = Make<TComboBox>(this, GroupBox1, "CBCustom", 100, 84, 150, 21, nullptr);
    // The boxes accept typed text as well as list entries. They start disabled because the number
    // kind is the initial choice.
    for (TComboBox* c : {CBDate, CBGeo, CBCustom}) {
        c->SetStyle(csDropDown);
        c->SetEnabled(false);
    }
    Panel2 = Make<TPanel>(this, this, "Panel2", 0, 228, 274, 41, nullptr);
    Panel2->SetAlign(alBottom);
    Panel2->SetBevelOuter(bvNone);
    Panel2->SetCaption("");
    Button1 = Make<TButton>(this, Panel2, "Button1", 110, 8, 75, 25, "OK");
    Button1->SetDefault(true);
    Button1->ModalResult = mrOk;
    Button2 = Make<TButton>(this, Panel2, "Button2", 190, 8, 75, 25, "Cancel");
    Button2->Cancel = true;
    Button2->ModalResult = mrCancel;

    // The system's own date and time formats are offered too.
    AddDateFormat(settings_.ShortDateFormat);
    AddDateFormat(settings_.ShortTimeFormat);

    // Handlers are attached last, so the initial states set above do not run them.
    RBInteger->OnClick = [this](TObject&) { RBIntegerClick(); };
    RBDate->OnClick = [this](TObject&) { RadioGroup1Click(); };
    RBGeo->OnClick = [this](TObject&) { RadioGroup1Click(); };
    RBCustom->OnClick = [this](TObject&) { RadioGroup1Click(); };
    CBThousands->OnClick = [this](TObject&) { RadioGroup1Click(); };
    CBCurrency->OnClick = [this](TObject&) { RadioGroup1Click(); };
    CBPercent->OnClick = [this](TObject&) { CBPercentClick(); };
    CBDate->OnChange = [this](TObject&) { FormatText = CBDate->GetText(); };
    CBGeo->OnChange = [this](TObject&) { FormatText = CBGeo->GetText(); };
    CBCustom->OnChange = [this](TObject&) { FormatText = CBCustom->GetText(); };
    OnShow = [this](TObject&) { FormShow(); };
}

// Skips an empty setting, and one that the built-in list already offers.
void TFormatEditor::AddDateFormat(const std::string& format) {
    if (!format.empty() && CBDate->Items().IndexOf(format) < 0) CBDate->Items().Add(format);
}

// Text that is not a whole number falls back to the up-down's position, so a half-typed edit still
// gives a usable count. Numbers outside the range are clamped: "35" counts as 20.
int TFormatEditor::Count(const TEdit& edit, const TUpDown& ud) const {
    const std::string text = edit.GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') return ud.GetPosition();
    return static_cast<int>(std::clamp<long>(v, ud.GetMin(), ud.GetMax()));
}

// Builds currency, integer part, decimals and percent sign in that order; n is the number of
// forced integer digits, d the number of decimals. With "$", a comma and a point as settings, n =
// 1, d = 2, Thousands and Fixed ticked, the result is "$#,##0.00".
std::string TFormatEditor::NumberFormat() const {
    const int n = Count(*Edit2, *UpDown2);
    const int d = Count(*Edit1, *UpDown1);
    const bool thousands = CBThousands->GetChecked();
    // Made a string because "#" plus a char would be pointer arithmetic, not joined text.
    const std::string sep(1, settings_.ThousandSeparator);
    std::string s = CBCurrency->GetChecked() ? settings_.CurrencyString : std::string();
    // With a comma as separator and Thousands ticked, n = 0 gives "#,###", n = 2 gives "#,#00" and
    // n = 5 gives "00,000". The split at 3 keeps both repeat counts from going negative. Without
    // Thousands, n = 4 gives "0000".
    if (n == 0) s += thousands ? "#" + sep + "###" : "#";
    else if (thousands && n <= 3) s += "#" + sep + std::string(3 - n, '#') + std::string(n, '0');
    else if (thousands) s += std::string(n - 3, '0') + sep + "000";
    else s += std::string(n, '0');
    if (d > 0) s += settings_.DecimalSeparator + std::string(d, CBFixedDecimals->GetChecked() ? '0' : '#');
    if (CBPercent->GetChecked()) s += "%";
    return s;
}

std::string TFormatEditor::BuildFormat() const {
    // The custom kind is recognised by its enabled box, not by its radio button, and is tested
    // before the others. If no kind is selected the result is empty.
    if (CBCustom->GetEnabled()) return CBCustom->GetText();
    if (RBInteger->GetChecked()) return NumberFormat();
    if (RBDate->GetChecked()) return CBDate->GetText();
    if (RBGeo->GetChecked()) return CBGeo->GetText();
    return {};
}

// Text that the list lacks is added first, so an unusual date or geographic format can still be
// selected and shown.
void TFormatEditor::ShowKind(TComboBox& combo, TRadioButton& radio) {
    combo.SetEnabled(true);
    if (combo.Items().IndexOf(FormatText) < 0) combo.Items().Add(FormatText);
    combo.SetItemIndex(combo.Items().IndexOf(FormatText));
    combo.SetText(FormatText);
    radio.SetChecked(true);
    // The number button sits on Panel1 and the others in GroupBox1, so the usual grouping by
    // parent does not untick it.
    RBInteger->SetChecked(false);
}

// Dates are tried first, then geographic formats, then numbers, with custom as the last resort.
// The number branch removes each known part from a working copy and looks at what is left:
// "$#,##0.00" loses "$", the comma and ".00", leaving "###0", which means one fixed digit.
void TFormatEditor::FormShow() {
    TValueScope loading(loading_, true);
    const std::string text = FormatText;
    CBCustom->Items().Clear();
    CBCustom->Items().Add("#.#");
    CBCustom->Items().Add("0.0%");
    CBGeo->Items().Clear();
    for (const std::string& f : GeographicFormats()) CBGeo->Items().Add(f);
    if (isDate_ || CBDate->Items().IndexOf(text) >= 0) {
        ShowKind(*CBDate, *RBDate);
    } else if (isGeo_ || CBGeo->Items().IndexOf(text) >= 0) {
        ShowKind(*CBGeo, *RBGeo);
    } else {
        std::string work = text;
        if (work.find('%') != std::string::npos) {
            CBPercent->SetChecked(true);
            // Called directly so that Thousands and Currency are disabled even if ticking the box
            // raises no click.
            CBPercentClick();
            work.erase(std::remove(work.begin(), work.end(), '%'), work.end());
        }
        // Searching for an empty string succeeds at position 0, which would tick Currency for
        // every format.
        if (!settings_.CurrencyString.empty())
            if (const size_t at = work.find(settings_.CurrencyString); at != std::string::npos) {
                CBCurrency->SetChecked(true);
                work.erase(at, settings_.CurrencyString.size());
            }
        // Removes just the first separator. A second one stays in the text, so "#,###,###" ends up
        // as custom.
        if (const size_t at = work.find(settings_.ThousandSeparator); at != std::string::npos) {
            CBThousands->SetChecked(true);
            work.erase(at, 1);
        }
        // Counts the places that directly follow the separator. The first one decides Fixed: ".00"
        // gives two fixed decimals, ".##" two optional ones. Other characters after them stay in
        // the text and lead to custom.
        if (const size_t at = work.find(settings_.DecimalSeparator); at != std::string::npos) {
            RBInteger->SetChecked(true);
            size_t d = 0;
            while (at + 1 + d < work.size() && (work[at + 1 + d] == '#' || work[at + 1 + d] == '0')) ++d;
            UpDown1->SetPosition(static_cast<int>(d));
            CBFixedDecimals->SetChecked(d > 0 && work[at + 1] == '0');
            work.erase(at, 1 + d);
        }
        // An empty remainder passes this test too, so an empty format is shown as a number with no
        // fixed digits.
        if (work.find_first_not_of("#0") == std::string::npos) {
            RBInteger->SetChecked(true);
            UpDown2->SetPosition(static_cast<int>(std::count(work.begin(), work.end(), '0')));
        } else {
            // Not a number format of ours: the text as it came, as custom.
            RBCustom->SetChecked(true);
            RBInteger->SetChecked(false);
            CBCustom->SetEnabled(true);
            if (CBCustom->Items().IndexOf(text) < 0) CBCustom->Items().Add(text);
            CBCustom->SetItemIndex(CBCustom->Items().IndexOf(text));
            CBCustom->SetText(text);
            if (CBCustom->CanFocus()) CBCustom->SetFocus();
        }
    }
    if (Unit) Unit->ApplyControlHook(*this);
}

// Also serves the Thousands and Currency boxes. The two flags remember the chosen kind, so a later
// FormShow keeps it even for text that is in neither list.
void TFormatEditor::RadioGroup1Click() {
    if (loading_) return;
    isDate_ = RBDate->GetChecked();
    isGeo_ = RBGeo->GetChecked();
    if (RBDate->GetChecked() || RBGeo->GetChecked() || RBCustom->GetChecked()) RBInteger->SetChecked(false);
    CBDate->SetEnabled(RBDate->GetChecked());
    CBGeo->SetEnabled(RBGeo->GetChecked());
    CBCustom->SetEnabled(RBCustom->GetChecked());
    // Fills an empty box only, so going back to a kind keeps what was typed there before.
    auto fill = [this](TComboBox& c, const std::string& text) {
        if (!c.GetText().empty()) return;
        c.SetText(text);
        FormatText = text;
        if (c.CanFocus()) c.SetFocus();
    };
    if (RBDate->GetChecked()) fill(*CBDate, settings_.ShortDateFormat);
    else if (RBGeo->GetChecked()) fill(*CBGeo, GeographicFormats().front());
    else {
        // Percent is off while custom text is in use and comes back with the number kind.
        CBPercent->SetEnabled(!CBCustom->GetEnabled());
        // A custom text starts from the number format chosen so far.
        if (CBCustom->GetEnabled()) fill(*CBCustom, NumberFormat());
    }
}

// The other three buttons are unticked under loading_, so their handlers return at once; the
// common handler then runs a single time to disable the boxes.
void TFormatEditor::RBIntegerClick() {
    if (RBInteger->GetChecked()) {
        TValueScope loading(loading_, true);
        RBDate->SetChecked(false);
        RBGeo->SetChecked(false);
        RBCustom->SetChecked(false);
    }
    RadioGroup1Click();
}

// Percent rules out thousands and currency. Their ticks are cleared under loading_, so
// RadioGroup1Click does not run for them; turning percent off enables the boxes but does not bring
// the ticks back.
void TFormatEditor::CBPercentClick() {
    const bool percent = CBPercent->GetChecked();
    TValueScope loading(loading_, true);
    CBThousands->SetEnabled(!percent);
    CBCurrency->SetEnabled(!percent);
    if (percent) {
        CBThousands->SetChecked(false);
        CBCurrency->SetChecked(false);
    }
}

// FormatText has to be set before ShowModal, because FormShow reads it. Anything but OK returns
// the format unchanged. With isDateTime false the date choice is hidden.
std::string EditFormat(TComponent* owner, const std::string& format, bool isDateTime, const TFormatSettings& settings) {
    auto editor = std::make_unique<TFormatEditor>(owner, settings);
    editor->FormatText = format;
    editor->RBDate->SetVisible(isDateTime);
    editor->CBDate->SetVisible(isDateTime);
    return editor->ShowModal() == mrOk ? editor->BuildFormat() : format;
}

}  // namespace qmx
