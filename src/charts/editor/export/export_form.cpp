#include "charts/editor/export/export_dialog.h"

#include "charts/canvas/panel/listeners_export.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/export/picture_formats.h"
#include "charts/engine/axis_panel.h"
#include "charts/engine/series_lists.h"
#include "platform/rtl/streams.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotExportForm, TPlotExportFormBase)
QMX_END_CLASS()
// clang-format on

TPlotExportForm::TPlotExportForm(TComponent* owner) : TPlotExportFormBase(owner) {}

TCustomAxisPanel* TPlotExportForm::Chart() const { return dynamic_cast<TCustomAxisPanel*>(Panel()); }

bool TPlotExportForm::CanExportData() const {
    const TCustomAxisPanel* chart = Chart();
    return chart && chart->NumberOfSeries() > 0;
}

void TPlotExportForm::PrepareTabs() {
    TCustomAxisPanel* chart = Chart();
    if (!chart) return TPlotExportFormBase::PrepareTabs();
    TabData->SetTabVisible(true);
    CBNativeData->SetVisible(true);
    CBSeries->Items().Clear();
    FillSeriesStrings(CBSeries->Items(), chart->SeriesListObject());
    CBSeries->Items().InsertObject(0, "(all)", nullptr);
    CBSeries->SetItemIndex(0);
}

std::unique_ptr<TPlotExportData> TPlotExportForm::CreateDataExporter() { return nullptr; }

std::unique_ptr<TMemoryStream> TPlotExportForm::NativeStream() { return TPlotExportFormBase::NativeStream(); }

void TPlotExportForm::SaveNativeFile(const std::string& fileName, bool includeData) {
    TPlotExportFormBase::SaveNativeFile(fileName, includeData);
}

void RegisterExportPages(TClassRegistry& registry) { registry.Register<TPlotExportForm>(); }

void InstallExportServices(TChartEditorContext& context, TTempFolder& tempFolder) {
    RegisterPictureExportFormats(context);
    context.TempFolder = &tempFolder;
    context.Desktop = std::make_shared<const TExportDesktop>(SystemExportDesktop(tempFolder));
}

}  // namespace qmx
