// The editor's "General" page: how the chart zooms and scrolls with the
// mouse, the chart's mouse cursor, and the list of every font of the chart
// (titles, legend, series, marks, tools, axes), of which one or several
// are edited at once in an embedded font editor: a change made to the
// edited font is carried to the other selected fonts attribute by
// attribute, so that changing only the size keeps each font's name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/editor/chart_editor_page.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TCustomAxisPanel;
class TMouseCursorEdit;
class TPlotFont;
class TPlotFontEditor;

// The first font among the object's published object properties, searched
// depth first into sub-objects that are persistent but not components;
// skip is passed over (a series' marks font). nullptr when there is none.
TPlotFont* FirstPublishedFont(TObject& object, const TPlotFont* skip = nullptr);

// The fonts of a chart with the captions the list shows them under, in
// the order they are found (the list sorts them).
struct TChartFontEntry {
    std::string Caption;
    TPlotFont* Font;
};
std::vector<TChartFontEntry> ChartFonts(TCustomChart& chart);

// Copies to target exactly the attributes in which edited differs from
// before: name, size, style, colour, inter-character size, the shadow's
// sizes, colour, visibility, transparency and smoothing, and whether the
// gradient shows.
void CopyChangedFontAttributes(const TPlotFont& before, const TPlotFont& edited, TPlotFont& target);

class TFormPlotGeneral : public TChartEditorPage {
    QMX_DECLARE_CLASS(TFormPlotGeneral)
public:
    explicit TFormPlotGeneral(TComponent* owner);
    ~TFormPlotGeneral() override;
    // The page outside the editor.
    static TFormPlotGeneral* CreateForChart(TComponent* owner, TCustomChart* chart, const TChartEditorContext* context);

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabZoom = nullptr;
    TTabSheet* TabScroll = nullptr;
    TTabSheet* TabCursor = nullptr;
    TTabSheet* TabFonts = nullptr;
    // Zoom
    TCheckBox* CBAllowZoom = nullptr;
    TCheckBox* CBHistory = nullptr;
    TCheckBox* CBAnimatedZoom = nullptr;
    TLabel* LSteps = nullptr;
    TEdit* SEAniZoomSteps = nullptr;
    TUpDown* UDAniZoomSteps = nullptr;
    TButtonPen* BZoomPen = nullptr;
    TButton* BZoomColor = nullptr;
    TLabel* LMinPix = nullptr;
    TEdit* EMinPix = nullptr;
    TUpDown* UDMinPix = nullptr;
    TLabel* LDir = nullptr;
    TComboFlat* CBDir = nullptr;
    TLabel* LZoomMouse = nullptr;
    TComboFlat* CBZoomMouse = nullptr;
    TCheckBox* CBUpLeft = nullptr;
    // Scroll
    TRadioGroup* RGPanning = nullptr;
    TLabel* LScrollMouse = nullptr;
    TComboFlat* CBScrollMouse = nullptr;
    // Fonts
    TCheckBox* CBAllFonts = nullptr;
    TChartListBox* LBFonts = nullptr;
    TPanel* PanelFont = nullptr;

    void SetupPage(TChartEditorHost& dialog, TCustomChart* chart) override;
    void RefreshPage() override { FormShow(); }
    void Attach(TCustomChart* chart, const TChartEditorContext* context, bool embedded);
    TCustomChart* Chart() const { return chart_; }

    void FormShow();
    // The zoom controls after "&Allow" follow whether zooming is allowed.
    void EnableZoomControls();
    void PageChange();
    // ---- fonts ----
    void FillFonts();
    // The current item's font becomes the edited one.
    void LBFontsClick();
    void SelectAllFonts();
    // Only the main title's font is selected and edited.
    void SelectTitleFont();
    void AllFontsClick();
    // Gives the edited font its own change handler back.
    void EndFontEdit();
    TPlotFont* EditedFont() const { return editedFont_; }
    TPlotFontEditor* FontEditor() const { return fontEditor_; }
    // ---- cursor ----
    // Made on the first activation of "Cursor" (at once when embedded).
    TMouseCursorEdit* CursorEditor() const { return cursorEditor_; }
    void CreateCursorEditor();

private:
    void EditedFontChanged(TObject& sender);
    TCustomChart* chart_ = nullptr;
    const TChartEditorContext* context_ = nullptr;
    bool loading_ = true;
    TPlotFont* editedFont_ = nullptr;
    std::unique_ptr<TPlotFont> backup_;
    TEvent<void(TObject&)> oldFontChange_;
    TPlotFontEditor* fontEditor_ = nullptr;  // a child of PanelFont
    TMouseCursorEdit* cursorEditor_ = nullptr;
};

// Registers the General and Paging pages.
void RegisterGeneralAndPagingPages(TClassRegistry& registry);

}  // namespace qmx
