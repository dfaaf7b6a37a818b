// Data loops of a report. A controller walks the records of its dataset, or
// asks its OnNeedData handler for them, and prints per record its detail
// band, the group headers and footers attached to it and the sub-loops of
// its controller bands; before the first record its header band, after the
// last its footer band. The report's own loop is the master; a controller
// band (a sub-detail) owns a loop run once per record of its master.
//
// A controller is created without an owner and freed by whoever made it:
// the report for the master loop, the controller band for its own. Window
// thread (or the report thread of a preview in a thread); nothing is locked.
#pragma once

#include <string>
#include <vector>

#include "platform/components/component.h"

namespace qmx {

class TCustomBandRep;
class TDataSet;
class TRpCustomBand;
class TRpGroup;
class TRpPrintable;

// (Sender = the loop's key component, var MoreData).
using TRpOnNeedDataEvent = TEvent<void(TObject& sender, bool& moreData)>;

class TRpCustomController : public TComponent {
    QMX_DECLARE_CLASS(TRpCustomController)
public:
    // creator: the report or the controller band making the loop.
    explicit TRpCustomController(TComponent* creator);
    ~TRpCustomController() override;

    TComponent* Creator() const { return creator_; }
    TComponent* GetMaster() const { return master_; }
    // Taken only when it is a report, a controller or a controller band.
    void SetMaster(TComponent* master);
    // What groups and sub-details name as Master to join this loop, and the
    // Sender of OnNeedData.
    TComponent* KeyComponent = nullptr;
    TCustomBandRep* ParentReport = nullptr;
    std::vector<TRpCustomController*> BeforeControllers;
    std::vector<TRpCustomController*> AfterControllers;
    std::vector<TRpGroup*> Groups;
    // Expression controls told of every printed record (not owned).
    std::vector<TRpPrintable*> NotifyList;
    bool PrintIfEmpty = true;
    bool GetPrintBefore() const { return printBefore_; }
    virtual void SetPrintBefore(bool value);

    // Re-collects the sub-loops and groups attached to KeyComponent.
    virtual void BuildLists();
    virtual void Execute();
    virtual void Prepare();
    virtual void Unprepare();
    virtual void ExecuteBeforeControllers();
    virtual void ExecuteAfterControllers();
    // What a loop without records prints under PrintIfEmpty.
    virtual void PrintEmpty();
    // The bands of this loop in print order (for the report's band list).
    virtual void AddBands(std::vector<TRpCustomBand*>& list);
    // Adds the active dataset to the report's collected datasets.
    virtual void RegisterDataSets();

    // Appends an expression control to NotifyList.
    void AddNotifyClient(TRpPrintable* client);
    // Tells every client of NotifyList that a record is printed.
    void NotifyClients();
    // Evaluates every group against its last value; true when one changed
    // (the groups after it change with it).
    bool CheckGroups();
    // After a new column or page: reprints the headers of the open groups
    // with ReprintOnNewPage whose header is not on this page yet.
    void ReprintGroupHeaders();
    // Prints the headers of the groups whose Changed is set (in list order).
    void PrintChangedGroupHeaders();
    // Prints the footers of the groups whose Changed is set, from the last
    // group to the first.
    void PrintChangedGroupFooters();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // Changed := true and the value stored for every group from index on.
    void ForceGroupsChanged(size_t from);
    void CheckGroup(TRpGroup& group);

private:
    TComponent* creator_;
    TComponent* master_ = nullptr;
    bool printBefore_ = false;
};

class TRpController : public TRpCustomController {
    QMX_DECLARE_CLASS(TRpController)
public:
    explicit TRpController(TComponent* creator);
    ~TRpController() override;

    TDataSet* GetDataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* ds);
    TRpCustomBand* GetDetailBand() const { return detailBand_; }
    void SetDetailBand(TRpCustomBand* band);
    TRpCustomBand* GetHeaderBand() const { return headerBand_; }
    void SetHeaderBand(TRpCustomBand* band);
    TRpCustomBand* GetFooterBand() const { return footerBand_; }
    void SetFooterBand(TRpCustomBand* band);
    TRpOnNeedDataEvent OnNeedData;
    // Records begun in the current run of the loop.
    int DetailNumber = 0;
    // The record count progress is measured against (1 when unknown).
    int RecordCount = 1;
    bool ParamsFromVariables = false;

    void Execute() override;
    void Prepare() override;
    void PrintEmpty() override;
    void AddBands(std::vector<TRpCustomBand*>& list) override;
    void RegisterDataSets() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The next record: the dataset's, or OnNeedData's answer.
    bool Advance();
    // The report's master loop (title/summary are its header and footer).
    bool IsMasterLoop() const;
    void PrintFooter();

    TDataSet* dataSet_ = nullptr;
    TRpCustomBand* detailBand_ = nullptr;
    TRpCustomBand* headerBand_ = nullptr;
    TRpCustomBand* footerBand_ = nullptr;
};

}  // namespace qmx
