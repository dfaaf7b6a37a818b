/*
 * Turns the library's numeric error codes into their fixed messages and shows them to the user.
 * The messages sit in one constant table ordered by code, which CommErrorText searches by halving;
 * ShowCommError puts the text it finds into an error box. Zero means success throughout: it has no
 * table entry, yields an empty text and opens no box. Nothing here keeps state between calls.
 */
#include "comm/comm_errors.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace qmx {

namespace {

// One table row. The text points to a string literal, so rows own nothing and the whole table can
// be a compile-time constant.
struct TErrorText {
    int code;
    const char* text;
};

// Sorted by code. The texts are the library's fixed English messages, kept
// letter for letter (callers and operators know them as they are).
constexpr TErrorText kErrorTexts[] = {
    {1, "Out of system resources."},
    {2, "Internal driver error."},
    {3, "Function is not implemented."},
    {4, "Feature is not supported."},
    {5, "Invalid argument."},
    {6, "Out of memory."},
    {10, "API is already loaded."},
    {11, "The other instance of the TCommAPI exists end loaded."},
    {12, "API is not loaded."},
    {13, "Specified transport is not available."},
    {14, "Specified bluetooth API is not available."},
    {15, "Unknown or unsupported Bluetooth API."},
    {16, "Specified transport not supported."},
    {20, "Discovering operation is not started."},
    {21, "Discovering operation is active."},
    {30, "Device is already paired."},
    {31, "Authentication failed."},
    {32, "Operation was cancelled by user."},
    {33, "Access denied."},
    {40, "Device is not connected."},
    {41, "Connection is active."},
    {42, "Connection exists."},
    {43, "Timeout."},
    {44, "Specified service was not found."},
    {45, "Unable connect."},
    {46, "Connection was rejected by device."},
    {47, "Connection was terminated by user."},
    {48, "Unable to assign PSM value."},
    {49, "Unable to register PSM value."},
    {100, "OBEX session is already active."},
    {101, "OBEX operation is in progress."},
    {102, "OBEX session is not active."},
    {103, "No content."},
    {104, "OBEX operation is not active."},
    {105, "Reset content."},
    {106, "Non authoritative."},
    {107, "Partial content."},
    {108, "Multiple choises."},
    {109, "Moved permanently."},
    {110, "Moved temporary."},
    {111, "See other."},
    {112, "Not modified."},
    {113, "Use proxy."},
    {114, "Bad request."},
    {115, "Unauthorized."},
    {116, "Payment required."},
    {117, "Forbidden."},
    {118, "Not found."},
    {119, "Method not allowed."},
    {120, "Not acceptable."},
    {121, "Proxy authentication required."},
    {122, "Request timeout."},
    {123, "Conflict."},
    {124, "Gone."},
    {125, "Length required."},
    {126, "Precondition failed."},
    {127, "Requiested entity too large."},
    {128, "Requested URL too large."},
    {129, "Unsupported media type."},
    {130, "Internal server error."},
    {131, "Not implemented."},
    {132, "Bad gateway."},
    {133, "Services unavailable."},
    {134, "Gateway time out."},
    {135, "HTTP version not supported."},
    {136, "Database full."},
    {137, "Database locked."},
    {199, "Unknown"},
    {200, "Authenticator is already active."},
    {201, "Authenticator is unable to register call back function."},
    {202, "Authenticator is not active."},
    {300, "USB monitor is already active."},
    {400, "ProximitySender is already started."},
    {401, "ProximitySender is running."},
    {402, "Send Radio was not specified."},
    {403, "Discovery Radio was not specified."},
    {404, "File name is not valid or file is not available."},
    {500, "Error execute AT command."},
    {501, "Modem is already initialized."},
    {502, "Operation is in progress."},
    {503, "Modem is not initialized."},
    {600, "WiFi Manager is active."},
    {601, "WiFi Manager is not active."},
    {602, "Another instance of the commWiFiManager already exists and active."},
    {603, "No one active WiFi Manager was found."},
    {604, "No data."},
    {605, "Unable set callback function for WiFi notifications."},
    {700, "Monitoring is active."},
    {701, "Monitoring is not active."},
    {800, "Wiimote device was not found or invalid Device Path."},
    {801, "Wiimote device is already installed."},
    {900, "Kinect subsystem is not initialized."},
    {901, "Kinect subsystem is already initialized."},
    {902, "Kinect is not connected."},
    {903, "Kinect device is not ready."},
    {904, "No more Kinect sensors found."},
    {905, "Kinect initialization is in progress."},
    {906, "Kinet has no more frames."},
    {907, "Kinect stream was not enebaled."},
    {908, "Kinect image stream is in use."},
    {909, "Kinect frames limit is exceeded."},
    {910, "Kinect feature was not initialized."},
    {911, "Kinect device is not genuine."},
    {912, "Kinect communication insufficient bandwidth."},
    {913, "Kinect feature is not supported."},
    {914, "Kinect device is in use."},
    {915, "Kinect database was not found."},
    {916, "Kinect database has an invalid version."},
    {917, "Kinect feature is unavailable."},
    // 918 has no text of its own.
    {919, "Kinect is not ready."},
    {920, "Kinect skeletal engine is busy."},
    {921, "Kinect is not powered."},
    {922, "Kinect bad index."},
    {923, "Kinect received too many commands."},
    {924, "Kinect can not execute command. Retry once again."},
};

// The binary search in CommErrorText depends on this order: a row added out of place could make
// codes that are present come back as unknown, so it stops the build instead. The check accepts
// equal neighbours. With a code entered twice the build would still pass and the search would
// return the first of the two texts.
static_assert(std::is_sorted(std::begin(kErrorTexts), std::end(kErrorTexts),
                             [](const TErrorText& a, const TErrorText& b) { return a.code < b.code; }));

}  // namespace

// Zero is answered before the search, since it would otherwise come back as "Unknown error". Code
// 199 is a real row and gives "Unknown", which differs from the "Unknown error" returned for codes
// that have no row.
std::string CommErrorText(int code) {
    if (code == 0) return {};
    // Finds the first row whose code is not below the one asked for, which need not be a match.
    // Code 13 lands on its own row; code 7 has none and lands on row 10; code 925 lies past the
    // last row, 924, and gives the end.
    auto it = std::lower_bound(std::begin(kErrorTexts), std::end(kErrorTexts), code,
                               [](const TErrorText& entry, int c) { return entry.code < c; });
    // The end test must come first, as there is no row to read there. The equality test then
    // rejects a neighbour: 918 lands on row 919 and so falls through to the unknown text, as does
    // a negative code, which lands on row 1.
    if (it != std::end(kErrorTexts) && it->code == code) return it->text;
    return "Unknown error";
}

// The result lets a caller report and leave in one step, as in: if (ShowCommError(dialogs, code))
// return. It tells whether the code was an error, not which button was pressed; a code without a
// row still opens a box, with the unknown text.
bool ShowCommError(IDialogService& dialogs, int code) {
    if (code == 0) return false;
    dialogs.MessageBox(CommErrorText(code), "Error", TMsgButtons::OK, TMsgIcon::Error);
    return true;
}

}  // namespace qmx
