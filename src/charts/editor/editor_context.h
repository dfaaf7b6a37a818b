// What the chart editor's forms share for one application: the engine
// context (its class registry holds the editor forms by name), the dialogs
// they ask through, the stored editor options, the class pictures, and the
// hooks the series gallery installs. The application owns one beside its
// engine context; tests make their own. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charts/engine/engine_context.h"

namespace qmx {

class IClipboard;
class IDialogService;
class TChartEngineContext;
class TClassBitmapLibrary;
class TComponent;
class TCustomAxisPanel;
class TChartSeries;
class TEditorOptions;
class TPageControl;
class TTabSheet;
class TForm;
class TCustomChart;
class TTempFolder;
struct TExportDesktop;

// (editor dialog, chart, tab sheet or nullptr while the dialog shows, main
// page control).
using TEditorPageHook = std::function<void(TForm& dialog, TCustomChart* chart, TTabSheet* sheet, TPageControl& pages)>;

struct TChartEditorContext {
    TChartEngineContext& Engine;
    IDialogService* Dialogs = nullptr;
    const TEditorOptions* Options = nullptr;
    const TClassBitmapLibrary* Bitmaps = nullptr;
    // Whether the host behaves as the NT family (small-dot pens, end styles);
    // this program answers true.
    bool NTFamily = true;
    // The series gallery's hooks (none: Add and Change do nothing).
    // Add: (owner, chart, selected series) -> the new series or nullptr.
    std::function<TChartSeries*(TComponent* owner, TCustomAxisPanel* chart, TChartSeries* selected)>
        AddSeriesGalleryHook;
    // Change: (owner, series) -> the class chosen (series then points to its
    // replacement), nullptr when cancelled.
    std::function<TSeriesClassRef(TComponent* owner, TChartSeries*& series)> ChangeSeriesGalleryHook;
    // Called when the editor shows and when a page tab becomes active.
    std::vector<TEditorPageHook> EditorPageHooks;

    // ---- exports ----
    // The picture export formats (RegisterExportFormat), in order.
    std::vector<const TClassInfo*> ExportFormats;
    // The private folder of exports that are mailed or opened (none: those
    // actions are not offered).
    TTempFolder* TempFolder = nullptr;
    // Mail and open through the desktop (none: not offered).
    std::shared_ptr<const TExportDesktop> Desktop;
    // ==== the text, font and text-shape editors ====
    // Where the text editor's Copy goes (none: Copy does nothing).
    IClipboard* Clipboard = nullptr;
    // The names the font editor lists first (none: the families the
    // drawing code names); then the hook adds the embedded display fonts
    // when they were registered.
    std::function<std::vector<std::string>()> SystemFontNames{};
    std::function<void(std::vector<std::string>&)> FontNamesHook{};
    // Passed every editor form once built (the library's control hook).
    std::function<void(TComponent&)> ControlHook{};
    // ==== end of the text, font and text-shape editors ====

    // The program's message texts by language key, for the messages the
    // editor adds to the library's own (none: the key itself).
    std::function<std::string(std::string_view key)> LanguageText{};
    std::string GetLanguageText(std::string_view key) const {
        return LanguageText ? LanguageText(key) : std::string(key);
    }
};

}  // namespace qmx
