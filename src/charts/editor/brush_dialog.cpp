/*
 * Edits a chart's brush and a chart's picture while the chart uses them, with shared helpers for
 * fonts, picture files and pattern bitmaps. The brush dialog copies the caller's brush when shown,
 * writes each choice straight into the original and copies the backup back on Cancel. The image
 * editor works on one picture at a time and has its Cancel panel hidden. Both follow the same
 * cycle: a handler changes the edited object, then refresh methods read it back into the controls.
 * While those methods fill controls they hold loading_ true, and the handlers that could write
 * back return early on it.
 */
#include "charts/editor/brush_dialog_p.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "charts/canvas/utilities.h"
#include "charts/editor/filters_editor_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- shared routines --------------------------------------------------------------------------
bool EditFontWithDialog(IDialogService& dialogs, TFont& font) {
    // The font travels to the dialog and back as a plain TFontChoice. Without a choice the
    // function returns before the first setter, so the caller's font stays as it was.
    TFontChoice initial;
    initial.Name = font.GetName();
    initial.Size = font.GetSize();
    const TFontStyles style = font.GetStyle();
    initial.Bold = style.Contains(fsBold);
    initial.Italic = style.Contains(fsItalic);
    initial.Underline = style.Contains(fsUnderline);
    initial.StrikeOut = style.Contains(fsStrikeOut);
    initial.Color = static_cast<int32_t>(font.GetColor());
    const std::optional<TFontChoice> chosen = dialogs.ChooseFont(initial);
    if (!chosen) return false;
    font.SetName(chosen->Name);
    font.SetSize(chosen->Size);
    // The style is built up from an empty set, so a flag the user switched off is dropped: bold
    // italic with Bold unticked comes back as italic alone.
    TFontStyles s;
    if (chosen->Bold) s.Include(fsBold);
    if (chosen->Italic) s.Include(fsItalic);
    if (chosen->Underline) s.Include(fsUnderline);
    if (chosen->StrikeOut) s.Include(fsStrikeOut);
    font.SetStyle(s);
    font.SetColor(static_cast<TColor>(chosen->Color));
    return true;
}

// Returns the chosen path, or an empty string when the dialog was not confirmed. Callers test for
// empty before loading.
std::string ChoosePictureFile(IDialogService& dialogs) {
    TFileDialogOptions o;
    o.Filter =
        "Pictures (*.bmp;*.png;*.jpg;*.jpeg;*.ico;*.emf;*.wmf)|*.bmp;*.png;*.jpg;*.jpeg;*.ico;*.emf;*.wmf|"
        "All files (*.*)|*.*";
    const TFileDialogResult r = dialogs.OpenFile(o);
    return r.Ok ? r.FileName : std::string();
}

// Turns a load exception into an error box and false, so nothing derived from std::exception
// leaves a click handler through here. Callers go on only when the result is true.
bool LoadPictureFile(IDialogService& dialogs, TPicture& picture, const std::string& fileName) {
    try {
        picture.LoadFromFile(fileName);
        return true;
    } catch (const std::exception& e) {
        dialogs.MessageBox(TMessageBoxRequest{
            "Cannot read the picture " + fileName + ":\n" + e.what(), "Error", TMsgButtons::OK, TMsgIcon::Error, {}});
        return false;
    }
}

// One button serves both ways: a picture with content is cleared and no file is asked for, while a
// missing or empty graphic leads to the file dialog.
void LoadOrClearPicture(IDialogService& dialogs, TPicture& picture) {
    if (picture.GetGraphic() && !picture.GetGraphic()->Empty()) {
        picture.SetGraphic(nullptr);
        return;
    }
    const std::string file = ChoosePictureFile(dialogs);
    if (!file.empty()) LoadPictureFile(dialogs, picture, file);
}

// Picks the extension by the graphic's runtime type, without a dot. A metafile gives "emf" when
// enhanced and "wmf" otherwise; a type not tested here gives an empty string.
std::string GraphicDefaultExtension(const TGraphic& graphic) {
    if (dynamic_cast<const TBitmap*>(&graphic)) return "bmp";
    if (dynamic_cast<const TJPEGImage*>(&graphic)) return "jpg";
    if (dynamic_cast<const TIcon*>(&graphic)) return "ico";
    if (const auto* m = dynamic_cast<const TMetafile*>(&graphic)) return m->GetEnhanced() ? "emf" : "wmf";
    return {};
}

namespace {
// The order is part of the logic. The first kBrushHatchEntries positions are cast straight to
// TBrushStyle, and the positions after them, less kBrushHatchEntries, are the pattern numbers for
// BrushPatternBitmap. Moving a name changes what its row does.
constexpr const char* kEntries[kBrushStyleEntries] = {"Solid",
                                                      "None",
                                                      "Horizontal",
                                                      "Vertical",
                                                      "Diagonal",
                                                      "Back Diagonal",
                                                      "Cross",
                                                      "Diagonal Cross",
                                                      "Fill 80%",
                                                      "Fill 60%",
                                                      "Fill 40%",
                                                      "Fill 20%",
                                                      "Fill 10%",
                                                      "Zig zag",
                                                      "Vertical small",
                                                      "Horiz. small",
                                                      "Diag. small",
                                                      "Back Diag. small",
                                                      "Cross small",
                                                      "Diag. Cross small",
                                                      "Metal",
                                                      "Wood",
                                                      "Stone",
                                                      "Clouds",
                                                      "Grass",
                                                      "Fire",
                                                      "Snow"};
// Resource names for patterns from 12 on, in the order of the last names in kEntries: pattern 12
// is Metal, pattern 18 is Snow. A new texture needs an entry in both tables.
constexpr const char* kTextures[] = {"PlotTextureMetal", "PlotTextureWood", "PlotTextureStone", "PlotTextureClouds",
                                     "PlotTextureGrass", "PlotTextureFire", "PlotTextureSnow"};

TButton* Button(TComponent* owner, TWinControl* parent, const char* name, const char* text, int l, int t, int w = 75) {
    auto* b = MakeControl<TButton>(owner, parent, name, l, t, w, 25);
    b->SetCaption(text);
    return b;
}

}  // namespace

// An index outside the table, such as the -1 of an empty list selection, gives an empty string and
// reads nothing from the array.
const char* BrushStyleEntryName(int entry) { return entry >= 0 && entry < kBrushStyleEntries ? kEntries[entry] : ""; }

// Gives the caller its own bitmap, or nullptr without a library, for a number out of range or when
// the resource cannot be loaded. Patterns 0 to 11 load "PlotBrush1" to "PlotBrush12", hence the +
// 1; later ones index kTextures from pattern - 12, so pattern 14 loads "PlotTextureStone".
std::unique_ptr<TBitmap> BrushPatternBitmap(const TClassBitmapLibrary* bitmaps, int pattern) {
    if (!bitmaps || pattern < 0 || pattern >= kBrushStyleEntries - kBrushHatchEntries) return nullptr;
    auto b = std::make_unique<TBitmap>();
    if (pattern < 12) {
        if (!bitmaps->LoadBitmapForClassNames(*b, "PlotBrush" + std::to_string(pattern + 1), "")) return nullptr;
        // The small patterns treat white as see-through, and the fixed mode makes the bitmap use
        // the colour set here. The textures skip this and keep their white pixels.
        b->TransparentMode = tmFixed;
        b->SetTransparentColor(clWhite);
    } else if (!bitmaps->LoadBitmapForClassNames(*b, kTextures[pattern - 12], "")) {
        return nullptr;
    }
    return b;
}

// ---- TBrushDialog -----------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TBrushDialog, TEditorForm)
QMX_END_CLASS()
// clang-format on

TBrushDialog::TBrushDialog(TComponent* owner) : TEditorForm(owner) {
    SetName("BrushDialog");
    SetCaption("Pattern Editor");
    SetClientWidth(412);
    SetClientHeight(311);
    LStyle = MakeControl<TListBox>(this, this, "LStyle", 0, 0, 140, 275);
    LStyle->SetAlign(alLeft);
    // Owner drawing sends each row through LStyleDrawItem, which paints a sample beside the name.
    LStyle->SetStyle(lbOwnerDrawFixed);
    LStyle->SetItemHeight(16);
    for (const char* e : kEntries) LStyle->Items().Add(e);
    PanelOk = MakeControl<TPanel>(this, this, "PanelOk", 0, 275, 412, 36);
    PanelOk->SetAlign(alBottom);
    PanelOk->SetBevelOuter(bvNone);
    Button2 = Button(this, PanelOk, "Button2", "OK", 250, 6);
    Button2->SetDefault(true);
    Button2->ModalResult = mrOk;
    Button3 = Button(this, PanelOk, "Button3", "Cancel", 332, 6);
    // Cancel gets no ModalResult, unlike OK: Button3Click has to restore the brush first and then
    // sets the result itself.
    Button3->Cancel = true;
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 140, 0, 272, 275);
    PageControl1->SetAlign(alClient);
    auto sheet = [this](const char* name, const char* caption) {
        auto* s = new TTabSheet(this);
        s->SetName(name);
        s->SetPageControl(PageControl1);
        s->SetCaption(caption);
        return s;
    };
    TabFormat = sheet("TabFormat", "Format");
    TabGradient = sheet("TabGradient", "Gradient");
    BColor = MakeControl<TButtonColor>(this, TabFormat, "BColor", 12, 12, 90, 25);
    BColor->SetCaption("&Color...");
    BBackColor = MakeControl<TButtonColor>(this, TabFormat, "BBackColor", 12, 44, 90, 25);
    BBackColor->SetCaption("&Back...");
    CBTransp = MakeControl<TCheckBox>(this, TabFormat, "CBTransp", 112, 48, 100, 17);
    CBTransp->SetCaption("&Transparent");
    BSwap = Button(this, TabFormat, "BSwap", "&Swap", 12, 76);
    GroupBox1 = MakeControl<TGroupBox>(this, TabFormat, "GroupBox1", 8, 110, 250, 120);
    GroupBox1->SetCaption("Image:");
    Image1 = MakeControl<TImage>(this, GroupBox1, "Image1", 10, 20, 90, 90);
    Image1->SetStretch(true);
    Button1 = Button(this, GroupBox1, "Button1", "&Image...", 120, 20, 90);

    // Handlers are bound after the controls are filled, so nothing set above can reach a handler
    // while the dialog is half built.
    LStyle->OnClick = [this](TObject&) { LStyleClick(); };
    LStyle->OnDrawItem = [this](TObject&, int index, const TRect& rect, TOwnerDrawState state) {
        LStyleDrawItem(LStyle->Canvas(), index, rect, state.Contains(odSelected));
    };
    Button1->OnClick = [this](TObject&) { Button1Click(); };
    CBTransp->OnClick = [this](TObject&) { CBTranspClick(); };
    BBackColor->OnClick = [this](TObject&) { BBackColorClick(); };
    BSwap->OnClick = [this](TObject&) { BSwapClick(); };
    Button3->OnClick = [this](TObject&) { Button3Click(); };
    OnShow = [this](TObject&) { FormShow(); };
    SetBorderStyle(bsDialog);
    LStyle->SetTabOrder(0);  // the style list has the focus first
}

TBrushDialog::~TBrushDialog() = default;

void TBrushDialog::FormShow() {
    // The backup object is made once, but its content is taken again on each show. The gradient
    // factory has to be in place before Assign.
    if (!backup_) {
        backup_ = std::make_unique<TChartBrush>();
        // Its gradient is kept too, so Cancel can give it back.
        backup_->SetGradientFactory([](TChangeHandler h) { return std::make_unique<TPlotGradient>(std::move(h)); });
    }
    BColor->SetDialogs(Dialogs);
    BBackColor->SetDialogs(Dialogs);
    // Without a brush the dialog still opens, with nothing linked or loaded; the handlers that
    // write to the brush make the same test.
    if (!TheBrush) return;
    TValueScope loading(loading_, true);
    backup_->Assign(*TheBrush);
    // An image takes the place of the hatch, so no row is selected then. Otherwise the style's
    // number is the row's number.
    LStyle->SetItemIndex(TheBrush->HasImageGraphic() ? -1 : static_cast<int>(TheBrush->GetStyle()));
    BColor->LinkProperty(TheBrush, "Color");
    BBackColor->LinkProperty(TheBrush, "BackColor");
    // The embedded gradient editor is built on the first show that finds a suitable gradient and
    // kept for later shows. Without one its tab is hidden.
    if (!gradientEditor_)
        if (auto* g = dynamic_cast<TCustomPlotGradient*>(TheBrush->GetGradient())) {
            gradientEditor_ = TPlotGradientEditor::CreateEmbedded(this, g);
            gradientEditor_->SetDialogs(Dialogs);
            EmbedEditorFormFor(*gradientEditor_, *TabGradient, g);
        }
    TabGradient->SetTabVisible(gradientEditor_ != nullptr);
    RefreshImage();
    UpdateColorsEnabled();
}

// A clear brush uses neither colour, so both buttons go grey. A back colour of clNone shows as a
// ticked and disabled Transparent box, which leaves choosing a back colour as the way out of it.
void TBrushDialog::UpdateColorsEnabled() {
    if (!TheBrush) return;
    const bool on = TheBrush->GetStyle() != bsClear;
    BColor->SetEnabled(on);
    BBackColor->SetEnabled(on);
    const bool clear = TheBrush->GetBackColor() == clNone;
    {
        TValueScope loading(loading_, true);
        CBTransp->SetChecked(clear);
    }
    CBTransp->SetEnabled(!clear);
}

// The Tag is the button's mode, read by Button1Click: 1 means the next click clears the image, 0
// means it browses for one.
void TBrushDialog::ShowBrushImage(const TGraphic& graphic) {
    Button1->Tag = 1;
    Button1->SetCaption("Clea&r");
    Image1->Picture().SetGraphic(&graphic);
}

void TBrushDialog::RefreshImage() {
    if (!TheBrush) return;
    // The brush can hold its picture in two places, and the image wins over the bitmap. Only when
    // both are missing does the button return to browsing.
    if (TheBrush->HasImageGraphic()) {
        ShowBrushImage(*TheBrush->ImageIfAny()->GetGraphic());
    } else if (TheBrush->GetBitmap()) {
        ShowBrushImage(*TheBrush->GetBitmap());
    } else {
        Button1->Tag = 0;
        Button1->SetCaption("B&rowse...");
        Image1->Picture().SetGraphic(nullptr);
    }
}

void TBrushDialog::LStyleClick() {
    if (!TheBrush || loading_) return;
    const int entry = LStyle->GetItemIndex();
    if (entry < 0) return;
    // A hatch row sets the style and drops the image, which would otherwise still cover the hatch.
    // A pattern row sets only the image and leaves the style alone. If its bitmap cannot be
    // loaded, the brush stays unchanged.
    if (entry < kBrushHatchEntries) {
        TheBrush->SetStyle(static_cast<TBrushStyle>(entry));
        TheBrush->SetImage(nullptr);
    } else if (std::unique_ptr<TBitmap> b = PatternBitmap(entry - kBrushHatchEntries)) {
        TheBrush->GetImage().SetGraphic(b.get());
    }
    RefreshImage();
    UpdateColorsEnabled();
}

void TBrushDialog::Button1Click() {
    if (!TheBrush) return;
    {
        // The list returns to the row of the brush's own style, since a pattern row may be
        // selected. Holding loading_ keeps LStyleClick from taking this for a user's choice and
        // removing the image.
        TValueScope loading(loading_, true);
        LStyle->SetItemIndex(static_cast<int>(TheBrush->GetStyle()));
    }
    if (Button1->Tag == 1) {
        // Both places are emptied, because RefreshImage would go on showing whichever one was
        // left.
        TheBrush->GetImage().SetGraphic(nullptr);
        TheBrush->SetBitmap(nullptr);
    } else if (Dialogs) {
        const std::string file = ChoosePictureFile(*Dialogs);
        TPicture loaded;
        // The file is loaded into a temporary picture first, so a cancelled dialog or an
        // unreadable file leaves the brush's present image in place.
        if (!file.empty() && LoadPictureFile(*Dialogs, loaded, file) && loaded.GetGraphic()) {
            const TGraphic& g = *loaded.GetGraphic();
            if (dynamic_cast<const TBitmap*>(&g)) {
                TheBrush->GetImage().SetGraphic(&g);
            } else {
                // A brush tiles pixels: other graphics are drawn into a
                // bitmap of their size.
                TBitmap b(std::max(1, g.GetWidth()), std::max(1, g.GetHeight()), pf24bit);
                // White goes under the drawing, so parts the graphic leaves unpainted come out
                // white in the bitmap. The minimum size of 1 by 1 above covers graphics that
                // report no width or height.
                b.Canvas().Brush().SetColor(clWhite);
                b.Canvas().FillRect(TRect{0, 0, b.GetWidth(), b.GetHeight()});
                b.Canvas().Draw(0, 0, g);
                TheBrush->GetImage().SetGraphic(&b);
            }
        }
    }
    RefreshImage();
}

// Ticking gives up the back colour for clNone and disables the box, so it cannot be unticked
// directly; BBackColorClick enables it again.
void TBrushDialog::CBTranspClick() {
    if (loading_ || !TheBrush) return;
    if (CBTransp->GetChecked()) {
        TheBrush->SetBackColor(clNone);
        BBackColor->Repaint();
    }
    CBTransp->SetEnabled(!CBTransp->GetChecked());
}

// Clicking the back colour button ends the transparent state in the box. The tick is removed under
// loading_, so CBTranspClick does not act on it.
void TBrushDialog::BBackColorClick() {
    {
        TValueScope loading(loading_, true);
        CBTransp->SetChecked(false);
    }
    CBTransp->SetEnabled(true);
}

// The buttons are repainted by hand because the colours change behind them. The back colour may
// have left clNone in the swap, so the Transparent box is brought up to date as well.
void TBrushDialog::BSwapClick() {
    if (!TheBrush) return;
    const TColor c = TheBrush->GetColor();
    TheBrush->SetColor(TheBrush->GetBackColor());
    TheBrush->SetBackColor(c);
    BColor->Repaint();
    BBackColor->Repaint();
    UpdateColorsEnabled();
}

// The restore comes before the modal result, so the brush has its old content by the time the
// caller regains control.
void TBrushDialog::Button3Click() {
    if (TheBrush && backup_) TheBrush->Assign(*backup_);
    SetModalResult(mrCancel);
}

// Paints one row: background, sample, then name. The sample is 14 pixels wide and, in a row 16
// high, 12 high; the name starts at 20, clear of it.
void TBrushDialog::LStyleDrawItem(TCanvas& canvas, int index, const TRect& rect, bool selected) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(selected ? clHighlight : LStyle->GetColor());
    canvas.Font().SetColor(selected ? clHighlightText : clWindowText);
    canvas.FillRect(rect);
    // Row 1 is "None" and has nothing to show, so it gets only its name.
    if (index != 1) {
        const TRect sample{rect.Left + 2, rect.Top + 2, rect.Left + 16, rect.Bottom - 2};
        canvas.SetBkColor(clWhite);
        canvas.SetBkMode(1);  // transparent
        // The row's text colour is set aside while the sample is drawn in black and put back
        // afterwards; otherwise a selected row would lose its highlight text colour.
        const TColor text = canvas.Font().GetColor();
        canvas.Font().SetColor(clBlack);
        if (index < kBrushHatchEntries) {
            canvas.Brush().SetColor(clBlack);
            canvas.Brush().SetStyle(static_cast<TBrushStyle>(index));
            canvas.FillRect(sample);
        } else if (std::unique_ptr<TBitmap> b = PatternBitmap(index - kBrushHatchEntries)) {
            canvas.StretchDraw(sample, *b);
        }
        canvas.Font().SetColor(text);
    }
    // With a clear brush the text does not paint its own box over the row's background.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(rect.Left + 20, rect.Top, LStyle->Items()[index]);
}

// The fields must be set before ShowModal, because FormShow reads them to take the backup and link
// the buttons. The brush changes while the dialog is open, so the result tells only whether OK
// closed it.
bool EditChartBrush(TComponent* form, TChartBrush& brush, IDialogService* dialogs, const TClassBitmapLibrary* bitmaps) {
    auto d = CreateEditorDialog<TBrushDialog>(form);
    d->TheBrush = &brush;
    d->Dialogs = dialogs;
    d->Bitmaps = bitmaps;
    return d->ShowModal() == mrOk;
}

// ---- TBackImageEditor -------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TBackImageEditor, TEditorForm)
QMX_END_CLASS()
// clang-format on

TBackImageEditor::TBackImageEditor(TComponent* owner) : TEditorForm(owner) {
    SetName("BackImageEditor");
    SetCaption("Image");
    SetClientWidth(281);
    SetClientHeight(250);
    Image1 = MakeControl<TImage>(this, this, "Image1", 8, 8, 100, 80);
    Image1->SetStretch(true);
    LabelSize = EditorLabel(this, this, "LabelSize", "0x0", 8, 92, 100);
    LabelExt = EditorLabel(this, this, "LabelExt", "", 8, 108, 100);
    BBrowse = Button(this, this, "BBrowse", "B&rowse...", 116, 8, 80);
    CBTransp = MakeControl<TCheckBox>(this, this, "CBTransp", 116, 40, 100, 17);
    CBTransp->SetCaption("&Transparent");
    Button1 = Button(this, this, "Button1", "&Filters...", 116, 64, 80);
    RGBitmap = MakeControl<TRadioGroup>(this, this, "RGBitmap", 200, 8, 76, 104);
    RGBitmap->SetCaption("St&yle");
    for (const char* m : {"Stretch", "Tile", "Center", "C&ustom"}) RGBitmap->Items().Add(m);
    GBPosition = MakeControl<TGroupBox>(this, this, "GBPosition", 8, 128, 268, 76);
    GBPosition->SetCaption("Position:");
    LabelLeft = EditorLabel(this, GBPosition, "LabelLeft", "&Left:", 8, 22, 40);
    ELeft = MakeControl<TEdit>(this, GBPosition, "ELeft", 52, 18, 40, 21);
    UDLeft = MakeControl<TUpDown>(this, GBPosition, "UDLeft", 92, 18, 15, 21);
    UDLeft->SetMin(0);
    UDLeft->SetMax(100);
    UDLeft->SetAssociate(ELeft);
    LabelTop = EditorLabel(this, GBPosition, "LabelTop", "T&op:", 8, 48, 40);
    ETop = MakeControl<TEdit>(this, GBPosition, "ETop", 52, 44, 40, 21);
    UDTop = MakeControl<TUpDown>(this, GBPosition, "UDTop", 92, 44, 15, 21);
    UDTop->SetMin(0);
    UDTop->SetMax(100);
    UDTop->SetAssociate(ETop);
    PanelButtons = MakeControl<TPanel>(this, this, "PanelButtons", 0, 214, 281, 36);
    PanelButtons->SetAlign(alBottom);
    PanelButtons->SetBevelOuter(bvNone);
    BOk = Button(this, PanelButtons, "BOk", "OK", 120, 6);
    BOk->SetDefault(true);
    BOk->ModalResult = mrOk;
    BCancel = Button(this, PanelButtons, "BCancel", "Cancel", 200, 6);
    BCancel->Cancel = true;
    BCancel->ModalResult = mrCancel;
    // Every change is immediate: no Cancel.
    PanelButtons->SetVisible(false);

    // Bound last, so linking the up-downs to their edits above cannot call PositionChange during
    // construction.
    BBrowse->OnClick = [this](TObject&) { BBrowseClick(); };
    RGBitmap->OnClick = [this](TObject&) { RGBitmapClick(); };
    CBTransp->OnClick = [this](TObject&) { CBTranspClick(); };
    ELeft->OnChange = [this](TObject&) { PositionChange(); };
    ETop->OnChange = [this](TObject&) { PositionChange(); };
    Button1->OnClick = [this](TObject&) { Button1Click(); };
    OnShow = [this](TObject&) { FormShow(); };
}

TBackImageEditor::~TBackImageEditor() = default;

// The one test for a usable picture. The graphic is dereferenced only after it, so a missing
// picture, a missing graphic and an empty one count alike.
bool TBackImageEditor::HasGraphic() const {
    return picture_ && picture_->GetGraphic() && !picture_->GetGraphic()->Empty();
}

// Switches the editor to another picture, or to none with nullptr. EditedObject is kept in step
// with picture_, and loading_ covers the whole method, so filling the controls does not write the
// old values into the new picture.
void TBackImageEditor::RefreshImage(TPlotPicture* picture) {
    picture_ = picture;
    EditedObject = picture;
    TValueScope loading(loading_, true);
    if (TBackImage* b = BackImage()) {
        RGBitmap->SetItemIndex(static_cast<int>(b->GetMode()));
        UDLeft->SetPosition(b->GetLeft());
        UDTop->SetPosition(b->GetTop());
    }
    UpdateControls();
    CBTransp->SetEnabled(HasGraphic());
    CBTransp->SetChecked(HasGraphic() && picture_->GetGraphic()->Transparent);
}

// Derives what is enabled and visible from the picture's present state, so it can be called after
// any change. The style group and position box need a back image and PlacementHidden off; the left
// and top fields work only in custom mode.
void TBackImageEditor::UpdateControls() {
    const bool graphic = HasGraphic();
    RGBitmap->SetEnabled(graphic);
    if (CBTransp->GetVisible()) {
        CBTransp->SetEnabled(graphic);
        TValueScope loading(loading_, true);
        CBTransp->SetChecked(graphic && picture_->GetGraphic()->Transparent);
    }
    if (TBackImage* b = BackImage()) {
        RGBitmap->SetVisible(!PlacementHidden);
        GBPosition->SetVisible(!PlacementHidden);
        const bool custom = b->GetMode() == pbmCustom;
        for (TControl* c : std::initializer_list<TControl*>{LabelLeft, ELeft, UDLeft, LabelTop, ETop, UDTop})
            c->SetEnabled(custom);
    } else {
        RGBitmap->SetVisible(false);
        GBPosition->SetVisible(false);
    }
    LabelExt->SetVisible(RGBitmap->GetEnabled());
    LabelSize->SetVisible(RGBitmap->GetEnabled());
    // A bitmap of 640 by 480 reads "640x480" and "bmp". Without a graphic the old captions stay,
    // but the labels are hidden, as their visibility follows the style group's enabled state set
    // above.
    if (graphic) {
        const TGraphic& g = *picture_->GetGraphic();
        LabelSize->SetCaption(std::to_string(g.GetWidth()) + "x" + std::to_string(g.GetHeight()));
        LabelExt->SetCaption(GraphicDefaultExtension(g));
    }
    Button1->SetEnabled(picture_ != nullptr);
    RefreshPreview();
}

// The preview shows the picture after its filters, while the button's caption depends on the
// unfiltered graphic, the one a click would clear.
void TBackImageEditor::RefreshPreview() {
    const TGraphic* shown = picture_ ? picture_->FilteredGraphic() : nullptr;
    Image1->Picture().SetGraphic(shown && !shown->Empty() ? shown : nullptr);
    BBrowse->SetCaption(HasGraphic() ? "Clea&r" : "B&rowse...");
}

// When shown without an earlier RefreshImage, the picture is taken from EditedObject; an object of
// another type gives none and the controls stay as built.
void TBackImageEditor::FormShow() {
    if (!picture_) picture_ = dynamic_cast<TPlotPicture*>(EditedObject);
    if (picture_) RefreshImage(picture_);
}

// Clearing needs no dialog service, but browsing does. The full refresh runs either way, so the
// caption, labels and preview match the outcome, even after a cancelled choice.
void TBackImageEditor::BBrowseClick() {
    if (!picture_) return;
    if (HasGraphic()) picture_->SetGraphic(nullptr);
    else if (Dialogs) LoadOrClearPicture(*Dialogs, *picture_);
    RefreshImage(picture_);
}

// The radio items stand in the order of TPlotBackImageMode, so the index is the mode.
// UpdateControls then switches the position fields on or off for the new mode.
void TBackImageEditor::RGBitmapClick() {
    TBackImage* b = BackImage();
    if (loading_ || !b || RGBitmap->GetItemIndex() < 0) return;
    b->SetMode(static_cast<TPlotBackImageMode>(RGBitmap->GetItemIndex()));
    UpdateControls();
}

void TBackImageEditor::CBTranspClick() {
    if (loading_ || !CBTransp->GetEnabled() || !HasGraphic()) return;
    // The flag is written on the graphic itself, past the picture, so the picture has to be told
    // of the change explicitly.
    picture_->GetGraphic()->Transparent = CBTransp->GetChecked();
    picture_->NotifyChange();
}

// Runs for either edit and writes both values, each held to 0 to 100: a typed 150 becomes 100.
// Changes that arrive while loading or while the editor is not showing are ignored.
void TBackImageEditor::PositionChange() {
    TBackImage* b = BackImage();
    if (loading_ || !b || !Showing()) return;
    b->SetLeft(std::clamp(EditorEditInt(*ELeft, b->GetLeft()), 0, 100));
    b->SetTop(std::clamp(EditorEditInt(*ETop, b->GetTop()), 0, 100));
}

void TBackImageEditor::Button1Click() {
    if (!picture_) return;
    // A back image has its own filter dialog; another picture passes its graphic and filter list
    // separately. Only a confirmed dialog notifies the picture and redraws the preview.
    const bool ok = BackImage() ? EditBackImageFilters(this, *BackImage(), Dialogs)
                                : EditFilters(this, picture_->GetGraphic(), *picture_->GetFilters(), Dialogs);
    if (ok) {
        picture_->NotifyChange();
        RefreshPreview();
    }
}

// Embeds an editor that has no picture yet; the caller supplies one through RefreshImage or
// EditedObject. With null dialogs the browse button can still clear a picture but not load one.
TBackImageEditor* InsertBackImageEditor(TWinControl& sheet, IDialogService* dialogs) {
    auto* e = new TBackImageEditor(nullptr);
    e->Dialogs = dialogs;
    EmbedEditorForm(*e, sheet);
    return e;
}

}  // namespace qmx
