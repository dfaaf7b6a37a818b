// The splash screen: version and notice, the start-up progress while the main
// window is built, and the choice of the head to connect to (device list,
// connect and skip buttons, connection-type filter, simulator on F5).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/startup_sequence.h"
#include "platform/controls/forms.h"

namespace qmx {

class TLabel;
class TButton;
class TBitBtn;
class TGroupBox;
class TListBox;
class TRadioGroup;
class TTimer;
class TProgressBar;
class TQmxApplication;

inline constexpr int kSplashClientWidth = 528;
inline constexpr int kSplashClientHeight = 198;
inline constexpr int kSplashExpandedHeight = 310;

class TSplashScreen : public TForm {
    QMX_DECLARE_CLASS(TSplashScreen)
public:
    TSplashScreen(TComponent* owner, TQmxApplication& shell);
    ~TSplashScreen() override;

    TLabel* SplashLabel = nullptr;
    TLabel* SplashLabel2 = nullptr;
    TLabel* SplashWstepLabel = nullptr;
    TLabel* SplashWstepLabel2 = nullptr;
    // A marquee: start-up takes as long as it takes; the steps still set
    // its position.
    TProgressBar* SplashProgressBar = nullptr;
    TButton* SplashButton1 = nullptr;
    TGroupBox* SplashGroupBox = nullptr;
    TListBox* SplashListBox = nullptr;
    TButton* SplashPolaczButton = nullptr;
    TButton* SplashAnulujButton = nullptr;
    TRadioGroup* SplashTypPolaczeniaRadioGroup = nullptr;
    TBitBtn* SplashBitBtn = nullptr;
    TTimer* SplashTimer = nullptr;  // the device choice's 10 ms step

    // 0 no choice yet, 1 connect now, 2 skip connecting.
    int SplashChoice = 0;
    // Full copy of the device list; the connection-type filter reloads from it.
    std::vector<std::string> SplashDeviceList;

    // The device search's result: the list box's lines and selection.
    void SetDevices(const std::vector<std::string>& items, int itemIndex);
    void SetProgress(int position);

    // Runs the device choice and always ends with the head start-up.
    // waitStep: one 10 ms wait of the window thread.
    TStartupDeviceChoice::TOutcome ChooseStartupDevice(const std::function<void()>& waitStep);
    const TStartupDeviceChoice* DeviceChoice() const { return choice_.get(); }

    // Handlers.
    void FormShow(TObject& sender);
    void FormKeyDown(TObject& sender, uint16_t& key, TShiftState shift);
    void SplashButton1Click(TObject& sender);
    void SplashPolaczButtonClick(TObject& sender);
    void SplashAnulujButtonClick(TObject& sender);
    void SplashBitBtnClick(TObject& sender);
    void SplashTypPolaczeniaRadioGroupClick(TObject& sender);

private:
    void SplashTimerTimer(TObject& sender);

    TQmxApplication& shell_;
    std::unique_ptr<TStartupDeviceChoice> choice_;
};

}  // namespace qmx
