// The chart panel with a background (colour or gradient, back image, shadow
// and emboss) and the settings of mouse zoom and scroll; the back image
// placed by mode, also used by text boxes and walls.
#pragma once

#include <memory>
#include <vector>

#include "charts/canvas/effects/plot_picture.h"
#include "charts/canvas/panel/plot_panel.h"

namespace qmx {

enum TPlotZoomDirection : uint8_t { tzdHorizontal, tzdVertical, tzdBoth };
QMX_ENUM_NAMES(TPlotZoomDirection, "tzdHorizontal", "tzdVertical", "tzdBoth")
enum TPanningMode : uint8_t { pmNone, pmHorizontal, pmVertical, pmBoth };
QMX_ENUM_NAMES(TPanningMode, "pmNone", "pmHorizontal", "pmVertical", "pmBoth")
enum TPlotBackImageMode : uint8_t { pbmStretch, pbmTile, pbmCenter, pbmCustom };
QMX_ENUM_NAMES(TPlotBackImageMode, "pbmStretch", "pbmTile", "pbmCenter", "pbmCustom")

// Outline of the rubber band; white unless set.
class TPlotZoomPen : public TChartPen {
    QMX_DECLARE_CLASS(TPlotZoomPen)
public:
    explicit TPlotZoomPen(TChangeHandler onChange = {});
    TColor DefaultColor = 0xFFFFFF;
};

// Fill of the rubber band; white and clear unless set.
class TPlotZoomBrush : public TChartBrush {
    QMX_DECLARE_CLASS(TPlotZoomBrush)
public:
    explicit TPlotZoomBrush(TChangeHandler onChange = {});
};

// Axis ranges the chart stores per zoom step.
struct TZoomSnapshot {
    double Minimum = 0, Maximum = 0;
};
class TListOfZoomSnapshots {
public:
    void Add(std::vector<TZoomSnapshot> s) { items_.push_back(std::move(s)); }
    const std::vector<TZoomSnapshot>& GetSnapshot(int i) const { return items_.at(static_cast<size_t>(i)); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::vector<TZoomSnapshot>> items_;
};

class TPlotZoom : public TZoomPanning {
    QMX_DECLARE_CLASS(TPlotZoom)
public:
    TPlotZoom();
    ~TPlotZoom() override;
    // Copies Allow, Animated, AnimatedSteps, Brush, Direction, KeyShift,
    // MouseButton and Pen; MinimumPixels, UpLeftZooms and History stay.
    void Assign(const TPersistent& source) override;

    bool Allow = true;
    bool Animated = false;
    int AnimatedSteps = 8;
    TPlotZoomDirection Direction = tzdBoth;
    TShiftState KeyShift;
    int MinimumPixels = 16;
    TMouseButton MouseButton = mbLeft;
    bool UpLeftZooms = false;

    // Created on first use; nullptr frees.
    TPlotZoomBrush* GetBrush() const;
    void SetBrush(const TPlotZoomBrush* v);
    bool HasBrush() const { return brush_ != nullptr; }
    TPlotZoomPen* GetPen() const;
    void SetPen(const TPlotZoomPen* v);
    bool HasPen() const { return pen_ != nullptr; }
    bool GetHistory() const { return history_; }
    // Off clears the snapshots and the count.
    void SetHistory(bool v);
    TListOfZoomSnapshots& Snapshots();
    bool HasSnapshots() const { return snapshots_ != nullptr; }
    int HistoryCount = 0;

private:
    mutable std::unique_ptr<TPlotZoomBrush> brush_;
    mutable std::unique_ptr<TPlotZoomPen> pen_;
    bool history_ = false;
    std::unique_ptr<TListOfZoomSnapshots> snapshots_;
};

// A picture with a placement mode.
class TBackImage : public TPlotPicture {
    QMX_DECLARE_CLASS(TBackImage)
public:
    TBackImage() = default;
    void Assign(const TPersistent& source) override;
    bool GetInside() const { return inside_; }
    void SetInside(bool v);
    int GetLeft() const { return left_; }
    void SetLeft(int v);
    TPlotBackImageMode GetMode() const { return mode_; }
    void SetMode(TPlotBackImageMode v);
    int GetTop() const { return top_; }
    void SetTop(int v);
    bool HasGraphic() const { return GetGraphic() && !GetGraphic()->Empty(); }

private:
    bool inside_ = false;
    int left_ = 0;
    TPlotBackImageMode mode_ = pbmStretch;
    int top_ = 0;
};

class TCustomPlotPanelExtended : public TCustomPlotPanel {
    QMX_DECLARE_CLASS(TCustomPlotPanelExtended)
public:
    explicit TCustomPlotPanelExtended(TComponent* owner, const TChartCanvasLibrary* library = nullptr);
    ~TCustomPlotPanelExtended() override;
    void Assign(const TPersistent& source) override;

    TPanningMode AllowPanning = pmBoth;
    TMouseButton ScrollMouseButton = mbRight;
    bool ZoomApplied = false;
    TNotifyEvent OnAfterDraw;
    TNotifyEvent OnScroll;
    TNotifyEvent OnUndoZoom;
    TNotifyEvent OnZoom;

    TPlotZoom& Zoom() const { return *zoom_; }
    void SetZoom(const TPlotZoom* v);
    // Created on first use; nullptr frees.
    TPlotGradient* GetGradient() const;
    void SetGradient(const TPlotGradient* v);
    bool HasGradient() const { return gradient_ != nullptr; }
    TBackImage* GetBackImage() const;
    void SetBackImage(const TBackImage* v);
    bool HasBackImageObject() const { return backImage_ != nullptr; }
    bool GetBackImageInside() const;
    void SetBackImageInside(bool v);
    TPlotBackImageMode GetBackImageMode() const;
    void SetBackImageMode(TPlotBackImageMode v);
    bool GetBackImageTransp() const;
    void SetBackImageTransp(bool v);

    // A back image exists and holds a graphic.
    bool HasBackImage() const;
    void DrawBackImageIn(const TRect& r, int z);
    virtual void FillPanelBackground(const TRect& r);
    virtual void DrawPanel(TRect r);
    virtual void CancelZoom();
    void DrawZoomRectangle();
    // The fill of DrawPanel: nothing while printing without
    // PanelFillWhilePrinting, nor for clNone.
    void FillRectangle(const TRect& r, TColor color, int corner);

    void DefineProperties(TFiler& filer) override;

private:
    void ReadPrintMargins(TReader& reader);
    void WritePrintMargins(TWriter& writer) const;
    std::unique_ptr<TPlotZoom> zoom_;
    mutable std::unique_ptr<TPlotGradient> gradient_;
    mutable std::unique_ptr<TBackImage> backImage_;
};

// Places picture b in r by its mode, at depth z (0: flat).
void DrawBackImageInRect(TBackImage& b, TCustomPlotPanel& panel, TRect r, int z);

}  // namespace qmx
