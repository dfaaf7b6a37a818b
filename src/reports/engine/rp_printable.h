// Printable controls: the base of everything placed on a report band or on
// the report itself (texts, shapes, images, charts). A printable is a custom
// control on the design surface and, while a report runs, something that
// draws itself onto the page printer's canvas when its band prints. Its
// position and size are held twice: as the control's pixel bounds and, for
// printing, as Size in report units (0.1 mm inside a run).
//
// Also here: the design-time editor classes the controls name, and the
// copying of report variables into query parameters.
//
// Window thread (or the report's generation thread, which owns the report
// while it runs). Controls are owned by their form or report like any
// component; Size and Frame are owned by the control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/controls.h"
#include "platform/graphics/graphics.h"
#include "reports/engine/rp_units.h"

namespace qmx {

class TCustomBandRep;
class TRpCustomBand;
class TRpEvEnvironment;
class TRpPrintable;
class TRpPrinter;
class TQuery;

// Left, top, width and height of a printable in 0.1 mm, shown in the
// holder's unit (Pixels: at the screen resolution and the zoom of the
// panel the control is on). Stored as "Values": Height, Left, Top, Width.
// Writing a value pushes all four, as screen pixels, into the control's
// bounds.
class TRpPrintableSize : public TRpUnitBase {
    QMX_DECLARE_CLASS(TRpPrintableSize)
public:
    static constexpr int HeightIndex = 0;
    static constexpr int LeftIndex = 1;
    static constexpr int TopIndex = 2;
    static constexpr int WidthIndex = 3;

    explicit TRpPrintableSize(TRpPrintable* control);

    double GetHeight() const { return GetValue(HeightIndex); }
    void SetHeight(double v) { SetValue(HeightIndex, v); }
    double GetLeft() const { return GetValue(LeftIndex); }
    void SetLeft(double v) { SetValue(LeftIndex, v); }
    double GetTop() const { return GetValue(TopIndex); }
    void SetTop(double v) { SetValue(TopIndex, v); }
    double GetWidth() const { return GetValue(WidthIndex); }
    void SetWidth(double v) { SetValue(WidthIndex, v); }

    void SetValue(int index, double value) override;
    // Pushes the four values, in screen pixels rounded, into the control's
    // bounds (Updating set meanwhile).
    void Apply() override;
    TRpPrintable* Control() const { return control_; }
    TPersistent* GetOwner() const override;

private:
    TRpPrintable* control_;
};

// ---- design-time editors ------------------------------------------------------
// What an editor of a control answers. Nothing in this system creates one:
// the classes exist so GetEditorClass can name them; their dialogs (Edit)
// come with the designer.
class TRpPrintableEditor : public TObject {
    QMX_DECLARE_CLASS(TRpPrintableEditor)
public:
    // control is the edited printable (nullptr or another component: none).
    explicit TRpPrintableEditor(TComponent* control);
    TRpPrintable* Control() const { return control_; }

    // The label and expression editors answer the control's colour and font.
    virtual TColor EditedColor() const { return 0; }
    virtual TFont* EditedFont() const { return nullptr; }
    virtual const TClassInfo& EditedClass() const;
    virtual std::string Caption() const { return {}; }
    virtual std::string Hint() const { return {}; }
    virtual std::string Description() const { return {}; }
    virtual bool Modified() const { return false; }
    virtual void Edit() {}

private:
    TRpPrintable* control_;
};

class TRpLabelEditor : public TRpPrintableEditor {
    QMX_DECLARE_CLASS(TRpLabelEditor)
public:
    using TRpPrintableEditor::TRpPrintableEditor;
    TColor EditedColor() const override;
    TFont* EditedFont() const override;
};

class TRpExprEditor : public TRpLabelEditor {
    QMX_DECLARE_CLASS(TRpExprEditor)
public:
    using TRpLabelEditor::TRpLabelEditor;
};

// ---- the control ---------------------------------------------------------------
class TRpPrintable : public TCustomControl, public IRpZoomed {
    QMX_DECLARE_CLASS(TRpPrintable)
public:
    explicit TRpPrintable(TComponent* owner);
    ~TRpPrintable() override;

    // Position and size in report units (native 0.1 mm while a report runs).
    TRpPrintableSize& Size() const { return *size_; }
    void SetSize(const TRpPrintableSize& size);
    // The sides that get a line, drawn after the content.
    TRpFrame& Frame() const { return *frame_; }
    void SetFrame(const TRpFrame& frame);

    TAlignment GetAlignment() const { return alignment_; }
    bool GetAlignToBand() const { return alignToBand_; }
    void SetAlignToBand(bool v);
    int XLColumn = 0;

    // The report this control belongs to (nullptr: not printed).
    TCustomBandRep* ParentReport() const { return parentReport_; }
    void SetParentReport(TCustomBandRep* report);
    // The report's page printer, taken at Prepare.
    TRpPrinter* ParentPrinter() const { return parentPrinter_; }
    // Between Prepare and Unprepare; screen painting is suppressed.
    bool Printing() const { return printing_; }
    // All content printed; a stretching text clears it while lines remain.
    bool PrintFinished() const { return printFinished_; }
    // Whether the last Print placed any of the content (a continuing text:
    // at least one line).
    virtual bool PlacedContent() const { return true; }
    // Set by a band whose continuation on a fresh page placed nothing of any
    // unfinished control: the next Print places the next piece even where
    // it does not fit, clipped to the control, so that the band does not
    // begin new pages forever. Print clears it.
    bool ForceContent = false;

    // ---- operations, in the order a run uses them ----
    // Enabled, or not visible.
    virtual bool IsEnabled() const;
    virtual const TClassInfo& GetEditorClass() const;
    // Keeps the control at its band's edge by Alignment (AlignToBand).
    virtual void AlignToParentBand();
    // Called by the report before generation: printing, page printer known.
    virtual void Prepare();
    // Prints onto the page printer's canvas; offsets (0.1 mm) of the band's
    // origin on the page. The base prints only the frame.
    virtual void Print(int offsetX, int offsetY);
    // operation 2 re-aligns to the band; 0 (a record printed) is for
    // expression controls.
    virtual void RpNotify(TComponent* sender, int operation);
    virtual void SetAlignment(TAlignment value);
    // Called after generation.
    virtual void Unprepare();
    // A memo answers its formatted height (for a band's pre-calculation).
    virtual void GetExpandedHeight(int& height);

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(TWinControl* parent) override;
    void Paint() override;
    // The zoom of the panel the control is on: the bounds follow.
    void SetZoom(int zoom) override;

    // The band the control sits on (nullptr when its parent is not a band).
    TRpCustomBand* ParentBand() const;
    // The report is in its final pass (drawing to the page canvas).
    bool RenderingToCanvas() const;

protected:
    void Loaded() override;
    void DefineProperties(TFiler& filer) override;
    void SetPrintFinished(bool v) { printFinished_ = v; }
    void SetParentPrinter(TRpPrinter* printer) { parentPrinter_ = printer; }
    void SetPrinting(bool v) { printing_ = v; }
    // The corner ticks of the design surface.
    void PaintCornerTicks(TCanvas& canvas);
    // Screen painting shared by the controls: white fill (with fill), corner
    // ticks, frame; nothing while printing.
    void PaintBase(bool fill);
    // The control's box in p's device pixels when its band stands at
    // offsetX, offsetY (0.1 mm).
    TRect PrintedBox(const TRpPrinter& p, int offsetX, int offsetY) const;

private:
    friend class TRpPrintableSize;
    void AdoptUnitsOf(TWinControl* parent);

    std::unique_ptr<TRpPrintableSize> size_;
    std::unique_ptr<TRpFrame> frame_;
    TAlignment alignment_ = taLeftJustify;
    bool alignToBand_ = false;
    TCustomBandRep* parentReport_ = nullptr;
    TRpPrinter* parentPrinter_ = nullptr;
    bool printing_ = false;
    bool printFinished_ = true;
    int savedLeft_ = 0, savedTop_ = 0, savedWidth_ = 0, savedHeight_ = 0;
    bool aligning_ = false;
};

// Fills r with a solid brush of color (the brush stays so).
void RpFillSolid(TCanvas& canvas, TColor color, const TRect& r);

// Closes query, sets each parameter named like a variable of environment
// from that variable's value (by the parameter's field type) and reopens it.
void SetQueryParamsFromVariables(TQuery& query, TRpEvEnvironment& environment);

}  // namespace qmx
