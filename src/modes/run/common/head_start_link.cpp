/*
 * Forwards each call of a page's head start to the part of the head link that handles it: sending,
 * connection, signal, meteo, state or acquisition. Nothing is cached here, so each answer is the
 * link's at the moment of the call. The object holds only a reference, so the link must outlive
 * it.
 */
#include "modes/run/common/head_start_link.h"

#include "link/head_link.h"

namespace qmx {

bool THeadLinkStart::WyslijRamke(int group, int command, int p1, int p2) {
    return link_.Send.WyslijRamke(group, command, p1, p2);
}
void THeadLinkStart::RequestData() { link_.Connection.RequestData(); }
void THeadLinkStart::ZerujLicznik() { link_.Connection.ZerujLicznik(); }
bool THeadLinkStart::UruchomOdczytSygnalu() { return link_.Signal.UruchomOdczytSygnalu(); }
void THeadLinkStart::MeteoOn() { link_.Meteo.MeteoOn(); }
// The link's own event is handed out by reference, so a wait on it sees what is signalled there.
TSimpleEvent& THeadLinkStart::FirstDataEvent() { return link_.State.LinkEvents[leFirstDataAfterStart]; }
bool THeadLinkStart::IsLaserStable() { return link_.Connection.IsLaserStable(); }
bool THeadLinkStart::IsHeadOn() { return link_.Connection.IsHeadOn(); }
bool THeadLinkStart::IsReadingValid() { return link_.Connection.IsReadingValid(); }
bool THeadLinkStart::LinkOpen() { return link_.State.LinkConnected; }
bool THeadLinkStart::HeadReady() { return link_.Acquisition.HeadReady.load(); }
TLinkCondition THeadLinkStart::Condition() { return link_.Condition(); }
bool THeadLinkStart::SimulationMode() { return link_.State.SimulationMode; }
bool THeadLinkStart::ZnrHead() { return link_.State.ZnrHead; }
bool THeadLinkStart::HeadHasXY() { return link_.State.BeamPositionAvailable; }
bool THeadLinkStart::HeadHasXYZ() { return link_.State.XyzHeadAvailable; }
void THeadLinkStart::ClearDeviceState() { link_.Acquisition.DeviceState = dsNone; }

}  // namespace qmx
