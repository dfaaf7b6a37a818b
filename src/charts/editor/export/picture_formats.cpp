/*
 * Draws the panel as a bitmap or a metafile and passes the result to a stream or the clipboard,
 * steered by options forms that are created on demand. A bitmap is drawn in the chosen pixel
 * format, run through the enabled filters, and written as BMP to a stream or as PNG to the
 * clipboard. The bitmap options form calls back into its format for previews, and for that call it
 * borrows the format's size fields and restores them afterwards. For metafiles a single checkbox
 * decides the kind drawn, the extension and the filter entry.
 */
#include "charts/editor/export/picture_formats_p.h"

#include <cstdlib>
#include <string>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/filters_editor_p.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_svg.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TBMPExportFormat, TPlotExportFormat)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TEMFExportFormat, TPlotExportFormat)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TBMPOptions, TEditorForm)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TEMFOptions, TEditorForm)
QMX_END_CLASS()
// clang-format on

namespace {
// May be null, so both formats test it before copying.
IClipboard* PanelClipboard(const TCustomPlotPanel& panel) { return panel.Options().Clipboard; }
}  // namespace

// ---- bitmap ---------------------------------------------------------------------------

TBMPExportFormat::TBMPExportFormat() : filters_(std::make_unique<TFilterItems>()) {}
TBMPExportFormat::~TBMPExportFormat() = default;

const TClassInfo* TBMPExportFormat::PictureClass() const { return &TBitmap::StaticClassInfo(); }

TEditorForm* TBMPExportFormat::OptionsForm(bool create) {
    // Created once and then kept, so the user's choices last as long as the format. With create
    // false the result can be null.
    if (!options_ && create) options_ = std::make_unique<TBMPOptions>(nullptr, this);
    return options_.get();
}

TPixelFormat TBMPExportFormat::ChosenPixelFormat() const {
    if (!options_) return pfDevice;
    // Monochrome wins over whatever the colour list has selected.
    if (options_->CBMono->GetChecked()) return pf1bit;
    const int index = options_->CBColors->GetItemIndex();
    // The list index is cast straight to the enum, so the entries of CBColors must stay in the
    // order of TPixelFormat. An index outside pfDevice to pf32bit falls back to pfDevice.
    return index >= pfDevice && index <= pf32bit ? static_cast<TPixelFormat>(index) : pfDevice;
}

std::unique_ptr<TBitmap> TBMPExportFormat::Bitmap() {
    CheckPanel();
    DefaultSizeFromPanel();
    // The panel keeps its screen buffer as it was (MakeBitmap draws with it
    // off and puts it back, also on failure); a true 3D canvas gives 24 bits.
    return Panel->MakeBitmap(Panel->GetColor(), TRect{0, 0, Width, Height}, 0, ChosenPixelFormat());
}

std::unique_ptr<TBitmap> TBMPExportFormat::BitmapWithFilters(TBMPOptions* form) {
    if (form && form != options_.get()) {
        // A form of another format's making stands for this one's options.
        std::unique_ptr<TBitmap> bitmap;
        // The caller's form takes the place of options_ for one nested call, so ChosenPixelFormat
        // reads its settings. Releasing first keeps this format's own form from being deleted by
        // the reset.
        TBMPOptions* mine = options_.release();
        options_.reset(form);
        try {
            bitmap = BitmapWithFilters(nullptr);
        } catch (...) {
            // The caller's form must be released before the own one is put back; reset alone would
            // delete a form this format does not own. The normal path below does the same.
            options_.release();
            options_.reset(mine);
            throw;
        }
        options_.release();
        options_.reset(mine);
        return bitmap;
    }
    // Makes sure options_ is set even when no form was passed; WriteToStreamWithOptions relies on
    // it when it reads the DPI.
    OptionsForm(true);
    std::unique_ptr<TBitmap> bitmap = Bitmap();
    bool any = false;
    // With no filter enabled, the filter pass and the depth conversion after it are both skipped.
    for (int i = 0; i < filters_->Count(); ++i) any = any || filters_->GetItem(i)->GetEnabled();
    if (any) {
        const TPixelFormat pf = bitmap->GetPixelFormat();
        filters_->ApplyToBitmap(*bitmap);
        // The filters work on 24 bits; the picture keeps the depth chosen.
        if (bitmap->GetPixelFormat() != pf) bitmap->SetPixelFormat(pf);
    }
    return bitmap;
}

void TBMPExportFormat::WriteToStreamWithOptions(TStream& stream, TEditorForm* options) {
    // A form of another class becomes null here, and this format's own options are used instead.
    auto* form = dynamic_cast<TBMPOptions*>(options);
    // Has to come before the DPI is read: without a form, this call is what creates options_.
    std::unique_ptr<TBitmap> bitmap = BitmapWithFilters(form);
    // The resolution goes into the bitmap before it is written, so the
    // fields sit in this BMP wherever the stream stands.
    const int dpi = (form ? form : options_.get())->Dpi();
    bitmap->PixelsPerMeterX = bitmap->PixelsPerMeterY = static_cast<int>(PixelsPerMetre(dpi));
    bitmap->SaveToStream(stream);
}

void TBMPExportFormat::PutOnClipboard() {
    CheckPanel();
    // Drawn before the clipboard is looked up, so a drawing error is raised even if the panel has
    // no clipboard. The DPI option is not read on this path.
    std::unique_ptr<TBitmap> bitmap = BitmapWithFilters();
    IClipboard* clip = PanelClipboard(*Panel);
    if (!clip) return;
    TMemoryStream png;
    bitmap->SavePngToStream(png);
    clip->SetPicture(std::vector<uint8_t>(png.Memory(), png.Memory() + png.GetSize()));
}

// ---- metafile -------------------------------------------------------------------------

TEMFExportFormat::TEMFExportFormat() = default;
TEMFExportFormat::~TEMFExportFormat() = default;

const TClassInfo* TEMFExportFormat::PictureClass() const { return &TMetafile::StaticClassInfo(); }

TEditorForm* TEMFExportFormat::OptionsForm(bool create) {
    if (!options_ && create) options_ = std::make_unique<TEMFOptions>(nullptr);
    return options_.get();
}

// Without a form the answer is true, the same as the checkbox's initial state, so creating the
// form does not change the kind of metafile.
bool TEMFExportFormat::Enhanced() const { return !options_ || options_->CBEnhanced->GetChecked(); }

void TEMFExportFormat::NumberFilterIndex(int& counter) {
    TPlotExportFormat::NumberFilterIndex(counter);
    // Reserves the number of the second filter entry. With the counter at 1, FilterIndex becomes 2
    // and the counter ends at 3, so the next format starts at 4.
    ++counter;
}

// Not a pure test: a match also switches the kind of metafile. With FilterIndex 2, index 2 selects
// EMF, 3 selects WMF, and any other index returns false and changes nothing.
bool TEMFExportFormat::AcceptsFilterIndex(int index) {
    if (index == FilterIndex) {
        if (options_) options_->CBEnhanced->SetChecked(true);
        return true;
    }
    if (index == FilterIndex + 1) {
        // The form is needed here because only its checkbox can hold the "not enhanced" state; the
        // first entry can do without it, since enhanced is the default.
        OptionsForm(true);
        options_->CBEnhanced->SetChecked(false);
        return true;
    }
    return false;
}

std::unique_ptr<TMetafile> TEMFExportFormat::Metafile() {
    CheckPanel();
    DefaultSizeFromPanel();
    return Panel->MakeMetafile(Enhanced(), TRect{0, 0, Width, Height});
}

void TEMFExportFormat::WriteToStream(TStream& stream) { Metafile()->SaveToStream(stream); }

void TEMFExportFormat::PutOnClipboard() {
    // Metafile checks the panel and throws without one, so Panel can be dereferenced on the next
    // line.
    std::unique_ptr<TMetafile> meta = Metafile();
    // The clipboard receives SVG converted from the metafile, not EMF or WMF data.
    if (IClipboard* clip = PanelClipboard(*Panel)) clip->SetMetafile(MetafileToSvg(*meta));
}

// ---- options forms --------------------------------------------------------------------

TBMPOptions::TBMPOptions(TComponent* owner, TBMPExportFormat* format) : TEditorForm(owner), format_(format) {
    SetName("BMPOptions");
    SetCaption("BMPOptions");
    SetClientWidth(226);
    SetClientHeight(205);
    LColors = MakeControl<TLabel>(this, this, "Label1", 8, 11, 35, 13);
    LColors->SetCaption("&Colors:");
    CBColors = MakeControl<TComboFlat>(this, this, "CBColors", 56, 7, 117, 21);
    // ChosenPixelFormat uses the position of an entry as the pixel format, so entries must not be
    // reordered, inserted or removed on their own.
    for (const char* text : {"Default", "2 (1 bit)", "16 (4 bit)", "256 (8 bit)", "32768 (15 bit)", "65536 (16 bit)",
                             "16M (24 bit)", "16M (32 bit)"})
        CBColors->Items().Add(text);
    CBColors->SetItemIndex(0);
    LColors->FocusControl = CBColors;
    CBMono = MakeControl<TCheckBox>(this, this, "CBMono", 8, 35, 97, 17);
    CBMono->SetCaption("&Monochrome");
    LDPI = MakeControl<TLabel>(this, this, "Label2", 112, 37, 24, 13);
    LDPI->SetCaption("&DPI:");
    EDPI = MakeControl<TEdit>(this, this, "EDPI", 140, 33, 40, 21);
    EDPI->SetText("0");
    UDDPI = MakeControl<TUpDown>(this, this, "UDDPI", 180, 33, 15, 21);
    UDDPI->SetMin(0);
    UDDPI->SetMax(3000);
    UDDPI->SetPosition(0);
    UDDPI->SetAssociate(EDPI);
    LDPI->FocusControl = EDPI;
    BFilters = MakeControl<TButton>(this, this, "BFilters", 8, 60, 75, 25);
    BFilters->SetCaption("&Filters...");
    LPreview = MakeControl<TLabel>(this, this, "Label3", 8, 92, 44, 13);
    LPreview->SetCaption("Preview:");
    Image1 = MakeControl<TImageFiltered>(this, this, "Image1", 8, 108, 210, 90);
    Image1->SetStretch(true);

    // Connected after the controls have their initial values, so the settings above cannot trigger
    // a preview. The handlers capture this form, which also owns the controls.
    CBColors->OnChange = [this](TObject&) { CBColorsChange(); };
    CBMono->OnClick = [this](TObject&) { CBMonoClick(); };
    BFilters->OnClick = [this](TObject&) { BFiltersClick(); };
    OnShow = [this](TObject&) { FormShow(); };
    // A default that can be replaced; an empty hook makes FormShow disable the filters button and
    // BFiltersClick return at once.
    EditFiltersHook = [](TComponent* owner, TBitmap& picture, TFilterItems& filters) {
        return EditFilters(owner, &picture, filters);
    };
}

TBMPOptions::~TBMPOptions() = default;

int TBMPOptions::Dpi() const {
    const std::string text = EDPI->GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be a number. "300" gives 300, "5000" is cut to 3000 and "-5" becomes
    // 0, while "12a" or an empty field gives the up-down's position.
    if (text.empty() || !end || *end != '\0') return UDDPI->GetPosition();
    return static_cast<int>(std::clamp<long>(v, 0, 3000));
}

void TBMPOptions::FormShow() {
    // Each showing drops the earlier colour choice, but leaves the monochrome box and the DPI as
    // they were.
    CBColors->SetItemIndex(0);
    BFilters->SetEnabled(static_cast<bool>(EditFiltersHook));
    RedrawPreview();
}

void TBMPOptions::RedrawPreview() {
    if (!format_ || !format_->Panel) return;
    // The preview shows what the format writes, at the panel's size.
    const int w = format_->Width, h = format_->Height;
    // Zero makes DefaultSizeFromPanel take the panel's current size, and it writes that into these
    // same fields. They are therefore restored on success and on failure: with 800 x 600 chosen
    // and a 400 x 250 panel, the preview is drawn at 400 x 250 and the export size stays 800 x
    // 600.
    format_->Width = format_->Height = 0;
    std::unique_ptr<TBitmap> bitmap;
    try {
        // Passing this form makes its settings count even if it is not the one the format holds.
        bitmap = format_->BitmapWithFilters(this);
    } catch (...) {
        format_->Width = w;
        format_->Height = h;
        throw;
    }
    format_->Width = w;
    format_->Height = h;
    Image1->Picture().SetGraphic(bitmap.get());
}

void TBMPOptions::CBColorsChange() { RedrawPreview(); }

void TBMPOptions::CBMonoClick() {
    // The colour list has no effect while monochrome is checked, so it is disabled to match
    // ChosenPixelFormat.
    CBColors->SetEnabled(!CBMono->GetChecked());
    RedrawPreview();
}

void TBMPOptions::BFiltersClick() {
    if (!EditFiltersHook || !format_ || !format_->Panel) return;
    // The editor gets the chart without filters: it shows them itself.
    const int w = format_->Width, h = format_->Height;
    // Same borrowing of the size fields as in RedrawPreview, with the same need to restore them on
    // both paths.
    format_->Width = format_->Height = 0;
    std::unique_ptr<TBitmap> plain;
    try {
        plain = format_->Bitmap();
    } catch (...) {
        format_->Width = w;
        format_->Height = h;
        throw;
    }
    format_->Width = w;
    format_->Height = h;
    // The editor works directly on the format's own filter list, so its changes also apply to
    // later saves and copies. The preview is redrawn only when the hook returns true.
    if (EditFiltersHook(GetEditorOwnerForm(this), *plain, format_->Filters())) RedrawPreview();
}

TEMFOptions::TEMFOptions(TComponent* owner) : TEditorForm(owner) {
    SetName("EMFOptions");
    SetCaption("EMFOptions");
    SetClientWidth(226);
    SetClientHeight(60);
    CBEnhanced = MakeControl<TCheckBox>(this, this, "CBEnhanced", 8, 8, 97, 17);
    CBEnhanced->SetCaption("&Enhanced");
    // Must agree with TEMFExportFormat::Enhanced, which reports true while there is no form.
    CBEnhanced->SetChecked(true);
}

// PictureForExtension tries the formats in the order they are registered here.
void RegisterPictureExportFormats(TChartEditorContext& context) {
    RegisterExportFormat(context, TBMPExportFormat::StaticClassInfo());
    RegisterExportFormat(context, TEMFExportFormat::StaticClassInfo());
}

}  // namespace qmx
