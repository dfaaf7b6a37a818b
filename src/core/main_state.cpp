/*
 * Holds the constant tables of the notebook's pages and the window's timers, and fills the main
 * window's state. SetStartValues has to run before ApplySettings, since it replaces the whole
 * field record and would wipe the values copied from the settings. Start-up and reload share two
 * helpers, one for the window's fields and one for the run facts. DefaultModeFolders fills only
 * folders still empty, so it belongs after the settings.
 */
#include "core/main_state.h"

#include <stdexcept>

#include "core/settings.h"

namespace qmx {

namespace {

// Rows must stand in page-index order: MainPage subscripts by position and never compares Index.
constexpr TMainPageInfo kPages[kMainPageCount] = {
    {pgIntro, "Wstep", ""},
    {pgMenu, "Menu", ""},
    {pgReadout, "Pomiary liniowe", "LinioweStatusBar"},
    {pgPositioning, "Pozycjonowanie", "PozycjonowanieStanStatusBar"},
    {pgPositioningReport, "Pozycjonowanie raport", "PozycjonowanieStanStatusBar"},
    {pgPositioningTable, "Pozycjonowanie tabela", "PozycjonowanieStanStatusBar"},
    {pgVelocity, "Pomiary predkosci", "PredkoscStanStatusBar"},
    {pgStraightness, "Prostoliniowosc", "ProstoliniowoscStanStatusBar"},
    {pgStraightness3D, "Prostoliniowosc wykres 3D", "ProstoliniowoscStanStatusBar"},
    {pgStraightnessTable, "Prostoliniowosc tabela", "ProstoliniowoscStanStatusBar"},
    {pgFlatness, "Mapa plaskosci", "MapaPlaskosciStanStatusBar"},
    {pgFFT, "FFT", "FFTStanStatusBar"},
    {pgService, "Serwis", ""},
    {pgParallelism, "Rownoleglosc", ""},
    {pgMPS, "MPS", "MPSStanStatusBar"},
    {pgDynamic, "Dynamic", "DynamicStanStatusBar"},
};

constexpr TMainTimerInfo kTimers[] = {
    {"MikroSekundaTimer", 100, true},  // side-axis smoothing, averaging countdown
    {"SerwisWykresTimer", 100, true},  // service page chart
    {"TypPolaczeniaTimer", 500, true},  // connection-type label
    {"PolaczenieTimer", 500, false},  // one-shot reconnect after the configuration
    {"DodajWartoscOleTimer", 100, false},  // running spreadsheet rows
    {"btConnectionTimer", kConnectionWaitMs, false},  // ends a local wait while connecting
};

}  // namespace

std::span<const TMainPageInfo> MainPages() { return kPages; }

const TMainPageInfo& MainPage(int index) {
    if (index < 0 || index >= kMainPageCount) throw std::out_of_range("main page index");
    return kPages[index];
}

std::span<const TMainTimerInfo> MainTimers() { return kTimers; }

void TMainState::SetStartValues() {
    // Also empties the recent files, the current file name and the Bluetooth lists; the
    // collections in data_ stay.
    Fields = TMainFields{};
    // The fresh record has every slot false, so automatic scaling is switched on here.
    Fields.AxisAutoScale.fill(true);
    Modes.ProgramMode = pgIntro;
}

void TMainState::ApplySettings(const TSettingsValues& s) {
    ApplyWindowSettings(s);
    TakeRunFactsOfSettings(s);
}

void TMainState::ReloadSettings(const TSettingsValues& s, bool runHeld) {
    ApplyWindowSettings(s);
    // A held run keeps the date, conditions and methods it was measured
    // with: the settings decide the next run only.
    if (!runHeld) TakeRunFactsOfSettings(s);
}

void TMainState::ApplyWindowSettings(const TSettingsValues& s) {
    Fields.WindowMaximized = s.WindowMaximized;
    Fields.WindowHeight = s.WindowHeight;
    Fields.WindowWidth = s.WindowWidth;
    // Stops at the shorter of the two arrays; any slots beyond it keep their former folder.
    for (int i = 0; i < kModeFolderSlots && i < kModeFolderCount; ++i) Fields.ModeFolders[i] = s.ModeFolders[i];
    Fields.MenuCarouselPos = s.MenuCarouselPos;
    Fields.DeviationGridMode = s.DeviationGridMode;
}

void TMainState::TakeRunFactsOfSettings(const TSettingsValues& s) {
    // HeldRun() is the base part of Modes, so this header and the methods below land in one
    // object.
    HeldRun().Header = s.CurrentHeader;
    Modes.PositioningMethod = static_cast<uint8_t>(s.PositioningMethod);
    Modes.StraightnessMethod = static_cast<uint8_t>(s.StraightnessMethod);
    Modes.StraightnessReference = static_cast<uint8_t>(s.StraightnessStatisticsType);
    Modes.FlatnessMethod = static_cast<uint8_t>(s.FlatnessMethod);
    Modes.MeasurementKind.Set(static_cast<uint8_t>(s.MeasurementKind));
    // The axis kind comes from the shared rotary switch, not from the settings.
    Modes.FreshRun(Modes.KindInForce());
}

// A second call replaces the collections, and pointers taken earlier from Data() then dangle.
void TMainState::CreateCollections() { data_ = std::make_unique<TMainCollections>(); }

void TMainState::FreeCollections() { data_.reset(); }

void TMainState::DefaultModeFolders(const std::string& programFolder) {
    // No separator is put before the subfolder, so programFolder must end in one: "C:/Qmx/" gives
    // "C:/Qmx/Measurement results/".
    for (auto& folder : Fields.ModeFolders)
        if (folder.empty()) folder = programFolder + std::string(kMeasurementResultsFolder) + "/";
}

}  // namespace qmx
