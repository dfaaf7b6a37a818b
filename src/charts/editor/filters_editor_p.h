// The image filters editor ("Filters"): a picture's filter list edited on a
// live preview (add any registered kind, delete, reorder, enable, options,
// region). The options of a filter are controls built at run time from its
// published properties by TPropertyFormCreator. TDraw3D is the plain
// drawing panel the preview shows in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_foundation_p.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"

namespace qmx {

class TBackImage;
class TClassBitmapLibrary;
class TFilterClassList;
class TGraphic;
class TScrollBar;
class TTimer;

// ---- TDraw3D --------------------------------------------------------------------------
class TDraw3D;
using TDraw3DPaintEvent = TEvent<void(TDraw3D& sender, const TRect& r)>;

class TDraw3D : public TCustomPlotPanelExtended {
    QMX_DECLARE_CLASS(TDraw3D)
public:
    explicit TDraw3D(TComponent* owner, const TChartCanvasLibrary* library = nullptr);
    TDraw3DPaintEvent OnPaint;
    // Background, then OnPaint inside the 3D projection, the zoom rectangle
    // while zooming, then OnAfterDraw; no repaint is triggered meanwhile.
    void InternalDraw(const TRect& r) override;
};

// ---- TPropertyFormCreator -------------------------------------------------------------
// The controls a filter asks for, bound to its published properties. Values
// the controls get while being built are not written back.
class TPropertyFormCreator : public TComponent, public TFormCreator {
    QMX_DECLARE_CLASS(TPropertyFormCreator)
public:
    TPropertyFormCreator(TComponent* owner, TWinControl* parent);
    ~TPropertyFormCreator() override;

    struct TFormItem {
        std::string Property;
        TControl* Control = nullptr;
        std::function<void()> OnChange;
        // Scroll bars only: the range the filter may change later.
        std::unique_ptr<ScrollRange> Range;
    };

    // The object the controls edit, the next free top, and what runs after
    // each written value.
    TObject* Edited = nullptr;
    int Top = 8;
    std::function<void()> OnChanged;
    bool Building() const { return building_; }
    const std::vector<std::unique_ptr<TFormItem>>& Items() const { return items_; }
    // Frees every control and item; the next filter starts at top 8.
    void Clear();
    // Builds the controls of a filter (the change callback of the filter is
    // the creator's OnChanged); true when it asked for any.
    bool BuildFor(TPlotFilter& filter);

    void AddCheckBox(std::string_view prop, std::string_view caption, std::function<void()> onClick = {}) override;
    void AddColor(std::string_view prop, std::string_view caption) override;
    void AddCombo(std::string_view prop) override;
    void AddInteger(std::string_view prop, std::string_view caption, int min, int max) override;
    ScrollRange* AddScroll(std::string_view prop, int min, int max) override;

    IDialogService* Dialogs = nullptr;

private:
    TFormItem& NewItem(std::string_view prop, TControl* control);
    void Write(TFormItem& item, int64_t ordinal);
    void WriteText(TFormItem& item, const std::string& text);
    void Written(TFormItem& item);
    void ApplyRanges();
    TWinControl* parent_;
    bool building_ = false;
    std::vector<std::unique_ptr<TFormItem>> items_;
    int serial_ = 0;
};

// An enumeration identifier made readable: the lower-case prefix dropped and
// a blank before every later upper-case character except the last one
// ("gmEye2" -> "Eye2", "pbmCustomFit" -> "Custom Fit").
std::string ReadableEnumName(std::string_view ident);

// ---- TFiltersEditor -------------------------------------------------------------------
class TFiltersEditor : public TEditorForm {
    QMX_DECLARE_CLASS(TFiltersEditor)
public:
    // classes: the filter kinds offered (nullptr: the standard catalogue).
    TFiltersEditor(TComponent* owner, const TFilterClassList* classes = nullptr,
                   const TClassBitmapLibrary* bitmaps = nullptr);
    ~TFiltersEditor() override;

    TButton* BAdd = nullptr;
    TButton* BDelete = nullptr;
    TSpeedButton* BUp = nullptr;
    TSpeedButton* BDown = nullptr;
    TPopupMenu* PopupFilters = nullptr;
    TCheckListBox* FilterList = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabOptions = nullptr;
    TTabSheet* TabRegion = nullptr;
    TEdit* ELeft = nullptr;
    TUpDown* UDLeft = nullptr;
    TEdit* ETop = nullptr;
    TUpDown* UDTop = nullptr;
    TEdit* EWidth = nullptr;
    TUpDown* UDWidth = nullptr;
    TEdit* EHeight = nullptr;
    TUpDown* UDHeight = nullptr;
    TPageControl* PageControl2 = nullptr;
    TTabSheet* TabPreview = nullptr;
    TDraw3D* Preview = nullptr;
    TPopupMenu* PopupPreview = nullptr;
    TMenuItem* MenuScaled = nullptr;
    TCheckBox* CBPreview = nullptr;
    TCheckBox* CBScaled = nullptr;
    TButton* BOK = nullptr;
    TTimer* StartTimer = nullptr;

    // The list edited in place (not owned) and the picture it acts on.
    void SetFilters(TFilterItems* filters, const TGraphic* picture);
    TFilterItems* Filters() const { return filters_; }
    TPropertyFormCreator& Creator() const { return *creator_; }
    IDialogService* Dialogs = nullptr;
    // After each preview refresh.
    TNotifyEvent OnChange;
    // The bitmap the preview shows (the picture after the enabled filters).
    const TBitmap* Working() const { return working_.get(); }
    int PreviewRefreshes() const { return refreshes_; }

    void FormShow();
    // The "+" menu item of a kind.
    void AddFilter(const TClassInfo& kind);
    void DeleteSelected();
    void MoveSelected(int delta);
    void SelectFilter();
    void RefreshPreview();

private:
    TPlotFilter* Selected() const;
    void UpdateButtons();
    void FillKindsMenu();
    void RegionChange(TEdit& edit, TUpDown& ud, int TFilterRegion::*field);
    void SetScaled(bool scaled);
    const TFilterClassList* classes_;
    const TClassBitmapLibrary* bitmaps_;
    TFilterItems* filters_ = nullptr;
    const TGraphic* picture_ = nullptr;
    std::unique_ptr<TFilterItems> backup_;
    std::unique_ptr<TBitmap> working_;
    std::unique_ptr<TPropertyFormCreator> creator_;
    bool updating_ = false;
    int refreshes_ = 0;
};

// Modal; true when closed with "OK". The list is changed in place either way.
bool EditFilters(TComponent* owner, const TGraphic* picture, TFilterItems& filters, IDialogService* dialogs = nullptr,
                 const TFilterClassList* classes = nullptr);
// The filters of a background image on its own picture; the image is
// repainted after "OK".
bool EditBackImageFilters(TComponent* owner, TBackImage& image, IDialogService* dialogs = nullptr);

}  // namespace qmx
