// The straightness table page's window (page 9): the six-column table of
// the shown line's reduced points, its Back, Preview and Print buttons,
// over the straightness page's logic and run. Window thread only.
#pragma once

#include <memory>

#include "core/measurement_mode.h"

namespace qmx {

class IPageHost;
class TWinControl;
class TStringGrid;
class TButton;
class TPanel;
class TMessageBoxes;
class TStraightnessPageWindow;

class TStraightnessTableWindow final : public IMeasurementMode {
public:
    TStraightnessTableWindow(IPageHost& host, TWinControl& page, TStraightnessPageWindow& straightness);
    ~TStraightnessTableWindow() override;
    TStraightnessTableWindow(const TStraightnessTableWindow&) = delete;
    TStraightnessTableWindow& operator=(const TStraightnessTableWindow&) = delete;

    // ---- IMeasurementMode ----
    int Page() const override;
    // ShowStraightnessTablePage: the deviation step for the current line,
    // then the table.
    void Enter(bool startHead) override;
    void ReportOutput(TReportOutput output) override;
    // The straightness page's run: the table and the 3D view show it, and
    // its page asks for it.
    bool HasData() const override;
    bool QuerySave() override;
    void Layout() override;

    TStringGrid* ProstoliniowoscTabelaStringGrid = nullptr;
    TPanel* ProstoliniowoscTabelaPanel = nullptr;
    TButton* ProstoliniowoscTabelaWrocButton = nullptr;
    TButton* ProstoliniowoscTabelaPodgladButton = nullptr;
    TButton* ProstoliniowoscTabelaDrukujButton = nullptr;

private:
    IPageHost& host_;
    TWinControl& page_;
    TStraightnessPageWindow& straightness_;
    std::unique_ptr<TMessageBoxes> boxes_;
};

}  // namespace qmx
