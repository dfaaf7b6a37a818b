// The communication library's error codes, their fixed English messages and
// the exceptions its setters and list accessors raise. Operations that talk
// to devices or stacks return the codes and never raise.
#pragma once

#include <string>

#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// kCommSuccess (0) is in link/comm_services.h.
inline constexpr int kCommErrOutOfResources = 1;
inline constexpr int kCommErrDriver = 2;
inline constexpr int kCommErrNotImplemented = 3;
inline constexpr int kCommErrNotSupported = 4;
inline constexpr int kCommErrInvalidArgument = 5;
inline constexpr int kCommErrOutOfMemory = 6;
inline constexpr int kCommErrApiLoaded = 10;
inline constexpr int kCommErrOtherApiLoaded = 11;
inline constexpr int kCommErrApiNotLoaded = 12;
inline constexpr int kCommErrTransportUnavailable = 13;
inline constexpr int kCommErrStackUnavailable = 14;
inline constexpr int kCommErrUnknownStack = 15;
inline constexpr int kCommErrTransportUnsupported = 16;
inline constexpr int kCommErrDiscoveryNotStarted = 20;
inline constexpr int kCommErrDiscoveryActive = 21;
inline constexpr int kCommErrAlreadyPaired = 30;
inline constexpr int kCommErrAuthenticationFailed = 31;
inline constexpr int kCommErrCancelledByUser = 32;
inline constexpr int kCommErrAccessDenied = 33;
inline constexpr int kCommErrNotConnected = 40;
inline constexpr int kCommErrConnectionActive = 41;
inline constexpr int kCommErrConnectionExists = 42;
inline constexpr int kCommErrTimeout = 43;
inline constexpr int kCommErrServiceNotFound = 44;
inline constexpr int kCommErrUnableConnect = 45;
inline constexpr int kCommErrRejected = 46;
inline constexpr int kCommErrTerminatedByUser = 47;
inline constexpr int kCommErrPsmAssign = 48;
inline constexpr int kCommErrPsmRegister = 49;
inline constexpr int kCommErrUnknown = 199;

// The message of a code: "" for 0, "Unknown error" for a code not in the table.
std::string CommErrorText(int code);

// For a non-zero code shows its text in an error box with an OK button and
// returns true; false (nothing shown) for 0.
bool ShowCommError(IDialogService& dialogs, int code);

class commException : public Exception {
public:
    using Exception::Exception;
};
class commEIndexOutOfBounds : public commException {
public:
    using commException::commException;
};
class commEInvalidArgument : public commException {
public:
    using commException::commException;
};
class commEInvalidAddress : public commException {
public:
    using commException::commException;
};
class commEConnectionActive : public commException {
public:
    using commException::commException;
};
class commEInvalidTransport : public commEInvalidArgument {
public:
    using commEInvalidArgument::commEInvalidArgument;
};

}  // namespace qmx
