/*
 * Two property editors that write straight into live chart objects: one edits a font, the other
 * the box behind a text. SetFont and RefreshShape copy the object's values into the controls, and
 * control events carry edits back through the object's setters; loading_ marks the first direction
 * so that it does not echo into the second. The effect tabs, and the shape's text tab, start empty
 * and get their editors when first opened; after that the load methods point those editors at the
 * new object too. The free functions embed the editors in a sheet or page control.
 */
#include "charts/editor/font_shape_editors_p.h"

#include <algorithm>
#include <cstdlib>

#include "charts/canvas/panel.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "platform/graphics/fonts.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {}  // namespace

// The whole text has to parse: "12x" leaves end on the x and gives nullopt. Empty text needs its
// own test, because strtol then leaves end on the terminator just as a full parse does. Clamping
// happens on the long, before the cast, so a huge number cannot wrap: with a range of 1 to 1500,
// "99999" gives 1500.
std::optional<int> UpDownEditValue(const TEdit& edit, const TUpDown& range) {
    const std::string text = edit.GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') return std::nullopt;
    return static_cast<int>(std::clamp<long>(v, range.GetMin(), range.GetMax()));
}

// ---- TPlotFontEditor ------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotFontEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

TPlotFontEditor::TPlotFontEditor(TComponent* owner, const TChartEditorContext* context)
    : TEditorForm(owner), context_(context) {
    SetName("PlotFontEditor");
    SetCaption("PlotFont Editor");
    SetClientWidth(262);
    SetClientHeight(200);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 262, 167);
    PageControl1->SetAlign(alClient);
    TabFont = EditorTabSheet(this, PageControl1, "TabFont", "Font");
    TabOptions = EditorTabSheet(this, PageControl1, "TabOptions", "Options");
    TabShadow = EditorTabSheet(this, PageControl1, "TabShadow", "Shadow");
    TabEmboss = EditorTabSheet(this, PageControl1, "TabEmboss", "Emboss");
    TabGradient = EditorTabSheet(this, PageControl1, "TabGradient", "Gradient");
    TabPicture = EditorTabSheet(this, PageControl1, "TabPicture", "Picture");

    Label3 = EditorLabel(this, TabFont, "Label3", "&Name:", 6, 8, 40);
    CBName = MakeControl<TComboFlat>(this, TabFont, "CBName", 48, 4, 145, 21);
    CBName->SetSorted(true);
    CBName->DropDownCount = 15;
    Label1 = EditorLabel(this, TabFont, "Label1", "&Size:", 6, 36, 40);
    ESize = MakeControl<TEdit>(this, TabFont, "ESize", 48, 32, 40, 21);
    UDSize = EditorUpDownFor(this, TabFont, ESize, "UDSize", 1, 1500, 1);
    GroupStyle = MakeControl<TGroupBox>(this, TabFont, "GroupStyle", 6, 58, 120, 94);
    GroupStyle->SetCaption("Style:");
    CBItalic = MakeControl<TCheckBox>(this, GroupStyle, "CBItalic", 8, 18, 100, 17);
    CBItalic->SetCaption("&Italic");
    CBBold = MakeControl<TCheckBox>(this, GroupStyle, "CBBold", 8, 36, 100, 17);
    CBBold->SetCaption("&Bold");
    CBStrike = MakeControl<TCheckBox>(this, GroupStyle, "CBStrike", 8, 54, 100, 17);
    CBStrike->SetCaption("Strikeout");
    CBUnder = MakeControl<TCheckBox>(this, GroupStyle, "CBUnder", 8, 72, 100, 17);
    CBUnder->SetCaption("&Underline");
    BColor = MakeControl<TButtonColor>(this, TabFont, "BColor", 136, 64, 90, 25);
    BColor->SetCaption("&Color...");
    Button3 = MakeControl<TButton>(this, TabFont, "Button3", 136, 100, 90, 25);
    Button3->SetCaption("&Edit...");

    Label2 = EditorLabel(this, TabOptions, "Label2", "&Inter-char spacing:", 6, 10, 100);
    EInter = MakeControl<TEdit>(this, TabOptions, "EInter", 110, 6, 40, 21);
    UDInter = EditorUpDownFor(this, TabOptions, EInter, "UDInter", -100, 100, 0);
    BOutline = MakeControl<TButtonPen>(this, TabOptions, "BOutline", 6, 36, 90, 25);
    BOutline->SetCaption("&Outline...");
    CBOutGrad = MakeControl<TCheckBox>(this, TabOptions, "CBOutGrad", 110, 40, 120, 17);
    CBOutGrad->SetCaption("O&utline gradient");
    Label4 = EditorLabel(this, TabOptions, "Label4", "&Quality:", 6, 74, 50);
    CBQuality = MakeControl<TComboFlat>(this, TabOptions, "CBQuality", 60, 70, 90, 21);
    // The item index is cast directly to TFontQuality and back, so the order of these names has to
    // match the enum.
    for (const char* q : {"Best", "Normal", "Default"}) CBQuality->Items().Add(q);

    PanelButtons = MakeControl<TPanel>(this, this, "PanelButtons", 0, 167, 262, 33);
    PanelButtons->SetAlign(alBottom);
    Button1 = MakeControl<TButton>(this, PanelButtons, "Button1", 96, 4, 75, 25);
    Button1->SetCaption("OK");
    Button1->ModalResult = mrOk;
    Button1->SetDefault(true);
    Button2 = MakeControl<TButton>(this, PanelButtons, "Button2", 180, 4, 75, 25);
    Button2->SetCaption("Cancel");
    Button2->ModalResult = mrCancel;
    Button2->Cancel = true;
    // Embedded use is the rule: the buttons show only when asked for.
    PanelButtons->SetVisible(false);
    // Takes the hidden panel's 33 pixels off the form, 200 down to 167; ShowButtons adds them
    // back.
    SetClientHeight(ClientHeight() - PanelButtons->GetHeight());
    PageControl1->SetActivePage(TabFont);

    if (context_) {
        BColor->SetDialogs(context_->Dialogs);
        BOutline->Dialogs = context_->Dialogs;
        BOutline->NTFamily = context_->NTFamily;
    }
    // Three guards stand before the write: loading_ stops values set by SetFont from coming back
    // as edits, font_ may be null, and Showing() ignores changes while the form is not on screen.
    // A half-typed number leaves the font as it is.
    ESize->OnChange = [this](TObject&) {
        if (loading_ || !font_ || !Showing()) return;
        if (auto v = UpDownEditValue(*ESize, *UDSize)) font_->SetSize(*v);
    };
    // Box and style are captured by copy, since the parameters are gone by the time a click
    // arrives.
    auto styleBox = [this](TCheckBox* box, TFontStyle style) {
        box->OnClick = [this, box, style](TObject&) {
            if (!loading_) SetStyleFlag(style, box->GetChecked());
        };
    };
    styleBox(CBItalic, fsItalic);
    styleBox(CBBold, fsBold);
    styleBox(CBStrike, fsStrikeOut);
    styleBox(CBUnder, fsUnderline);
    CBName->OnChange = [this](TObject&) {
        // An index of -1 means that no list entry is selected, so a name that is not in the list
        // never reaches the font.
        if (!loading_ && font_ && CBName->GetItemIndex() >= 0) font_->SetName(CBName->Items()[CBName->GetItemIndex()]);
    };
    EInter->OnChange = [this](TObject&) {
        if (loading_ || !font_ || !Showing()) return;
        if (auto v = UpDownEditValue(*EInter, *UDInter)) font_->SetInterCharSize(*v);
    };
    CBOutGrad->OnClick = [this](TObject&) {
        if (!loading_ && font_) font_->GetGradient()->SetOutline(CBOutGrad->GetChecked());
    };
    CBQuality->OnChange = [this](TObject&) {
        if (!loading_ && font_ && CBQuality->GetItemIndex() >= 0)
            font_->SetQuality(static_cast<TFontQuality>(CBQuality->GetItemIndex()));
    };
    Button3->OnClick = [this](TObject&) { BFontClick(); };
    // The click restores the font, while the button's ModalResult separately ends the dialog.
    Button2->OnClick = [this](TObject&) { Button2Click(); };
    PageControl1->OnChange = [this](TObject&) { PageControl1Change(); };
    OnShow = [this](TObject&) { FormShow(); };
}

TPlotFontEditor::~TPlotFontEditor() = default;

// The early return keeps a second call from growing the form again. Call this before the form is
// shown, because FormShow takes the backup for Cancel only while the panel is visible.
void TPlotFontEditor::ShowButtons() {
    if (PanelButtons->GetVisible()) return;
    SetClientHeight(ClientHeight() + PanelButtons->GetHeight());
    PanelButtons->SetVisible(true);
}

// The names come from the context's SystemFontNames if it is set, otherwise from the requested
// names of the substitution table. The context's hook can then change the list before it reaches
// the combo box. Names already present are skipped, so duplicates in the source show once.
void TPlotFontEditor::FillNames() {
    std::vector<std::string> names;
    if (context_ && context_->SystemFontNames) {
        names = context_->SystemFontNames();
    } else {
        size_t count = 0;
        const TFontSubstitute* table = FontSubstitutionTable(count);
        for (size_t i = 0; i < count; ++i) names.emplace_back(table[i].Requested);
    }
    if (context_ && context_->FontNamesHook) context_->FontNamesHook(names);
    CBName->Items().BeginUpdate();
    for (const std::string& n : names)
        if (CBName->Items().IndexOf(n) < 0) CBName->Items().Add(n);
    CBName->Items().EndUpdate();
}

// Without a visible button panel no backup is made, so the control hook runs again on every show;
// with one, it runs on the first show that has a font and is skipped afterwards.
void TPlotFontEditor::FormShow() {
    if (!backup_) ApplyControlHook(context_, *this);
    // The names must go in before SetFont, which adds a missing font name itself and would leave
    // the list no longer empty.
    if (CBName->Items().Count() == 0) FillNames();
    if (font_) SetFont(font_);
    if (PanelButtons->GetVisible() && font_) {
        if (!backup_) backup_ = std::make_unique<TPlotFont>();
        // Copied afresh on each show, so Cancel goes back to the font as it was when the dialog
        // last opened, not when it was first used.
        backup_->Assign(*font_);
    }
}

// Keeps the pointer without owning it, so the font must outlive its use here. A null font just
// clears the pointer and leaves the controls showing their old values. The loading_ scope covers
// the whole transfer, because setting a control can fire the same handler as a user's edit.
void TPlotFontEditor::SetFont(TPlotFont* font) {
    font_ = font;
    if (!font_) return;
    TValueScope loading(loading_, true);
    BColor->LinkProperty(font_, "Color");
    RefreshFontBasics();
    UDInter->SetPosition(font_->GetInterCharSize());
    BOutline->LinkPen(font_->GetOutLine());
    CBOutGrad->SetChecked(font_->GetGradient()->GetOutline());
    CBQuality->SetItemIndex(static_cast<int>(font_->GetQuality()));
    // Editors exist only for tabs already visited; the other tabs read the current font when
    // PageControl1Change builds them.
    if (gradientEditor_) gradientEditor_->SetGradient(font_->GetGradient());
    if (pictureEditor_) pictureEditor_->RefreshImage(font_->GetPicture());
    if (shadowEditor_) shadowEditor_->RefreshShadow(font_->GetShadow());
    if (embossEditor_) embossEditor_->RefreshShadow(font_->GetEmboss());
}

// Loads just the values on the Font tab that the font dialog can change. It opens its own loading_
// scope because BFontClick calls it directly, outside SetFont.
void TPlotFontEditor::RefreshFontBasics() {
    if (!font_) return;
    TValueScope loading(loading_, true);
    UDSize->SetPosition(font_->GetSize());
    const TFontStyles s = font_->GetStyle();
    CBItalic->SetChecked(s.Contains(fsItalic));
    CBBold->SetChecked(s.Contains(fsBold));
    CBStrike->SetChecked(s.Contains(fsStrikeOut));
    CBUnder->SetChecked(s.Contains(fsUnderline));
    const std::string name = font_->GetName();
    int index = CBName->Items().IndexOf(name);
    // A font missing from the list is added so that it can be selected. The list is sorted, so the
    // index comes from Add and not from the item count.
    if (index < 0) index = CBName->Items().Add(name);
    CBName->SetItemIndex(index);
}

// Reads the whole style set, changes one member and writes the set back, so the other styles
// survive: ticking bold on an italic font gives bold and italic.
void TPlotFontEditor::SetStyleFlag(TFontStyle style, bool on) {
    if (!font_) return;
    TFontStyles s = font_->GetStyle();
    if (on) s.Include(style);
    else s.Exclude(style);
    font_->SetStyle(s);
}

// Needs a dialog service from the context, otherwise the click does nothing. The dialog works on
// the live font, and the controls are reloaded afterwards whether or not it was changed; the
// colour button is repainted because it shows the font's colour through a link.
void TPlotFontEditor::BFontClick() {
    if (!font_ || !context_ || !context_->Dialogs) return;
    EditFontWithDialog(*context_->Dialogs, *font_);
    BColor->Repaint();
    RefreshFontBasics();
}

namespace {
// Lets an editor without a context pass on a null dialog service instead of testing at each call.
IDialogService* DialogsOf(const TChartEditorContext* context) { return context ? context->Dialogs : nullptr; }

// Shared by both editors: the font editor hides the placement controls, the shape editor keeps
// them. The flag is set before the picture is loaded.
TBackImageEditor* InsertPictureEditor(TTabSheet& sheet, const TChartEditorContext* context, bool placementHidden,
                                      TPlotPicture* picture) {
    TBackImageEditor* e = InsertBackImageEditor(sheet, DialogsOf(context));
    e->PlacementHidden = placementHidden;
    e->RefreshImage(picture);
    return e;
}
}  // namespace

void TPlotFontEditor::PageControl1Change() {
    // The effect editors are embedded on the first visit of their tabs.
    TTabSheet* tab = PageControl1->GetActivePage();
    // Having child controls is the mark of a finished tab. It also skips Font and Options, which
    // the constructor filled. With no font nothing is built, so the tab stays empty and a later
    // visit tries again.
    if (!tab || tab->ControlCount() > 0 || !font_) return;
    if (tab == TabGradient) {
        gradientEditor_ = TPlotGradientEditor::CreateEmbedded(this, font_->GetGradient());
        gradientEditor_->SetDialogs(DialogsOf(context_));
        EmbedEditorForm(*gradientEditor_, *TabGradient);
    } else if (tab == TabPicture) {
        pictureEditor_ = InsertPictureEditor(*TabPicture, context_, true, font_->GetPicture());
    } else if (tab == TabShadow) {
        shadowEditor_ = InsertShadowEditor(*TabShadow, DialogsOf(context_));
        shadowEditor_->RefreshShadow(font_->GetShadow());
    } else if (tab == TabEmboss) {
        embossEditor_ = InsertEmbossEditor(*TabEmboss, DialogsOf(context_));
        embossEditor_->RefreshShadow(font_->GetEmboss());
    }
}

// Copies the backup into the same font object, so pointers and links to it stay valid. In embedded
// use there is no backup and nothing happens.
void TPlotFontEditor::Button2Click() {
    if (backup_ && font_) font_->Assign(*backup_);
}

// The editor comes back without a font, and its handlers write nothing until the caller uses
// SetFont. It keeps the context pointer, so the context must outlive it.
TPlotFontEditor* InsertFontEditor(TTabSheet& sheet, const TChartEditorContext* context) {
    auto* editor = new TPlotFontEditor(nullptr, context);
    editor->SetAlign(alClient);
    EmbedEditorForm(*editor, sheet);
    return editor;
}

// ---- TFormPlotShape -------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TFormPlotShape, TEditorForm)
QMX_END_CLASS()
// clang-format on

TFormPlotShape::TFormPlotShape(TComponent* owner, TPlotCustomShape* shape, const TChartEditorContext* context)
    : TEditorForm(owner), shape_(shape), context_(context) {
    SetName("FormPlotShape");
    SetClientWidth(300);
    SetClientHeight(170);
    CenterDialogOnOwner(*this);
    PC1 = MakeControl<TPageControl>(this, this, "PC1", 0, 0, 300, 170);
    PC1->SetAlign(alClient);
    TabFormat = EditorTabSheet(this, PC1, "TabFormat", "Format");
    TabBorder = EditorTabSheet(this, PC1, "TabBorder", "Border");
    TabText = EditorTabSheet(this, PC1, "TabText", "Text");
    TabGradient = EditorTabSheet(this, PC1, "TabGradient", "Gradient");
    TabShadow = EditorTabSheet(this, PC1, "TabShadow", "Shadow");
    TabEmboss = EditorTabSheet(this, PC1, "TabEmboss", "Emboss");
    TabPicture = EditorTabSheet(this, PC1, "TabPicture", "Picture");

    BBackColor = MakeControl<TButtonColor>(this, TabFormat, "BBackColor", 8, 8, 90, 25);
    BBackColor->SetCaption("&Color...");
    Button6 = MakeControl<TButton>(this, TabFormat, "Button6", 8, 40, 90, 25);
    Button6->SetCaption("&Pattern...");
    CBTransparent = MakeControl<TCheckBox>(this, TabFormat, "CBTransparent", 110, 12, 110, 17);
    CBTransparent->SetCaption("&Transparent");
    Label4 = EditorLabel(this, TabFormat, "Label4", "&Transparency:", 110, 46, 80);
    // Despite its name this edit holds the transparency of the shape itself, 0 to 100, and not
    // that of its shadow.
    EShadowTransp = MakeControl<TEdit>(this, TabFormat, "EShadowTransp", 192, 42, 36, 21);
    UDShadowTransp = EditorUpDownFor(this, TabFormat, EShadowTransp, "UDShadowTransp", 0, 100, 0);

    Label2 = EditorLabel(this, TabBorder, "Label2", "&Bevel:", 8, 12, 40);
    CBBevel = MakeControl<TComboFlat>(this, TabBorder, "CBBevel", 56, 8, 90, 21);
    // The index is cast to TPanelBevel, so the order here has to follow that enum.
    for (const char* b : {"None", "Lowered", "Raised"}) CBBevel->Items().Add(b);
    Label3 = EditorLabel(this, TabBorder, "Label3", "Siz&e:", 156, 12, 30);
    EBevWidth = MakeControl<TEdit>(this, TabBorder, "EBevWidth", 188, 8, 36, 21);
    UDBevW = EditorUpDownFor(this, TabBorder, EBevWidth, "UDBevW", 1, 100, 1);
    CBRound = MakeControl<TCheckBox>(this, TabBorder, "CBRound", 8, 44, 110, 17);
    CBRound->SetCaption("&Round Frame");
    Label1 = EditorLabel(this, TabBorder, "Label1", "Siz&e:", 156, 44, 30);
    ERoundSize = MakeControl<TEdit>(this, TabBorder, "ERoundSize", 188, 40, 36, 21);
    UDRoundSize = EditorUpDownFor(this, TabBorder, ERoundSize, "UDRoundSize", 0, 500, 1);
    Button4 = MakeControl<TButtonPen>(this, TabBorder, "Button4", 8, 76, 90, 25);
    Button4->SetCaption("&Frame...");

    if (context_) {
        BBackColor->SetDialogs(context_->Dialogs);
        Button4->Dialogs = context_->Dialogs;
        Button4->NTFamily = context_->NTFamily;
    }
    CBTransparent->OnClick = [this](TObject&) {
        if (!loading_ && shape_) shape_->SetTransparent(CBTransparent->GetChecked());
    };
    CBBevel->OnChange = [this](TObject&) {
        if (loading_ || !shape_ || CBBevel->GetItemIndex() < 0) return;
        shape_->SetBevel(static_cast<TPanelBevel>(CBBevel->GetItemIndex()));
        // Runs after SetBevel because it reads the new bevel back from the shape.
        UpdateBevelWidthEnabled();
    };
    EBevWidth->OnChange = [this](TObject&) {
        if (loading_ || !shape_) return;
        if (auto v = UpDownEditValue(*EBevWidth, *UDBevW)) shape_->SetBevelWidth(*v);
    };
    EShadowTransp->OnChange = [this](TObject&) {
        if (loading_ || !shape_) return;
        if (auto v = UpDownEditValue(*EShadowTransp, *UDShadowTransp)) shape_->SetTransparency(*v);
    };
    ERoundSize->OnChange = [this](TObject&) {
        if (loading_ || !shape_) return;
        if (auto v = UpDownEditValue(*ERoundSize, *UDRoundSize)) shape_->SetRoundSize(*v);
    };
    // The guard covers only the write to the shape; the size controls follow the box during a load
    // too. Unticking sets fosRectangle, whatever style the shape had before.
    CBRound->OnClick = [this](TObject&) {
        const bool round = CBRound->GetChecked();
        if (!loading_ && shape_) shape_->SetShapeStyle(round ? fosRoundRectangle : fosRectangle);
        UDRoundSize->SetEnabled(round);
        ERoundSize->SetEnabled(round);
    };
    Button6->OnClick = [this](TObject&) { BBrushClick(); };
    PC1->OnChange = [this](TObject&) { PC1Change(*PC1); };
    OnShow = [this](TObject&) { FormShow(); };
    // Edits stay blocked until the first RefreshShape, so a control that changes before the shape
    // is loaded cannot overwrite the shape's values.
    loading_ = true;
}

// The constructor merely stores the shape; its values reach the controls here, or through a direct
// call of RefreshShape when the form itself is not shown.
void TFormPlotShape::FormShow() {
    PC1->SetActivePage(TabFormat);
    if (shape_) RefreshShape(shape_);
    ApplyControlHook(context_, *this);
}

// Can be called again at any time to move the page to another shape. A null shape clears the
// pointer and leaves the controls as they were.
void TFormPlotShape::RefreshShape(TPlotCustomShape* shape) {
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // The scope puts back the value it found, which is why false is set first: with the initial
    // true still there, edits would stay blocked after the load.
    TValueScope loading(loading_, true);
    shape_ = shape;
    if (shape_) {
        CBRound->SetChecked(shape_->GetShapeStyle() == fosRoundRectangle);
        UDRoundSize->SetPosition(shape_->GetRoundSize());
        CBTransparent->SetChecked(shape_->GetTransparent());
        // The list has three entries, so a higher enum value is shown as the last one: 3 becomes
        // index 2, "Raised".
        CBBevel->SetItemIndex(std::min<int>(shape_->GetBevel(), 2));
        UDBevW->SetPosition(shape_->GetBevelWidth());
        UDShadowTransp->SetPosition(shape_->GetTransparency());
        if (fontEditor_) fontEditor_->SetFont(&shape_->Font());
        // The cast gives null if the gradient is of another class, and that null is what the
        // gradient editor receives.
        if (gradientEditor_) gradientEditor_->SetGradient(dynamic_cast<TCustomPlotGradient*>(shape_->GetGradient()));
        if (pictureEditor_) pictureEditor_->RefreshImage(shape_->GetPicture());
        if (shadowEditor_) shadowEditor_->RefreshShadow(shape_->GetShadow());
        if (embossEditor_) embossEditor_->RefreshShadow(shape_->GetEmboss());
        Button4->LinkPen(&shape_->Pen());
        BBackColor->LinkProperty(shape_, "Color");
        UpdateBevelWidthEnabled();
    }
}

// A bevel width means nothing without a bevel, so edit and up-down are disabled together for
// bvNone and for a null shape.
void TFormPlotShape::UpdateBevelWidthEnabled() {
    const bool bevel = shape_ && shape_->GetBevel() != bvNone;
    EBevWidth->SetEnabled(bevel);
    UDBevW->SetEnabled(bevel);
}

// Takes the tab from the sender and not from PC1, because InsertShapeEditorPages moves the tabs
// into another page control. The tab pointers stay the same after the move, so the comparisons
// still work, and a tab of the host page matches none of them.
void TFormPlotShape::PC1Change(TPageControl& sender) {
    TTabSheet* tab = sender.GetActivePage();
    if (!tab || tab->ControlCount() > 0) return;
    if (!shape_) return;
    if (tab == TabText) {
        fontEditor_ = InsertFontEditor(*TabText, context_);
        fontEditor_->SetFont(&shape_->Font());
    } else if (tab == TabGradient) {
        gradientEditor_ =
            TPlotGradientEditor::CreateEmbedded(nullptr, dynamic_cast<TCustomPlotGradient*>(shape_->GetGradient()));
        gradientEditor_->SetDialogs(DialogsOf(context_));
        EmbedEditorForm(*gradientEditor_, *TabGradient);
    } else if (tab == TabPicture) {
        pictureEditor_ = InsertPictureEditor(*TabPicture, context_, false, shape_->GetPicture());
    } else if (tab == TabShadow) {
        shadowEditor_ = InsertShadowEditor(*TabShadow, DialogsOf(context_));
        shadowEditor_->RefreshShadow(shape_->GetShadow());
    } else if (tab == TabEmboss) {
        embossEditor_ = InsertEmbossEditor(*TabEmboss, DialogsOf(context_));
        embossEditor_->RefreshShadow(shape_->GetEmboss());
    }
}

void TFormPlotShape::BBrushClick() {
    if (shape_) EditChartBrush(this, shape_->Brush(), DialogsOf(context_), context_ ? context_->Bitmaps : nullptr);
}

// The box belongs to the caller; no control of this form is wired to this method. It does not look
// at loading_, so a change made while the caller loads its own page is written to the shape as
// well.
void TFormPlotShape::CBVisibleChecked(TCheckBox& sender) {
    if (shape_) shape_->SetVisible(sender.GetChecked());
}

// Without pages the form is returned hidden and not yet loaded, for the caller to show or embed.
TFormPlotShape* CreateShapeEditor(TComponent* owner, TPlotCustomShape* shape, TPageControl* pages,
                                  const TChartEditorContext* context) {
    auto* editor = new TFormPlotShape(owner, shape, context);
    if (pages) {
        editor->SetBorderStyle(bsNone);
        editor->SetParent(pages);
        ApplyControlHook(context, *editor);
        editor->SetAlign(alClient);
        if (editor->ParentFont) editor->Font().Assign(pages->Font());
        // Comes last, because showing the form runs FormShow, which loads the shape into controls
        // that should already have their parent and font.
        editor->Show();
    }
    return editor;
}

// The loop takes page 0 each time, since the rest move down as it leaves; this keeps their order.
// The form itself is not shown, so FormShow does not load the shape: the caller has to call
// RefreshShape before the controls show values and accept edits.
TFormPlotShape* InsertShapeEditorPages(TPageControl& pages, TPlotCustomShape* shape,
                                       const TChartEditorContext* context) {
    TFormPlotShape* editor = CreateShapeEditor(nullptr, shape, nullptr, context);
    editor->SetBorderStyle(bsNone);
    editor->SetParent(&pages);
    editor->SetAlign(alClient);
    // Scaling has to come before the move, while the tabs and their controls still belong to the
    // editor.
    ScaleToParentForm(*editor);
    while (editor->PC1->PageCount() > 0) editor->PC1->Pages(0)->SetPageControl(&pages);
    // This is the host's own first page if it had one already, otherwise the Format tab.
    if (pages.PageCount() > 0) pages.SetActivePageIndex(0);
    ApplyControlHook(context, *editor);
    return editor;
}

}  // namespace qmx
