// The two picture formats of the export dialog: the chart drawn into a
// bitmap (colour depth or monochrome, image filters, resolution in DPI,
// saved as BMP) and into a metafile (saved as EMF, or WMF with "&Enhanced"
// off). Each has an options form the dialog embeds in its "Options" tab.
#pragma once

#include <functional>
#include <memory>

#include "charts/editor/editor_foundation_p.h"
#include "charts/editor/export/export_format_p.h"
#include "platform/graphics/bitmap.h"

namespace qmx {

class TBMPOptions;
class TEMFOptions;
class TFilterItems;
class TImageFiltered;
class TMetafile;

class TBMPExportFormat : public TPlotExportFormat {
    QMX_DECLARE_CLASS(TBMPExportFormat)
public:
    TBMPExportFormat();
    ~TBMPExportFormat() override;

    // Applied to every bitmap the format produces; empty at creation.
    TFilterItems& Filters() const { return *filters_; }

    void PutOnClipboard() override;
    std::string DisplayName() const override { return "as &Bitmap"; }
    std::string DefaultExtension() override { return "bmp"; }
    std::string SaveFilter() const override { return "Bitmaps (*.bmp)|*.bmp"; }
    const TClassInfo* PictureClass() const override;
    void WriteToStream(TStream& stream) override { WriteToStreamWithOptions(stream, nullptr); }
    void WriteToStreamWithOptions(TStream& stream, TEditorForm* options) override;
    TEditorForm* OptionsForm(bool create) override;
    TBMPOptions* Options() const { return options_.get(); }

    // The panel drawn at Width x Height (0: the panel's) in the chosen pixel
    // format, without filters.
    std::unique_ptr<TBitmap> Bitmap();
    // The same with the enabled filters applied, in the chosen pixel format;
    // a form given replaces the options form.
    std::unique_ptr<TBitmap> BitmapWithFilters(TBMPOptions* form = nullptr);
    // The pixel format the options ask for (monochrome: one bit).
    TPixelFormat ChosenPixelFormat() const;

private:
    std::unique_ptr<TFilterItems> filters_;
    std::unique_ptr<TBMPOptions> options_;
};

class TEMFExportFormat : public TPlotExportFormat {
    QMX_DECLARE_CLASS(TEMFExportFormat)
public:
    TEMFExportFormat();
    ~TEMFExportFormat() override;

    void PutOnClipboard() override;
    int CurrentFilterIndex() override { return Enhanced() ? FilterIndex : FilterIndex + 1; }
    // Two filter entries.
    void NumberFilterIndex(int& counter) override;
    // The first entry is the enhanced form, the second the old one; taking
    // either sets "&Enhanced" to match.
    bool AcceptsFilterIndex(int index) override;
    std::string DisplayName() const override { return "as &Metafile"; }
    std::string DefaultExtension() override { return Enhanced() ? "emf" : "wmf"; }
    std::string SaveFilter() const override { return "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"; }
    const TClassInfo* PictureClass() const override;
    void WriteToStream(TStream& stream) override;
    TEditorForm* OptionsForm(bool create) override;
    TEMFOptions* Options() const { return options_.get(); }

    // "&Enhanced" checked, or no options form.
    bool Enhanced() const;
    std::unique_ptr<TMetafile> Metafile();

private:
    std::unique_ptr<TEMFOptions> options_;
};

// The bitmap format's options.
class TBMPOptions : public TEditorForm {
    QMX_DECLARE_CLASS(TBMPOptions)
public:
    TBMPOptions(TComponent* owner, TBMPExportFormat* format);
    ~TBMPOptions() override;

    TLabel* LColors = nullptr;
    TComboFlat* CBColors = nullptr;
    TCheckBox* CBMono = nullptr;
    TLabel* LDPI = nullptr;
    TEdit* EDPI = nullptr;
    TUpDown* UDDPI = nullptr;
    TButton* BFilters = nullptr;
    TLabel* LPreview = nullptr;
    TImageFiltered* Image1 = nullptr;

    // The filters editor: (owner, picture, filters) -> closed with OK; the
    // chart's filters editor unless replaced; none: "&Filters..." is off.
    std::function<bool(TComponent* owner, TBitmap& picture, TFilterItems& filters)> EditFiltersHook;

    // "&DPI:" (0 to 3000).
    int Dpi() const;
    // "&Colors:" back to "Default", the preview redrawn.
    void FormShow();
    void RedrawPreview();
    void CBColorsChange();
    void CBMonoClick();
    void BFiltersClick();

private:
    TBMPExportFormat* format_;
};

// The metafile format's options: "&Enhanced" only.
class TEMFOptions : public TEditorForm {
    QMX_DECLARE_CLASS(TEMFOptions)
public:
    explicit TEMFOptions(TComponent* owner);
    TCheckBox* CBEnhanced = nullptr;
};

// The bitmap and metafile formats, in this order.
void RegisterPictureExportFormats(TChartEditorContext& context);

}  // namespace qmx
