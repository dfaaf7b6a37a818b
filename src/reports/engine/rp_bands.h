// Bands: the horizontal strips of a report that hold printable controls and
// print as a unit — once per page (page header and footer), once per run
// (title, summary), once per record (detail), at group breaks, or together
// with their parent (child bands). A band prints itself at the report's
// current position: its events, forced breaks, the space check, stretching
// controls that carry on into the next page or column, its background and
// frame. The controller band and the sub-detail band run nested data loops
// (rp_controller.h); a group band opens and closes on a change of its
// expression. TBandRepBands are the report's switches for its standard
// bands.
//
// Bands are panels parented to a report and owned by the report's owner (the
// form). Geometry during a run is in tenths of a millimetre. Window thread
// (or the report thread of a preview in a thread); nothing is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/components/component.h"
#include "platform/graphics/graphics.h"
#include "reports/engine/rp_evaluator.h"
#include "reports/engine/rp_panel.h"
#include "reports/engine/rp_units.h"

namespace qmx {

class TCustomBandRep;
class TDataSet;
class TReader;
class TWriter;
class TRpController;
class TRpCustomBand;
class TRpCustomController;
class TRpPrintable;

enum TRpBandType : uint8_t {
    rbTitle,
    rbPageHeader,
    rbDetail,
    rbPageFooter,
    rbSummary,
    rbGroupHeader,
    rbGroupFooter,
    rbSubDetail,
    rbColumnHeader,
    rbOverlay,
    rbWild,
    rbChild
};
QMX_ENUM_NAMES(TRpBandType, "rbTitle", "rbPageHeader", "rbDetail", "rbPageFooter", "rbSummary", "rbGroupHeader",
               "rbGroupFooter", "rbSubDetail", "rbColumnHeader", "rbOverlay", "rbWild", "rbChild")

// "Title", "Page Header", ... (shown on the design surface).
std::string BandTypeName(TRpBandType type);
// "TitleBand", "PageHeaderBand", ... (the base of new band names).
std::string BandTypeShortName(TRpBandType type);

enum TCBPrintOrder : uint8_t { cboBeforeParent, cboAfterParent, cboBeforeAndAfter };
QMX_ENUM_NAMES(TCBPrintOrder, "cboBeforeParent", "cboAfterParent", "cboBeforeAndAfter")

// (Sender band, var PrintBand): PrintBand false vetoes the print.
using TRpBandBeforePrintEvent = TEvent<void(TObject& sender, bool& printBand)>;
// (Sender band, BandPrinted).
using TRpBandAfterPrintEvent = TEvent<void(TObject& sender, bool bandPrinted)>;

// Height (index 0) and width (index 1) of a band, kept in 0.1 mm and shown
// in the holder's unit; stored as "Values" (Height, Width). Writing a value
// pushes both into the band's pixel bounds.
class TRpBandSize : public TRpUnitBase {
    QMX_DECLARE_CLASS(TRpBandSize)
public:
    explicit TRpBandSize(TRpCustomBand* band);

    static constexpr int HeightIndex = 0;
    static constexpr int WidthIndex = 1;
    // Writing pushes both values into the band's pixel bounds.
    void SetValue(int index, double value) override;
    double GetHeight() const { return GetValue(HeightIndex); }
    void SetHeight(double v) { SetValue(HeightIndex, v); }
    double GetWidth() const { return GetValue(WidthIndex); }
    void SetWidth(double v) { SetValue(WidthIndex, v); }

    // The stored values (0.1 mm) whatever the unit. SetNative* changes a
    // value without touching the panel (a band printing at a computed
    // height).
    double NativeHeight() const { return GetNative(HeightIndex); }
    double NativeWidth() const { return GetNative(WidthIndex); }
    void SetNativeHeight(double v) { SetNative(HeightIndex, v); }
    void SetNativeWidth(double v) { SetNative(WidthIndex, v); }

    TRpCustomBand* Band() const { return band_; }
    void Apply() override;
    void ReadValues(TReader& reader) override;
    // "Values" came from a form file.
    bool ValuesRead() const { return valuesRead_; }

private:
    TRpCustomBand* band_;
    bool valuesRead_ = false;
};

// The base of every band.
class TRpCustomBand : public TRpBasePanel {
    QMX_DECLARE_CLASS(TRpCustomBand)
public:
    explicit TRpCustomBand(TComponent* owner);
    ~TRpCustomBand() override;

    // ---- published ----
    TRpBandType GetBandType() const { return bandType_; }
    // On a band of a report the band list and the layout are rebuilt.
    void SetBandType(TRpBandType type);
    TRpBandSize& Size() const { return *size_; }
    TRpBandSize* GetSize() const { return size_.get(); }
    void SetSize(TRpBandSize* size);
    bool TransparentBand = false;
    bool AlignToBottom = false;
    bool ForceNewColumn = false;
    bool ForceNewPage = false;
    bool PreCaluculateBandHeight = false;
    bool KeepOnOnePage = false;
    // The first child band of the report's band list whose ParentBand is
    // this band; nullptr when none.
    TRpCustomBand* ChildBand() const;
    bool GetHasChild() const { return ChildBand() != nullptr; }
    // On: a new child band after this one; off: the child is freed and its
    // own child (if any) follows this band instead.
    void SetHasChild(bool value);
    TRpCustomBand* GetLinkBand() const { return linkBand_; }
    // Refused when the chain of links comes back to this band ("Circular
    // linking not allowed" at design time, silently at run time).
    void SetLinkBand(TRpCustomBand* band);
    TRpBandBeforePrintEvent BeforePrint;
    TRpBandAfterPrintEvent AfterPrint;

    // ---- the report ----
    TCustomBandRep* ParentReport() const { return parentReport_; }
    virtual void SetParentReport(TCustomBandRep* report);
    virtual std::string GetBandTypeName() const { return BandTypeName(bandType_); }
    virtual std::string GetBandTypeShortName() const { return BandTypeShortName(bandType_); }
    // The loop whose detail band this is (set by that loop as it starts).
    TRpController* Controller = nullptr;

    // ---- printing (through the report's PrintBand only) ----
    void Print();
    // How far the printable controls stretched the band in this print (0.1 mm).
    double ExtraHeight = 0;
    // Pixel rectangle of the band on the current page.
    TRect PrintRect{};
    // True when nearest(height + ExtraHeight + amount) fits the space left.
    bool CanExpand(double amount) const;
    // A control asks to grow the band by amount (0.1 mm). When the band can
    // grow: the first request of a control in this print (Expanded false)
    // smaller than the growth so far takes that growth (NewHeight :=
    // ExtraHeight, true); otherwise the growth increases by amount
    // (NewHeight := the new growth, false); Expanded := true either way.
    // When it cannot grow: false and nothing changes.
    bool ExpandBand(double amount, double& newHeight, bool& expanded);
    // Height (0.1 mm) the space check needs: the band's, plus with links
    // the linked band's (itself with links) and the linked band's pixel
    // height, as earlier versions add it.
    double HeightWithLinks(bool includeLinks) const;
    // Height with every memo at its formatted height (0.1 mm).
    double ExpandedHeight();
    // The unit printables placed on the band show their size in.
    TRpUnit GetBandUnits() const;

    void SetZoom(int zoom) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;
    void SetParent(TWinControl* parent) override;
    // ---- layout ----
    // Title, page header and footer, summary and overlay bands (and the
    // children of such bands) span the width between the margins.
    bool LayoutFullWidth() const override;
    void SetLayoutWidth(int pixels) override;

    // The band on the design surface: background, ruler lines, outline,
    // type name and the band's frame.
    void Paint() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Hook after the parent report was set (none of the bands here uses it).
    virtual void ParentReportChanged() {}
    // The report this band sits on, by its parent panel.
    TCustomBandRep* ReportOfParent() const;
    // Rebuilds the report's band list and layout (when on a report).
    void BandsChanged();

private:
    void PrintChildren(TCBPrintOrder when);
    // Forced page and column breaks, else the space check (step by step as
    // a band prints).
    void SpaceCheckAndBreaks();
    void PrintControls();
    void DrawFrameAndLines();
    void NotifyRecord();
    // The printables placed on the band, in child order.
    std::vector<TRpPrintable*> Printables() const;

    TRpBandType bandType_ = rbTitle;
    std::unique_ptr<TRpBandSize> size_;
    TRpCustomBand* linkBand_ = nullptr;
    TCustomBandRep* parentReport_ = nullptr;
    // Pixel height read from a form file (applied after loading when the
    // stored size left the default).
    int loadedHeight_ = 0;
};

// A plain band of a given type.
class TRpBand : public TRpCustomBand {
    QMX_DECLARE_CLASS(TRpBand)
public:
    explicit TRpBand(TComponent* owner);
};

// A band printed only with its parent band: before it, after it or both.
class TRpChildBand : public TRpCustomBand {
    QMX_DECLARE_CLASS(TRpChildBand)
public:
    explicit TRpChildBand(TComponent* owner);
    ~TRpChildBand() override;

    TRpCustomBand* GetParentBand() const { return parentBand_; }
    // Refused when following ParentBand from band comes back to this band
    // ("Circular linking not allowed" at design time, silently at run time).
    void SetParentBand(TRpCustomBand* band);
    TCBPrintOrder PrintOrder = cboAfterParent;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TRpCustomBand* parentBand_ = nullptr;
};

// The header of a group of records: printed when Expression changes between
// records of its Master's loop; FooterBand closes it.
class TRpGroup : public TRpCustomBand {
    QMX_DECLARE_CLASS(TRpGroup)
public:
    explicit TRpGroup(TComponent* owner);
    ~TRpGroup() override;

    std::string Expression;
    TRpCustomBand* GetFooterBand() const { return footerBand_; }
    // The band becomes a group footer.
    void SetFooterBand(TRpCustomBand* band);
    TComponent* GetMaster() const { return master_; }
    // Only a report or a controller band; the band list is rebuilt.
    void SetMaster(TComponent* master);
    bool ReprintOnNewPage = false;

    void SetParent(TWinControl* parent) override;

    // ---- run state (the loop's) ----
    std::unique_ptr<TRpEvaluator> Evaluator;
    bool Changed = false;
    bool Evaluated = false;
    TRpEvResult LastValue;
    bool Open = false;
    int HeaderPage = 1;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TRpCustomBand* footerBand_ = nullptr;
    TComponent* master_ = nullptr;
};

// A band that runs a data loop of its own (a TRpController whose detail
// band is this band) inside the loop of its Master.
class TRpControllerBand : public TRpCustomBand {
    QMX_DECLARE_CLASS(TRpControllerBand)
public:
    explicit TRpControllerBand(TComponent* owner);
    ~TRpControllerBand() override;

    TRpController& GetController() const { return *controller_; }
    TComponent* GetMaster() const { return master_; }
    // Ignored for the band itself; refused when the chain of masters comes
    // back to this band.
    virtual void SetMaster(TComponent* master);
    bool VariableRegistered() const { return variableRegistered_; }

    void SetParentReport(TCustomBandRep* report) override;
    void SetParent(TWinControl* parent) override;
    // The band list: the bands this loop adds, in print order.
    virtual void AddBands(std::vector<TRpCustomBand*>& list);

protected:
    virtual std::unique_ptr<TRpController> CreateController();
    // A report variable named like the band holding GetVariableText (none
    // while that is empty, as it always is here).
    virtual void RegisterVariable();
    virtual void UnregisterVariable();
    virtual std::string GetVariableText() const { return {}; }
    void Notification(TComponent* component, TOperation operation) override;

    std::unique_ptr<TRpController> controller_;

private:
    TComponent* master_ = nullptr;
    bool variableRegistered_ = false;
};

class TRpSubDetail;

// A sub-detail's switches for its header and footer bands.
class TRpSubDetailGroupBands : public TPersistent {
    QMX_DECLARE_CLASS(TRpSubDetailGroupBands)
public:
    explicit TRpSubDetailGroupBands(TRpSubDetail* owner) : owner_(owner) {}
    bool GetHasHeader() const;
    void SetHasHeader(bool value);
    bool GetHasFooter() const;
    void SetHasFooter(bool value);
    TPersistent* GetOwner() const override;

private:
    TRpSubDetail* owner_;
};

// A nested detail loop over its own dataset or OnNeedData, with a header
// and a footer band.
class TRpSubDetail : public TRpControllerBand {
    QMX_DECLARE_CLASS(TRpSubDetail)
public:
    explicit TRpSubDetail(TComponent* owner);
    ~TRpSubDetail() override;

    // ---- forwarded to the controller ----
    TDataSet* GetDataSet() const;
    void SetDataSet(TDataSet* ds);
    bool GetPrintBefore() const;
    // Rebuilds the band list and layout.
    void SetPrintBefore(bool value);
    bool GetPrintIfEmpty() const;
    void SetPrintIfEmpty(bool value);
    TRpCustomBand* GetHeaderBand() const;
    // The band becomes a group header.
    void SetHeaderBand(TRpCustomBand* band);
    TRpCustomBand* GetFooterBand() const;
    // The band becomes a group footer.
    void SetFooterBand(TRpCustomBand* band);
    TRpSubDetailGroupBands& Bands() const { return *bands_; }
    TRpSubDetailGroupBands* GetBands() const { return bands_.get(); }
    void SetBands(TRpSubDetailGroupBands* value);
    // The OnNeedData of the controller (Sender = this band).
    TEvent<void(TObject& sender, bool& moreData)>& OnNeedData();
    const TEvent<void(TObject& sender, bool& moreData)>& OnNeedData() const;
    // Registers an expression control for this loop's record notifications.
    void AddNotifyClient(TRpPrintable* client);

private:
    std::unique_ptr<TRpSubDetailGroupBands> bands_;
};

// The report's switches for its standard bands: each reads whether the
// report has a band of that type and, switched, creates or frees one.
class TBandRepBands : public TPersistent {
    QMX_DECLARE_CLASS(TBandRepBands)
public:
    explicit TBandRepBands(TCustomBandRep* report) : report_(report) {}

    // Index 1..7 as stored (5 names no band).
    bool GetBand(int index) const;
    void SetBand(int index, bool value);
    bool GetHasTitle() const { return GetBand(1); }
    void SetHasTitle(bool v) { SetBand(1, v); }
    bool GetHasPageHeader() const { return GetBand(2); }
    void SetHasPageHeader(bool v) { SetBand(2, v); }
    bool GetHasColumnHeader() const { return GetBand(3); }
    void SetHasColumnHeader(bool v) { SetBand(3, v); }
    bool GetHasDetail() const { return GetBand(4); }
    void SetHasDetail(bool v) { SetBand(4, v); }
    bool GetHasPageFooter() const { return GetBand(6); }
    void SetHasPageFooter(bool v) { SetBand(6, v); }
    bool GetHasSummary() const { return GetBand(7); }
    void SetHasSummary(bool v) { SetBand(7, v); }
    TPersistent* GetOwner() const override;

private:
    TCustomBandRep* report_;
};

}  // namespace qmx
