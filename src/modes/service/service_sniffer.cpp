/*
 * Ties the sniffer check boxes to their flags and keeps the monitor logs in step. Field picks the
 * storage for a box, either the shared settings or the model's own saveToFile_, and Apply then
 * announces the change through an optional callback. The flag has to be stored before
 * OpenMonitorLogs runs, since that method reads the monitor state from the settings.
 */
#include "modes/service/service_sniffer.h"

#include "core/settings.h"
#include "modes/service/service_logs.h"

namespace qmx {

TSnifferModel::TSnifferModel(TSettingsData& settings, TMonitorLogs& logs) : settings_(settings), logs_(logs) {}

bool& TSnifferModel::Field(TSnifferBox box) {
    switch (box) {
        case TSnifferBox::Monitoruj: return settings_.MonitorRunning;
        case TSnifferBox::ZapiszSniff: return saveToFile_;
        case TSnifferBox::AutoStart: return settings_.MonitorAutoStart;
        case TSnifferBox::FiltrWyslane: return settings_.FiltrWyslane;
        case TSnifferBox::FiltrOdebrane: return settings_.FiltrOdebrane;
        case TSnifferBox::FiltrADC: return settings_.FiltrADC;
        case TSnifferBox::FiltrDSP: return settings_.FiltrDSP;
        case TSnifferBox::FiltrSYS: return settings_.FiltrSYS;
        case TSnifferBox::FiltrCRC: return settings_.FiltrCRC;
        case TSnifferBox::FiltrDane: return settings_.FiltrDane;
        case TSnifferBox::FiltrPowitanie: return settings_.FiltrPowitanie;
    }
    return saveToFile_;
}

bool TSnifferModel::Flag(TSnifferBox box) const { return const_cast<TSnifferModel*>(this)->Field(box); }

TSnifferBoxes TSnifferModel::InitialBoxes() const {
    TSnifferBoxes boxes{};
    for (int k = 0; k < kSnifferBoxCount; ++k) boxes[static_cast<size_t>(k)] = Flag(static_cast<TSnifferBox>(k));
    boxes[static_cast<size_t>(TSnifferBox::ZapiszSniff)] = false;
    return boxes;
}

void TSnifferModel::Apply() {
    if (ApplyFlags) ApplyFlags();
}

void TSnifferModel::TabShown(const TSnifferBoxes& boxes) {
    for (int k = 0; k < kSnifferBoxCount; ++k) Field(static_cast<TSnifferBox>(k)) = boxes[static_cast<size_t>(k)];
    Apply();
}

void TSnifferModel::BoxClicked(TSnifferBox box, bool checked) {
    Field(box) = checked;
    Apply();
    // Only the monitor box reaches the logs; ticking the save box while the monitor runs opens
    // nothing until the next click on the monitor box.
    if (box == TSnifferBox::Monitoruj && saveToFile_) OpenMonitorLogs();
}

void TSnifferModel::OpenMonitorLogs() {
    if (!settings_.MonitorRunning) {
        logs_.Close();
        return;
    }
    const std::string folder = LogFolder ? LogFolder() : std::string();
    if (logs_.Open(folder)) return;
    // BoxClicked has already announced the flag as true, so it is withdrawn and announced again.
    settings_.MonitorRunning = false;
    Apply();
    if (ShowError) ShowError(kLogCreateErrorKey);
}

void TSnifferModel::MonitorAutoStarted() {
    // The click still sees the earlier saveToFile_, so the assignment below affects later clicks
    // only.
    BoxClicked(TSnifferBox::Monitoruj, true);
    saveToFile_ = true;
}

}  // namespace qmx
