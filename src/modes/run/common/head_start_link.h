// The program's head link as the page entries see it (IHeadStartLink): the
// send queue, the connection's data request, zeroing and status bits, the
// signal and meteo threads. Window thread only.
#pragma once

#include "modes/run/common/head_start.h"

namespace qmx {

class THeadLink;

class THeadLinkStart final : public IHeadStartLink {
public:
    explicit THeadLinkStart(THeadLink& link) : link_(link) {}
    bool WyslijRamke(int group, int command, int p1, int p2) override;
    void RequestData() override;
    void ZerujLicznik() override;
    bool UruchomOdczytSygnalu() override;
    void MeteoOn() override;
    TSimpleEvent& FirstDataEvent() override;
    bool IsLaserStable() override;
    bool IsHeadOn() override;
    bool IsReadingValid() override;
    bool LinkOpen() override;
    bool HeadReady() override;
    TLinkCondition Condition() override;
    bool SimulationMode() override;
    bool ZnrHead() override;
    bool HeadHasXY() override;
    bool HeadHasXYZ() override;
    void ClearDeviceState() override;

private:
    THeadLink& link_;
};

}  // namespace qmx
