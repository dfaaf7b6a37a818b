// The interval recorder's window ("Rejestracja"): non-modal, on top of the
// main window, opened from the readout page; a thin window over
// TIntervalRecorder, whose rows it lists and whose pause it shows (no
// current reading on the readout page). The main window's close asks its
// close query too. Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "link/link_watch.h"
#include "modes/run/readout/interval_recorder.h"
#include "platform/controls/forms.h"

namespace qmx {

class IClock;
class IReadoutSource;
class IDialogService;
class TLabel;
class TButton;
class TCheckBox;
class TRealSpinEdit;
class THeaderListbox;

struct TRecorderFormContext {
    IClock& Clock;
    const IReadoutSource& Source;
    // What the source's display holds now.
    std::function<TReadoutReading()> Reading;
    // How often the counter has been zeroed so far.
    std::function<uint64_t()> Zeroings;
    const TFormatSettings& Format;
    IDialogService& Dialogs;
    std::function<std::string(std::string_view)> Text;
    std::function<std::string()> RecordingFolder;
    // The window's texts in the language in force.
    std::function<void(TComponent& form)> Translate;
    // The head's link as it stands: a recording starts only over an open one.
    std::function<TLinkCondition()> LinkCondition = {};
};

class TRejestracjaForm : public TForm {
    QMX_DECLARE_CLASS(TRejestracjaForm)
public:
    TRejestracjaForm(TComponent* owner, TRecorderFormContext context);
    ~TRejestracjaForm() override;

    TIntervalRecorder& Recorder() { return recorder_; }

    void FormCreate();
    void FormShow();
    void GodzinaSpinEditChange();
    void SekundaSpinEditEnter();
    void StartButtonClick();
    void StopButtonClick();
    void WyczyscButtonClick();
    bool ZapisButtonClick();
    void InterwalTimerTimer();
    void AddRecord(TDateTime time);

    TLabel* InterwalLabel = nullptr;
    TLabel* GodzinaLabel = nullptr;
    TLabel* MinutaLabel = nullptr;
    TLabel* SekundaLabel = nullptr;
    TRealSpinEdit* GodzinaSpinEdit = nullptr;
    TRealSpinEdit* MinutaSpinEdit = nullptr;
    TRealSpinEdit* SekundaSpinEdit = nullptr;
    THeaderListbox* ListaPomiarowHeaderListbox = nullptr;
    TButton* StartButton = nullptr;
    TButton* StopButton = nullptr;
    TButton* WyczyscButton = nullptr;
    TButton* ZapisButton = nullptr;
    TButton* ZamknijButton = nullptr;
    TCheckBox* IgnorujBledyCheckBox = nullptr;  // read by nothing, as in earlier versions
    // Shown while the recording waits for a live reading or for the
    // operator's Start, saying why.
    TLabel* PauzaLabel = nullptr;
    TTimer* InterwalTimer = nullptr;

private:
    void SyncList();
    void EnableRowButtons();
    // Start and Stop, the pause text, by the recorder's state.
    void ShowState();
    std::string PauseText() const;
    std::string SeriesText(const TRecorderSeries& series) const;

    TRecorderFormContext ctx_;
    TIntervalRecorder recorder_;
    std::string lastFileName_;
};

}  // namespace qmx
