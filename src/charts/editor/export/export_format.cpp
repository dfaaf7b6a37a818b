/*
 * Takes a picture from a panel to the clipboard or a file, and manages the format classes listed
 * in an editor context. Copying and saving share one order: check the panel, create the options
 * form, fill in missing sizes, then let the derived format draw. The list holds class descriptors,
 * not instances, so a format object is created even when only its extension is needed.
 */
#include "charts/editor/export/export_format_p.h"

#include <algorithm>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_context.h"
#include "platform/graphics/graphics.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotExportFormat, TObject)
QMX_END_CLASS()
// clang-format on

TPlotExportFormat::TPlotExportFormat() = default;
TPlotExportFormat::~TPlotExportFormat() = default;

void TPlotExportFormat::CheckPanel() const {
    if (!Panel) throw Exception("Panel property is not set in Export format");
}

void TPlotExportFormat::DefaultSizeFromPanel() {
    if (!Panel) return;
    // Each side is filled on its own: Width 300 and Height 0 on a 400 x 250 panel give 300 x 250.
    // The result stays in the fields, so a later panel resize has no effect until they are set to
    // 0 again.
    if (Width == 0) Width = Panel->GetWidth();
    if (Height == 0) Height = Panel->GetHeight();
}

void TPlotExportFormat::CopyPicture() {
    CheckPanel();
    OptionsForm(true);
    DefaultSizeFromPanel();
    PutOnClipboard();
}

void TPlotExportFormat::SavePicture(const std::string& fileName, TEditorForm* options) {
    CheckPanel();
    OptionsForm(true);
    DefaultSizeFromPanel();
    // Drawn whole into memory first: a drawing that fails leaves the file
    // that was there as it was.
    TMemoryStream picture;
    if (options) WriteToStreamWithOptions(picture, options);
    else WriteToStream(picture);
    picture.SaveToFile(fileName);
}

void RegisterExportFormat(TChartEditorContext& context, const TClassInfo& formatClass) {
    context.ExportFormats.push_back(&formatClass);
}

void UnregisterExportFormat(TChartEditorContext& context, const TClassInfo& formatClass) {
    auto& list = context.ExportFormats;
    // Removes every entry of the class, including repeated registrations; a class that is not
    // listed leaves the list as it was.
    list.erase(std::remove(list.begin(), list.end(), &formatClass), list.end());
}

std::unique_ptr<TPlotExportFormat> CreateExportFormat(const TClassInfo& formatClass) {
    if (!formatClass.CanCreate()) return nullptr;
    std::unique_ptr<TObject> made(formatClass.CreateInstance(nullptr));
    auto* format = dynamic_cast<TPlotExportFormat*>(made.get());
    if (!format) return nullptr;
    // Ownership is given up only after the cast has succeeded; until then an object of another
    // class is freed by made.
    made.release();
    return std::unique_ptr<TPlotExportFormat>(format);
}

std::unique_ptr<TGraphic> PictureForExtension(const TChartEditorContext& context, std::string_view ext) {
    const std::string wanted = UpperCase(ext);
    for (const TClassInfo* cls : context.ExportFormats) {
        std::unique_ptr<TPlotExportFormat> format = CreateExportFormat(*cls);
        // The extension is that of a new instance with no options form, which for the metafile
        // format means "emf".
        if (!format || "." + UpperCase(format->DefaultExtension()) != wanted) continue;
        const TClassInfo* picture = format->PictureClass();
        // The first format with a matching extension decides: if it has no graphic class that can
        // be created, the search ends here and later formats are not tried.
        if (!picture || !picture->CanCreate()) return nullptr;
        std::unique_ptr<TObject> made(picture->CreateInstance(nullptr));
        auto* graphic = dynamic_cast<TGraphic*>(made.get());
        if (!graphic) return nullptr;
        made.release();
        return std::unique_ptr<TGraphic>(graphic);
    }
    return nullptr;
}

}  // namespace qmx
