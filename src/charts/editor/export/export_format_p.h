// Picture export formats: the base every format derives from (the panel it
// draws, its size and its place in the picture save dialog's filter), the
// list of format classes an editor context holds, and the lookup of a new
// empty picture by file extension.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/object.h"

namespace qmx {

class TClassInfo;
class TCustomPlotPanel;
class TEditorForm;
class TGraphic;
class TStream;
struct TChartEditorContext;

class TPlotExportFormat : public TObject {
    QMX_DECLARE_CLASS(TPlotExportFormat)
public:
    TPlotExportFormat();
    ~TPlotExportFormat() override;

    // The panel drawn (not owned); copying and saving fail without it.
    TCustomPlotPanel* Panel = nullptr;
    // 1-based position of the format's first entry in the save dialog's filter.
    int FilterIndex = 0;
    // Picture size in pixels; 0 takes the panel's.
    int Height = 0;
    int Width = 0;

    virtual void PutOnClipboard() = 0;
    virtual int CurrentFilterIndex() { return FilterIndex; }
    // counter + 1 becomes FilterIndex and the new counter.
    virtual void NumberFilterIndex(int& counter) { FilterIndex = ++counter; }
    virtual bool AcceptsFilterIndex(int index) { return index == CurrentFilterIndex(); }
    // Shown in the format list (may hold "&").
    virtual std::string DisplayName() const = 0;
    // Without the point.
    virtual std::string DefaultExtension() = 0;
    // "description|pattern" entries of the save dialog.
    virtual std::string SaveFilter() const = 0;
    // The graphic class produced; none in the base.
    virtual const TClassInfo* PictureClass() const { return nullptr; }
    virtual void WriteToStream(TStream& stream) = 0;
    virtual void WriteToStreamWithOptions(TStream& stream, TEditorForm* options) {}
    // The format's options form, created when asked for; none in the base.
    virtual TEditorForm* OptionsForm(bool create) { return nullptr; }

    // A width or height of 0 becomes the panel's.
    void DefaultSizeFromPanel();
    // Raises "Panel property is not set in Export format" without a panel.
    void CopyPicture();
    // Draws the picture into memory (with the options form when given),
    // then replaces the file through a temporary one; when drawing or
    // writing fails the error passes on and the old file stays unchanged.
    void SavePicture(const std::string& fileName, TEditorForm* options = nullptr);

protected:
    void CheckPanel() const;
};

// The registered format classes of an editor context, in order.
void RegisterExportFormat(TChartEditorContext& context, const TClassInfo& formatClass);
void UnregisterExportFormat(TChartEditorContext& context, const TClassInfo& formatClass);
// A new instance of a format class (nullptr for a class that is no format).
std::unique_ptr<TPlotExportFormat> CreateExportFormat(const TClassInfo& formatClass);
// A new empty graphic of the first registered format whose "." + upper-case
// default extension equals the upper-cased ext ("." included); nullptr when
// no format has it or the format names no graphic class.
std::unique_ptr<TGraphic> PictureForExtension(const TChartEditorContext& context, std::string_view ext);

}  // namespace qmx
