/*
 * Ties the export form to a chart by casting the form's panel to an axis panel and branching on
 * the result. Without a chart, the tabs and the native output fall back to the base form, while
 * data export yields no exporter. With one, the series list is filled first, and the selected
 * entry and the option controls are read later, when an exporter is created. The free functions at
 * the end register the form class and set up an editor context for exporting.
 */
#include "charts/editor/export/export_dialog.h"

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/export/chart_file_p.h"
#include "charts/editor/export/picture_formats_p.h"
#include "charts/editor/export/series_data_export_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/rtl/streams.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotExportForm, TPlotExportFormBase)
QMX_END_CLASS()
// clang-format on

TPlotExportForm::TPlotExportForm(TComponent* owner) : TPlotExportFormBase(owner) {}

// Null both when no panel is set and when the panel is not an axis panel, so callers test the
// result before using it.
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
    // Cleared first so that preparing the tabs again does not list the series twice.
    CBSeries->Items().Clear();
    FillSeriesStrings(CBSeries->Items(), chart->SeriesListObject());
    // Inserted after the fill, so it pushes the series down by one: two series end up at 1 and 2.
    // Its null object is what CreateDataExporter later reads as "no single series".
    CBSeries->Items().InsertObject(0, "(all)", nullptr);
    CBSeries->SetItemIndex(0);
}

namespace {
// The match is exact and case-sensitive: "UTF-8" gives Utf8, while "utf-8", an empty text or an
// unlisted entry gives Default.
TExportEncoding EncodingOf(const std::string& entry) {
    if (entry == "Ascii") return TExportEncoding::Ascii;
    if (entry == "Big Endian Unicode") return TExportEncoding::Utf16BE;
    if (entry == "Unicode") return TExportEncoding::Utf16LE;
    if (entry == "UTF-7") return TExportEncoding::Utf7;
    if (entry == "UTF-8") return TExportEncoding::Utf8;
    return TExportEncoding::Default;
}
}  // namespace

std::unique_ptr<TPlotExportData> TPlotExportForm::CreateDataExporter() {
    TCustomAxisPanel* chart = Chart();
    if (!chart) return nullptr;
    // Null when "(all)" is selected, and it is handed to the exporter in that form.
    auto* series = dynamic_cast<TChartSeries*>(CBSeries->GetSelectedObject());
    std::unique_ptr<TSeriesData> e;
    switch (DataFormat()) {
        case TDataFormat::Text: {
            auto text = std::make_unique<TSeriesDataText>(chart, series);
            text->TextDelimiter = Delimiter();
            text->TextQuotes = EQuotes->GetText();
            text->OutputEncoding = EncodingOf(CBEncoding->GetSelectedText());
            e = std::move(text);
            break;
        }
        case TDataFormat::Xml: {
            auto xml = std::make_unique<TSeriesDataXML>(chart, series);
            // Two separate controls: this text comes from CBXMLEnc, while the output encoding
            // below comes from CBEncoding, so changing one does not change the other.
            xml->Encoding = CBXMLEnc->GetText();
            xml->OutputEncoding = EncodingOf(CBEncoding->GetSelectedText());
            e = std::move(xml);
            break;
        }
        case TDataFormat::Html: e = std::make_unique<TSeriesDataHTML>(chart, series); break;
        case TDataFormat::Excel: e = std::make_unique<TSeriesDataXLS>(chart, series); break;
    }
    e->IncludeLabels = CBLabels->GetChecked();
    e->IncludeIndex = CBIndex->GetChecked();
    e->IncludeHeader = CBHeader->GetChecked();
    e->IncludeColors = CBColors->GetChecked();
    e->UseSeriesFormat = CBSeriesFormat->GetChecked();
    // ValueFormat is replaced only when the series' own formats are not used. The text is adapted
    // to the exporter's FormatSettings, so this has to wait until the exporter exists.
    if (!e->UseSeriesFormat) e->ValueFormat = NeutralizeNumberSeparators(CBValueFormat->GetText(), e->FormatSettings);
    return e;
}

std::unique_ptr<TMemoryStream> TPlotExportForm::NativeStream() {
    TCustomAxisPanel* chart = Chart();
    if (!chart) return TPlotExportFormBase::NativeStream();
    auto s = std::make_unique<TMemoryStream>();
    if (NativeForm() == TNativeForm::Xml) StoreChartToXmlStream(*chart, *s, CBNativeData->GetChecked(), true);
    else StoreChartToStream(*chart, *s, CBNativeData->GetChecked(), NativeForm() == TNativeForm::Text);
    // Writing leaves the position at the end; the rewind lets the caller read from the first byte.
    s->SetPosition(0);
    return s;
}

void TPlotExportForm::SaveNativeFile(const std::string& fileName, bool includeData) {
    TCustomAxisPanel* chart = Chart();
    if (!chart) return TPlotExportFormBase::SaveNativeFile(fileName, includeData);
    switch (NativeForm()) {
        case TNativeForm::Binary: StoreChartToFile(*chart, fileName, includeData, false); break;
        case TNativeForm::Text: StoreChartToFile(*chart, fileName, includeData, true); break;
        case TNativeForm::Xml: StoreChartToXmlFile(*chart, fileName, includeData, true); break;
    }
}

void RegisterExportPages(TClassRegistry& registry) { registry.Register<TPlotExportForm>(); }

// The context keeps the address of tempFolder, so the folder has to outlive the context's use of
// it. Calling this twice for one context lists the picture formats twice, because registration
// does not look for duplicates.
void InstallExportServices(TChartEditorContext& context, TTempFolder& tempFolder) {
    RegisterPictureExportFormats(context);
    context.TempFolder = &tempFolder;
    context.Desktop = std::make_shared<const TExportDesktop>(SystemExportDesktop(tempFolder));
}

}  // namespace qmx
