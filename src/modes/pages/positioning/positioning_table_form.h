// The positioning table page's window (page 5 of the main notebook): the
// preview, print and back buttons over the tabs "X", "Y", "Z" with one
// six-column grid each. A thin window over TPositioningTablePage; its cells
// are drawn centred, the header row and first column on the header colour,
// and a column too narrow for its text widens for good. Window thread only.
#pragma once

#include <array>
#include <memory>

#include "modes/run/positioning/positioning_table.h"

namespace qmx {

class IPageHost;
class TButton;
class TControl;
class TPageControl;
class TStringGrid;
class TWinControl;

class TPositioningTableForm final : public IPositioningTablePageView {
public:
    // Builds the controls on the notebook page the host hands over (page 5).
    // context's PrintTable is filled here (the report forms through the host).
    TPositioningTableForm(IPageHost& host, TWinControl& page, TPositioningTableContext context);
    ~TPositioningTableForm() override;

    TPositioningTablePage& Page() { return *page_; }

    // ---- IPositioningTablePageView ----
    std::string Text(std::string_view key) const override;
    void ShowPage() override;
    void SetCaption(const std::string& caption) override;
    void ShowSideTabs(bool visible) override;
    void SetCells(int grid, const TPositioningTableSource& cells) override;
    void UpdateMenus() override;
    void UpdateStatusInfo() override;

    TButton* PreviewButton = nullptr;  // PozycjonowanieTabelaPodgladButton
    TButton* PrintButton = nullptr;
    TButton* BackButton = nullptr;
    TPageControl* PageControl = nullptr;  // PozycjonowanieTabelaRaportPageControl
    std::array<TStringGrid*, 3> Grids{};

private:
    void Build(TWinControl& page);
    bool Print(TReportOutput output, TControl* button);

    IPageHost& host_;
    std::unique_ptr<TPositioningTablePage> page_;
};

}  // namespace qmx
