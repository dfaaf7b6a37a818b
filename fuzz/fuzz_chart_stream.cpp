// Arbitrary bytes read as a component stream of chart drawing objects: a
// holder with a filtered picture ("FilterItems"), gradient, shadow, emboss,
// chart font with its effects, pen, brush and 3D options, given as binary
// or as object text. Reading either succeeds or raises the reader's error;
// only filter classes of the standard catalogue are created; what was read
// writes out and reads back; and the stored sizes then drive drawing on a
// small canvas without huge work.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "charts/canvas/effects.h"
#include "platform/graphics/bitmap.h"
#include "platform/components/component.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"

namespace qmx::fuzz {

class TChartHolder : public TComponent {
    QMX_DECLARE_CLASS(TChartHolder)
public:
    explicit TChartHolder(TComponent* owner) : TComponent(owner) {}
    TPlotPicture Picture;
    TPlotGradient Gradient;
    TPlotShadow Shadow;
    TPlotEmboss Emboss;
    TPlotFont Font;
    TChartPen Pen;
    TChartBrush Brush;
    TView3DOptions View;
};

// clang-format off
QMX_BEGIN_CLASS(TChartHolder, TComponent)
    .Obj("Brush", [](const TChartHolder& h) { return const_cast<TChartBrush*>(&h.Brush); })
    .Obj("Emboss", [](const TChartHolder& h) { return const_cast<TPlotEmboss*>(&h.Emboss); })
    .Obj("Font", [](const TChartHolder& h) { return const_cast<TPlotFont*>(&h.Font); })
    .Obj("Gradient", [](const TChartHolder& h) { return const_cast<TPlotGradient*>(&h.Gradient); })
    .Obj("Pen", [](const TChartHolder& h) { return const_cast<TChartPen*>(&h.Pen); })
    .Obj("Picture", [](const TChartHolder& h) { return const_cast<TPlotPicture*>(&h.Picture); })
    .Obj("Shadow", [](const TChartHolder& h) { return const_cast<TPlotShadow*>(&h.Shadow); })
    .Obj("View3DOptions", [](const TChartHolder& h) { return const_cast<TView3DOptions*>(&h.View); })
QMX_END_CLASS()
// clang-format on

// Every filter is of a catalogue class.
void CheckFilters(const TPlotPicture* picture) {
    if (!picture || !picture->HasFilters()) return;
    const TFilterItems* items = picture->GetFilters();
    for (int i = 0; i < items->Count(); ++i) {
        const TClassInfo& cls = items->GetItem(i)->ClassInfo();
        if (TFilterClassList::Standard().Find(cls.Name()) != &cls) std::abort();
    }
}

std::string Write(TComponent& root) {
    TMemoryStream s;
    WriteComponentToStream(root, s);
    return s.DataString();
}

}  // namespace qmx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    using namespace qmx::fuzz;
    static const TClassRegistry* registry = [] {
        auto* r = new TClassRegistry;  // immutable once built
        r->Register<TChartHolder>();
        return r;
    }();
    static const TChartCanvasLibrary* library = [] {
        auto* lib = new TChartCanvasLibrary;  // immutable once built
        InstallChartEffects(*lib);
        return lib;
    }();
    if (size == 0) return 0;
    const bool skipErrors = data[0] & 1;
    // With the second flag the bytes are object text, so that mutations keep
    // the structure of nested properties and filter lists.
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 2) {
        try {
            body = ObjectTextToBinary(body);
        } catch (const Exception&) {
            return 0;
        }
    }
    TMemoryStream in(body);
    TChartHolder holder(nullptr);
    try {
        TReader reader(in, *registry);
        if (skipErrors) reader.OnError = [](const std::string&) { return true; };
        reader.ReadRootComponent(&holder);
    } catch (const Exception&) {
        // What was read before the error stays and must still be sound.
    }
    CheckFilters(&holder.Picture);
    if (holder.Font.HasPictureObject()) CheckFilters(holder.Font.GetPicture());

    // What was read writes out and reads back.
    std::string first;
    try {
        first = Write(holder);
    } catch (const EWriteError&) {
        return 0;
    }
    {
        TMemoryStream again(first);
        TChartHolder copy(nullptr);
        try {
            ReadComponentFromStream(again, *registry, &copy);
        } catch (const Exception&) {
            std::abort();
        }
    }

    // Stored sizes, angles and steps drive drawing on a small canvas.
    TRecordingCanvas rec(200, 200);
    rec.Recorder().LogQueries = false;
    TPlotCanvas3D canvas(library);
    canvas.SetBufferedDisplay(false);
    canvas.InitProjection(&rec, nullptr, 0xFFFFFF, false, TRect{0, 0, 200, 200});
    canvas.ResetDrawingState();
    rec.Clear();
    const TRect r{10, 10, 60, 40};
    try {
        (void)holder.Picture.FilteredGraphic();
        holder.Shadow.DrawRect(canvas, r);
        holder.Emboss.DrawRect(canvas, r);
        holder.Gradient.Draw(canvas, r, 3);
        canvas.Font().Assign(holder.Font);
        canvas.TextOut(5, 5, "Ag");
    } catch (const Exception&) {
        std::abort();
    }
    return 0;
}
