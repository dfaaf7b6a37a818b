/*
 * Builds a tabbed page whose controls write zoom, scroll and cursor choices straight into a chart,
 * and edits several of its fonts through one embedded font editor. Attach binds the page to a
 * chart; FormShow then loads the controls while loading_ keeps their handlers from writing back.
 * For fonts, FillFonts lists them and LBFontsClick takes over the current font's OnChange and
 * keeps a copy in backup_. EditedFontChanged compares the font with that copy and carries the
 * differences to the other selected fonts. EndFontEdit has to run before another font is taken,
 * the list is rebuilt or the page goes away.
 */
#include "charts/editor/general_page_p.h"

#include <algorithm>
#include <functional>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "charts/editor/paging_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFormPlotGeneral, TChartEditorPage)
QMX_END_CLASS()
// clang-format on

namespace {
// Sub-objects nest a few levels at most; the bound keeps a property that
// leads back to its owner from looping.
constexpr int kFontSearchDepth = 8;

// Tests the bound on entry, so objects at depth 0 to 8 are searched and a call with depth 9 gives
// nullptr. The first match in property order wins, and a sub-object is searched to its end before
// the next property is looked at.
TPlotFont* FindFontIn(TObject& object, const TPlotFont* skip, int depth) {
    if (depth > kFontSearchDepth) return nullptr;
    for (const TPropInfo* prop : object.ClassInfo().Props()) {
        if (prop->Kind != TTypeKind::tkClass || !prop->GetObj) continue;
        TObject* child = prop->GetObj(object);
        if (!child) continue;
        // A font ends the search or, when it is the one to skip, is passed over without looking
        // inside it; the remaining properties are still tried.
        if (auto* font = dynamic_cast<TPlotFont*>(child)) {
            if (font != skip) return font;
            continue;
        }
        // A component behind a property may be an object in its own right, and its font would then
        // be listed as if it belonged to this one. Hence the walk stays within plain persistent
        // parts.
        if (!dynamic_cast<TPersistent*>(child) || dynamic_cast<TComponent*>(child)) continue;
        if (TPlotFont* font = FindFontIn(*child, skip, depth + 1)) return font;
    }
    return nullptr;
}
}  // namespace

TPlotFont* FirstPublishedFont(TObject& object, const TPlotFont* skip) { return FindFontIn(object, skip, 0); }

// The entries point at the chart's own fonts and own nothing, so they hold only as long as the
// legend, series, tools and axes they were taken from.
std::vector<TChartFontEntry> ChartFonts(TCustomChart& chart) {
    std::vector<TChartFontEntry> out;
    out.push_back({"Legend", &chart.Legend().Font()});
    out.push_back({"Legend title", &chart.Legend().Title().Font()});
    out.push_back({"Title", &chart.Title().Font()});
    out.push_back({"Footer", &chart.Foot().Font()});
    out.push_back({"SubTitle", &chart.SubTitle().Font()});
    out.push_back({"SubFooter", &chart.SubFoot().Font()});
    const std::string marks = chart.PanelUnit() ? chart.PanelUnit()->CallStringHook("marks") : std::string("marks");
    for (int i = 0; i < chart.NumberOfSeries(); ++i) {
        TChartSeries& series = *chart.SeriesAt(i);
        const std::string title = SeriesTitleOrName(series);
        TPlotFont& marksFont = series.Marks().Font();
        // The marks font is handed over as the one to skip because it gets its own row below;
        // otherwise it could appear twice. A series titled "Sales" gives "Sales" and, with the
        // default word, "Sales (marks)". With an empty title only the marks row is added.
        if (TPlotFont* font = FirstPublishedFont(series, &marksFont); font && !title.empty())
            out.push_back({title, font});
        out.push_back({title + " (" + marks + ")", &marksFont});
    }
    for (int i = 0; i < chart.Tools().Count(); ++i) {
        TChartTool& tool = chart.Tools().GetTool(i);
        // Unlike series, a tool has no second row, so no font is skipped; a tool that publishes
        // none is left out of the list.
        if (TPlotFont* font = FirstPublishedFont(tool)) out.push_back({tool.GetName(), font});
    }
    const std::pair<const char*, TChartAxis*> axes[] = {
        {"Left axis", &chart.LeftAxis()},
        {"Right axis", &chart.RightAxis()},
        {"Top axis", &chart.TopAxis()},
        {"Bottom axis", &chart.BottomAxis()},
        {"Depth Top axis", &chart.DepthTopAxis()},
        {"Depth axis", &chart.DepthAxis()},
    };
    // An axis gives two rows, for instance "Left axis" for its labels and "Left axis (Axis Title)"
    // for its title.
    auto addAxis = [&out](const std::string& caption, TChartAxis& axis) {
        out.push_back({caption, &axis.LabelsFont()});
        out.push_back({caption + " (Axis Title)", &axis.Title().Font()});
    };
    for (const auto& [caption, axis] : axes) addAxis(caption, *axis);
    for (int i = 0; i < chart.CustomAxisCount(); ++i) addAxis("Custom axis " + std::to_string(i), chart.CustomAxis(i));
    return out;
}

// The comparison is between before and edited, never with target. With before at Arial 10, edited
// at Arial 12 and target at Courier 8, only the size differs, so target becomes Courier 12.
void CopyChangedFontAttributes(const TPlotFont& before, const TPlotFont& edited, TPlotFont& target) {
    if (edited.GetName() != before.GetName()) target.SetName(edited.GetName());
    if (edited.GetSize() != before.GetSize()) target.SetSize(edited.GetSize());
    if (!(edited.GetStyle() == before.GetStyle())) target.SetStyle(edited.GetStyle());
    if (edited.GetColor() != before.GetColor()) target.SetColor(edited.GetColor());
    if (edited.GetInterCharSize() != before.GetInterCharSize()) target.SetInterCharSize(edited.GetInterCharSize());
    // The shadows, and the gradients below, are dereferenced without a test: the three fonts must
    // have both.
    const TPlotShadow& was = *before.GetShadow();
    const TPlotShadow& now = *edited.GetShadow();
    TPlotShadow& shadow = *target.GetShadow();
    if (now.GetHorizSize() != was.GetHorizSize()) shadow.SetHorizSize(now.GetHorizSize());
    if (now.GetVertSize() != was.GetVertSize()) shadow.SetVertSize(now.GetVertSize());
    if (now.GetColor() != was.GetColor()) shadow.SetColor(now.GetColor());
    if (now.GetVisible() != was.GetVisible()) shadow.SetVisible(now.GetVisible());
    if (now.GetTransparency() != was.GetTransparency()) shadow.SetTransparency(now.GetTransparency());
    if (now.GetSmooth() != was.GetSmooth()) shadow.SetSmooth(now.GetSmooth());
    // Just the visibility travels. A target whose gradient is switched on this way shows it with
    // its own gradient settings.
    if (edited.GetGradient()->GetVisible() != before.GetGradient()->GetVisible())
        target.GetGradient()->SetVisible(edited.GetGradient()->GetVisible());
}

// ---- TFormPlotGeneral ------------------------------------------------------------------------

TFormPlotGeneral::TFormPlotGeneral(TComponent* owner) : TChartEditorPage(owner) {
    // No chart is known while the controls are built. loading_ starts as true and chart_ as null,
    // so the handlers wired below change nothing until Attach and FormShow have run.
    SetName("FormPlotGeneral");
    SetBorderStyle(bsNone);
    SetClientWidth(416);
    SetClientHeight(301);
    SetAlign(alClient);
    PageControl1 = MakeControl<TPageControl>(this, this, "PageControl1", 0, 0, 416, 301);
    PageControl1->SetAlign(alClient);
    TabZoom = EditorTabSheet(this, PageControl1, "TabZoom", "Zoom");
    TabScroll = EditorTabSheet(this, PageControl1, "TabScroll", "Scroll");
    TabCursor = EditorTabSheet(this, PageControl1, "TabCursor", "Cursor");
    TabFonts = EditorTabSheet(this, PageControl1, "TabFonts", "Fonts");

    // ---- Zoom ----
    CBAllowZoom = EditorCheckBox(this, TabZoom, "CBAllowZoom", "&Allow", 8, 8, 120);
    CBAnimatedZoom = EditorCheckBox(this, TabZoom, "CBAnimatedZoom", "An&imated", 8, 32, 120);
    LSteps = EditorLabel(this, TabZoom, "LSteps", "&Steps:", 24, 58, 50);
    SEAniZoomSteps = MakeControl<TEdit>(this, TabZoom, "SEAniZoomSteps", 80, 54, 40, 21);
    UDAniZoomSteps = EditorUpDownFor(this, TabZoom, SEAniZoomSteps, "UDAniZoomSteps", 1, 100, 8, 1);
    LMinPix = EditorLabel(this, TabZoom, "LMinPix", "&Minimum pixels:", 8, 90, 90);
    EMinPix = MakeControl<TEdit>(this, TabZoom, "EMinPix", 100, 86, 40, 21);
    UDMinPix = EditorUpDownFor(this, TabZoom, EMinPix, "UDMinPix", 0, 1000, 16, 1);
    LDir = EditorLabel(this, TabZoom, "LDir", "Direction:", 8, 122, 90);
    CBDir = MakeControl<TComboFlat>(this, TabZoom, "CBDir", 100, 118, 100, 21);
    // The position in the list is the value: the handler casts the index to TPlotZoomDirection and
    // FormShow casts it back. The order here must therefore follow the enumeration, as it must for
    // the mouse buttons and the scroll modes below.
    for (const char* d : {"Horizontal", "Vertical", "Both"}) CBDir->Items().Add(d);
    LZoomMouse = EditorLabel(this, TabZoom, "LZoomMouse", "Mouse Button:", 8, 150, 90);
    CBZoomMouse = MakeControl<TComboFlat>(this, TabZoom, "CBZoomMouse", 100, 146, 100, 21);
    for (const char* m : {"Left", "Right", "Middle"}) CBZoomMouse->Items().Add(m);
    CBUpLeft = EditorCheckBox(this, TabZoom, "CBUpLeft", "Zoom on &Up Left drag", 8, 178, 180);
    CBHistory = EditorCheckBox(this, TabZoom, "CBHistory", "&Historical unzoom", 220, 8, 150);
    BZoomPen = MakeControl<TButtonPen>(this, TabZoom, "BZoomPen", 220, 32, 90, 25);
    BZoomPen->SetCaption("P&en...");
    BZoomColor = MakeControl<TButton>(this, TabZoom, "BZoomColor", 220, 64, 90, 25);
    BZoomColor->SetCaption("P&attern...");

    // ---- Scroll ----
    RGPanning = MakeControl<TRadioGroup>(this, TabScroll, "RGPanning", 8, 8, 140, 110);
    RGPanning->SetCaption("Allow Scroll:");
    for (const char* p : {"&None", "&Horizontal", "&Vertical", "&Both"}) RGPanning->Items().Add(p);
    LScrollMouse = EditorLabel(this, TabScroll, "LScrollMouse", "Mouse Button:", 164, 14, 90);
    CBScrollMouse = MakeControl<TComboFlat>(this, TabScroll, "CBScrollMouse", 164, 30, 100, 21);
    for (const char* m : {"Left", "Right", "Middle"}) CBScrollMouse->Items().Add(m);

    // ---- Fonts ----
    CBAllFonts = EditorCheckBox(this, TabFonts, "CBAllFonts", "&All Fonts", 8, 6, 120);
    LBFonts = MakeControl<TChartListBox>(this, TabFonts, "LBFonts", 8, 26, 130, 240);
    // The list box is made for series; the settings down to EnableDragSeries turn that behaviour
    // off, as the rows here are fonts.
    LBFonts->SetShowSeriesIcon(false);
    LBFonts->SetShowActiveCheck(false);
    LBFonts->SetShowSeriesColor(false);
    LBFonts->AllowAddSeries = false;
    LBFonts->AllowDeleteSeries = false;
    LBFonts->EnableChangeColor = false;
    LBFonts->EnableChangeType = false;
    LBFonts->EnableDragSeries = false;
    LBFonts->SetItemHeight(16);
    // Sorting means that a row number says nothing about the order in ChartFonts. The font of a
    // row is thus read from the object stored with it, not by position.
    LBFonts->SetSorted(true);
    PanelFont = MakeControl<TPanel>(this, TabFonts, "PanelFont", 144, 4, 262, 264);
    PanelFont->SetBevelOuter(bvNone);

    // ---- handlers ----
    CBAllowZoom->OnClick = [this](TObject&) {
        // Loading the controls can raise their own handlers; without the loading_ test,
        // half-loaded values could be written back to the chart.
        if (loading_ || !chart_) return;
        chart_->Zoom().Allow = CBAllowZoom->GetChecked();
        EnableZoomControls();
    };
    CBHistory->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->Zoom().SetHistory(CBHistory->GetChecked());
    };
    CBAnimatedZoom->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->Zoom().Animated = CBAnimatedZoom->GetChecked();
    };
    SEAniZoomSteps->OnChange = [this](TObject&) {
        // Showing() is tested as well, so text that changes while the page is hidden does not
        // reach the chart.
        if (loading_ || !chart_ || !Showing()) return;
        // When the box yields no value, the chart keeps the number of steps it had.
        if (auto v = UpDownEditValue(*SEAniZoomSteps, *UDAniZoomSteps)) chart_->Zoom().AnimatedSteps = *v;
    };
    EMinPix->OnChange = [this](TObject&) {
        if (loading_ || !chart_ || !Showing()) return;
        if (auto v = UpDownEditValue(*EMinPix, *UDMinPix)) chart_->Zoom().MinimumPixels = *v;
    };
    CBDir->OnChange = [this](TObject&) {
        // An index of -1 means no choice, and casting it would give a direction that does not
        // exist.
        if (const int i = CBDir->GetItemIndex(); !loading_ && chart_ && i >= 0)
            chart_->Zoom().Direction = static_cast<TPlotZoomDirection>(i);
    };
    CBZoomMouse->OnChange = [this](TObject&) {
        if (const int i = CBZoomMouse->GetItemIndex(); !loading_ && chart_ && i >= 0)
            chart_->Zoom().MouseButton = static_cast<TMouseButton>(i);
    };
    CBUpLeft->OnClick = [this](TObject&) {
        if (!loading_ && chart_) chart_->Zoom().UpLeftZooms = CBUpLeft->GetChecked();
    };
    BZoomColor->OnClick = [this](TObject&) {
        if (!chart_) return;
        EditChartBrush(this, *chart_->Zoom().GetBrush(), context_ ? context_->Dialogs : nullptr,
                       context_ ? context_->Bitmaps : nullptr);
    };
    RGPanning->OnClick = [this](TObject&) {
        if (const int i = RGPanning->GetItemIndex(); !loading_ && chart_ && i >= 0) {
            chart_->AllowPanning = static_cast<TPanningMode>(i);
            // The mouse button matters only while scrolling is allowed; FormShow applies the same
            // rule on loading.
            CBScrollMouse->SetEnabled(chart_->AllowPanning != pmNone);
        }
    };
    CBScrollMouse->OnChange = [this](TObject&) {
        if (const int i = CBScrollMouse->GetItemIndex(); !loading_ && chart_ && i >= 0)
            chart_->ScrollMouseButton = static_cast<TMouseButton>(i);
    };
    PageControl1->OnChange = [this](TObject&) { PageChange(); };
    LBFonts->OnClick = [this](TObject&) { LBFontsClick(); };
    LBFonts->OnDrawItem = [this](TObject&, int index, const TRect& rect, TOwnerDrawState state) {
        // Captions only: the fonts are no series.
        TCanvas& canvas = LBFonts->Canvas();
        const bool selected = state.Contains(odSelected);
        // The style has to be set again for each row, since drawing the previous one may have left
        // the brush clear, and the fill needs a solid one.
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(selected ? clHighlight : LBFonts->GetColor());
        canvas.FillRect(rect);
        canvas.Font().Assign(LBFonts->Font());
        canvas.Font().SetColor(selected ? clHighlightText : LBFonts->Font().GetColor());
        // With a clear brush the text leaves the background just filled as it is.
        canvas.Brush().SetStyle(bsClear);
        // The caption is centred by the height of "W" rather than its own, so that rows line up.
        // In a row 16 high with text 12 high, it starts (16 - 12) / 2 = 2 below the top.
        canvas.TextOut(rect.Left + 2, rect.Top + (rect.Height() - canvas.TextHeight("W")) / 2, LBFonts->Items()[index]);
    };
    LBFonts->OnKeyDown = [this](TObject&, uint16_t& key, TShiftState shift) {
        if (key == 'A' && shift.Contains(ssCtrl)) {
            SelectAllFonts();
            // Zeroing the key marks it as handled, so the list does not act on it too.
            key = 0;
        }
    };
    CBAllFonts->OnClick = [this](TObject&) { AllFontsClick(); };
    OnShow = [this](TObject&) { FormShow(); };
    // A hidden page must not keep hold of a font's change handler; FormShow takes it again through
    // FillFonts.
    OnHide = [this](TObject&) { EndFontEdit(); };
    PageControl1->SetActivePage(TabZoom);
}

// The handler placed on the font captures this page, and the font belongs to the chart, which may
// live longer. Were it left there, the next font change would call into a destroyed page. The
// edited font must still exist at this point.
TFormPlotGeneral::~TFormPlotGeneral() { EndFontEdit(); }

TFormPlotGeneral* TFormPlotGeneral::CreateForChart(TComponent* owner, TCustomChart* chart,
                                                   const TChartEditorContext* context) {
    auto* page = new TFormPlotGeneral(owner);
    page->Attach(chart, context, false);
    return page;
}

void TFormPlotGeneral::SetupPage(TChartEditorHost& dialog, TCustomChart* chart) {
    Attach(chart, &dialog.Context(), true);
}

void TFormPlotGeneral::Attach(TCustomChart* chart, const TChartEditorContext* context, bool embedded) {
    // The edited font belongs to the chart attached so far, so its handler goes back before chart_
    // changes. The controls are not loaded here; that is left to FormShow.
    EndFontEdit();
    chart_ = chart;
    context_ = context;
    BZoomPen->Dialogs = context_ ? context_->Dialogs : nullptr;
    if (context_) BZoomPen->NTFamily = context_->NTFamily;
    BZoomPen->LinkPen(chart_ ? chart_->Zoom().GetPen() : nullptr);
    if (context_) ApplyControlHook(context_, *this);
    if (embedded) CreateCursorEditor();
}

void TFormPlotGeneral::FormShow() {
    if (!chart_) return;
    // The page takes edits once loaded, however the load ends.
    loading_ = false;
    // The scope puts back the value it found. Were loading_ not cleared just before, the first
    // load would restore the initial true and the handlers would stay mute.
    TValueScope loading(loading_, true);
    const TPlotZoom& zoom = chart_->Zoom();
    CBAllowZoom->SetChecked(zoom.Allow);
    CBHistory->SetChecked(zoom.GetHistory());
    CBAnimatedZoom->SetChecked(zoom.Animated);
    UDAniZoomSteps->SetPosition(zoom.AnimatedSteps);
    UDMinPix->SetPosition(zoom.MinimumPixels);
    CBDir->SetItemIndex(static_cast<int>(zoom.Direction));
    CBZoomMouse->SetItemIndex(static_cast<int>(zoom.MouseButton));
    CBUpLeft->SetChecked(zoom.UpLeftZooms);
    RGPanning->SetItemIndex(static_cast<int>(chart_->AllowPanning));
    CBScrollMouse->SetItemIndex(static_cast<int>(chart_->ScrollMouseButton));
    CBScrollMouse->SetEnabled(chart_->AllowPanning != pmNone);
    // The handler of CBAllowZoom returns early during loading, so the dependent controls are
    // brought into line here.
    EnableZoomControls();
    FillFonts();
}

// Without a chart the listed controls are disabled. CBHistory is not among them and stays usable
// when zooming is off.
void TFormPlotGeneral::EnableZoomControls() {
    const bool allow = chart_ && chart_->Zoom().Allow;
    for (TControl* c : std::initializer_list<TControl*>{CBAnimatedZoom, SEAniZoomSteps, UDAniZoomSteps, EMinPix,
                                                        UDMinPix, BZoomPen, BZoomColor, CBDir, CBZoomMouse, CBUpLeft})
        c->SetEnabled(allow);
}

void TFormPlotGeneral::PageChange() {
    TTabSheet* page = PageControl1->GetActivePage();
    if (page == TabCursor) CreateCursorEditor();
    else if (page == TabFonts && LBFonts->CanFocus()) LBFonts->SetFocus();
}

void TFormPlotGeneral::CreateCursorEditor() {
    // At most one cursor editor is made, so both the embedded setup and each visit to the tab may
    // call this.
    if (cursorEditor_ || !chart_) return;
    cursorEditor_ = new TMouseCursorEdit(this);
    cursorEditor_->Dialogs = context_ ? context_->Dialogs : nullptr;
    cursorEditor_->Component = chart_;
    // The cursor is loaded before OnCursorChanged is connected, so that loading it is not taken
    // for a change by the user.
    cursorEditor_->SetCursor(chart_->GetCursor());
    cursorEditor_->OnCursorChanged = [this](TMouseCursorEdit& editor) {
        if (!chart_) return;
        chart_->SetCursor(editor.GetCursor());
        // The cursor the chart shows again when the mouse leaves a series.
        chart_->SavedCursor = editor.GetCursor();
    };
    EmbedEditorForm(*cursorEditor_, *TabCursor);
}

// ---- fonts ----------------------------------------------------------------------------------

void TFormPlotGeneral::FillFonts() {
    // Ends the edit first, as the rows and the selection it relies on are about to go.
    EndFontEdit();
    LBFonts->Items().Clear();
    if (!chart_) return;
    // The rows keep plain pointers to the chart's fonts. After series, tools or axes are removed,
    // the list has to be filled again before it is used.
    for (const TChartFontEntry& e : ChartFonts(*chart_)) LBFonts->Items().AddObject(e.Caption, e.Font);
    SelectTitleFont();
}

void TFormPlotGeneral::SelectTitleFont() {
    if (!chart_) return;
    const TPlotFont* title = &chart_->Title().Font();
    int index = -1;
    for (int i = 0; i < LBFonts->Count(); ++i) {
        // The title's row is found by the font's address, so neither sorting nor an equal caption
        // can mislead it.
        const bool isTitle = LBFonts->Items().GetObject(i) == title;
        LBFonts->SetSelected(i, isTitle);
        if (isTitle) index = i;
    }
    LBFonts->SetItemIndex(index);
    // Selected once more after the current item has moved, so the row ends up selected whatever
    // SetItemIndex does to the selection.
    if (index >= 0) LBFonts->SetSelected(index, true);
    // Called directly, so that editing starts without a mouse click. With index -1 it just leaves
    // no font being edited.
    LBFontsClick();
}

// Only the selection grows; the current item, and with it the edited font, stays. The next change
// to that font then goes to all rows.
void TFormPlotGeneral::SelectAllFonts() {
    for (int i = 0; i < LBFonts->Count(); ++i) LBFonts->SetSelected(i, true);
}

void TFormPlotGeneral::AllFontsClick() {
    // Clearing the box goes back to the title's font alone, not to the selection there was before
    // it was ticked.
    if (CBAllFonts->GetChecked()) SelectAllFonts();
    else SelectTitleFont();
}

void TFormPlotGeneral::EndFontEdit() {
    // Having nothing to give back is normal: the function is called from many places, often twice
    // in a row.
    if (!editedFont_) return;
    editedFont_->OnChange = oldFontChange_;
    oldFontChange_ = TEvent<void(TObject&)>();
    editedFont_ = nullptr;
    backup_.reset();
}

void TFormPlotGeneral::LBFontsClick() {
    // The old handler must be back before the new one is read below. Otherwise a second click on
    // the same row would save the page's own handler as the old one, and a change would then call
    // itself without end.
    EndFontEdit();
    const int index = LBFonts->GetItemIndex();
    if (index < 0) return;
    auto* font = dynamic_cast<TPlotFont*>(LBFonts->Items().GetObject(index));
    if (!font) return;
    editedFont_ = font;
    // Copied before the editor receives the font, so the first edit is measured against the
    // untouched state.
    backup_ = std::make_unique<TPlotFont>();
    backup_->Assign(*font);
    if (!fontEditor_) {
        fontEditor_ = new TPlotFontEditor(nullptr, context_);
        fontEditor_->SetAlign(alClient);
        EmbedEditorForm(*fontEditor_, *PanelFont);
    }
    // The editor gets the font before the page's handler is connected, so a change made while it
    // loads is not spread to other fonts.
    fontEditor_->SetFont(font);
    oldFontChange_ = font->OnChange;
    font->OnChange = [this](TObject& sender) { EditedFontChanged(sender); };
}

void TFormPlotGeneral::EditedFontChanged(TObject& sender) {
    if (!editedFont_) return;
    // Kept before the edit may end: the font's own handler runs last.
    const TEvent<void(TObject&)> old = oldFontChange_;
    // A change that arrives while the page is hidden did not come from its editor; it ends the
    // edit and is not copied to the selected fonts.
    if (!Showing()) {
        EndFontEdit();
    } else {
        for (int i = 0; i < LBFonts->Count(); ++i) {
            if (!LBFonts->GetSelected(i)) continue;
            auto* other = dynamic_cast<TPlotFont*>(LBFonts->Items().GetObject(i));
            if (other && other != editedFont_) CopyChangedFontAttributes(*backup_, *editedFont_, *other);
        }
        // The copy moves on after each change, so the next one carries only what is new. If the
        // size goes from 10 to 12 and the colour changes later, the second step sends the colour
        // alone and leaves the sizes of the other fonts as they are.
        backup_->Assign(*editedFont_);
    }
    if (old) old(sender);
}

void RegisterGeneralAndPagingPages(TClassRegistry& registry) {
    registry.Register<TFormPlotGeneral>();
    registry.Register<TFormPlotPage>();
}

}  // namespace qmx
