// The library's error texts: the whole table, letter for letter with its
// typos, the gaps that give "Unknown error", and the error box.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "comm/comm_errors.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

// Written out from the library's message table as published: the pairs of
// the two-column table, then the object-exchange texts counted from 100 and
// the depth-camera texts counted from 900 (918 has none, the list goes on at
// 919).
std::map<int, std::string> ExpectedTable() {
    // The key is the code itself, so a code missing here, such as 7 to 9 or 17 to 19, is one the
    // test expects to give "Unknown error". Had a code been typed twice in this list, the map
    // would keep the first entry and drop the second without a word; the size check in the test
    // would then come out one short.
    std::map<int, std::string> table = {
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
    };
    // The place in this list is the code: the first text belongs to 100, "Bad request." at index
    // 14 to 114, "Not found." at index 18 to 118. A text added or left out in the middle moves
    // every later one to another code, so the order has to stay as it is.
    const std::vector<std::string> obex = {"OBEX session is already active.",
                                           "OBEX operation is in progress.",
                                           "OBEX session is not active.",
                                           "No content.",
                                           "OBEX operation is not active.",
                                           "Reset content.",
                                           "Non authoritative.",
                                           "Partial content.",
                                           "Multiple choises.",
                                           "Moved permanently.",
                                           "Moved temporary.",
                                           "See other.",
                                           "Not modified.",
                                           "Use proxy.",
                                           "Bad request.",
                                           "Unauthorized.",
                                           "Payment required.",
                                           "Forbidden.",
                                           "Not found.",
                                           "Method not allowed.",
                                           "Not acceptable.",
                                           "Proxy authentication required.",
                                           "Request timeout.",
                                           "Conflict.",
                                           "Gone.",
                                           "Length required.",
                                           "Precondition failed.",
                                           "Requiested entity too large.",
                                           "Requested URL too large.",
                                           "Unsupported media type.",
                                           "Internal server error.",
                                           "Not implemented.",
                                           "Bad gateway.",
                                           "Services unavailable.",
                                           "Gateway time out.",
                                           "HTTP version not supported.",
                                           "Database full.",
                                           "Database locked."};
    // Assignment through the brackets replaces an entry that is already there. The 38 texts fill
    // 100 to 137, which lies between 49 and 199 in the list above, so nothing is overwritten.
    for (size_t i = 0; i < obex.size(); ++i) table[100 + int(i)] = obex[i];
    // Eighteen texts, again numbered by their place: 900 for the first, 917 for the last. "Kinect
    // device is in use." at index 14 is 914 and is not the same text as the image stream's at
    // index 8, which is 908.
    const std::vector<std::string> kinect = {"Kinect subsystem is not initialized.",
                                             "Kinect subsystem is already initialized.",
                                             "Kinect is not connected.",
                                             "Kinect device is not ready.",
                                             "No more Kinect sensors found.",
                                             "Kinect initialization is in progress.",
                                             "Kinet has no more frames.",
                                             "Kinect stream was not enebaled.",
                                             "Kinect image stream is in use.",
                                             "Kinect frames limit is exceeded.",
                                             "Kinect feature was not initialized.",
                                             "Kinect device is not genuine.",
                                             "Kinect communication insufficient bandwidth.",
                                             "Kinect feature is not supported.",
                                             "Kinect device is in use.",
                                             "Kinect database was not found.",
                                             "Kinect database has an invalid version.",
                                             "Kinect feature is unavailable."};
    for (size_t i = 0; i < kinect.size(); ++i) table[900 + int(i)] = kinect[i];
    // Kept as a list of its own because of the gap. Joined to the list before it, the first text
    // here would land on 918 and every later one would be off by one.
    const std::vector<std::string> kinectFrom919 = {"Kinect is not ready.",
                                                    "Kinect skeletal engine is busy.",
                                                    "Kinect is not powered.",
                                                    "Kinect bad index.",
                                                    "Kinect received too many commands.",
                                                    "Kinect can not execute command. Retry once again."};
    // Six texts give 919 to 924. No entry is made for 918, so a lookup there finds nothing and the
    // test takes the unknown text.
    for (size_t i = 0; i < kinectFrom919.size(); ++i) table[919 + int(i)] = kinectFrom919[i];
    return table;
}

// The library function is compared with the written-out table code by code, in both directions: a
// listed code must give its text and an unlisted code must not give anything of its own.
TEST(CommErrors, EveryCodeGivesItsTextAndEveryOtherUnknownError) {
    const auto table = ExpectedTable();
    // 30 codes up to 199, 23 from 200 to 801, 38 object-exchange, 24 depth-camera.
    ASSERT_EQ(table.size(), 30u + 23u + 38u + 24u);
    // These three look at the last text of each list that is numbered by place: 100 + 37, 900 + 17
    // and 919 + 5. If a start number or a list length were changed, the text would no longer sit
    // at the code named here. A code that is absent makes at() throw, which also fails the test.
    EXPECT_EQ(table.at(137), "Database locked.");
    EXPECT_EQ(table.at(917), "Kinect feature is unavailable.");
    EXPECT_EQ(table.at(924), "Kinect can not execute command. Retry once again.");
    // The range goes well past both ends of the table, whose codes run from 1 to 924, so negative
    // codes, all the gaps between the groups and the codes above the last one are tried as well.
    for (int code = -1100; code <= 2100; ++code) {
        // Zero is in neither group: it is not in the table, yet it gives an empty text instead of
        // the unknown one. The next test covers it.
        if (code == 0) continue;
        auto it = table.find(code);
        // Only the chosen side of the conditional is evaluated, so the end iterator is not
        // dereferenced for a gap. The code is put in the message because the loop itself would not
        // tell which one failed.
        EXPECT_EQ(CommErrorText(code), it == table.end() ? "Unknown error" : it->second) << "code " << code;
    }
    // Values beyond the scanned range. 65536 + 40 has the same low 16 bits as 40, so a lookup that
    // cut the code to 16 bits would answer "Device is not connected."; in the same way the lowest
    // integer would turn into 0 and give an empty text.
    for (int code : {INT32_MIN, INT32_MAX, 10050, 65536 + 40}) EXPECT_EQ(CommErrorText(code), "Unknown error");
}

TEST(CommErrors, SuccessHasNoTextAndShowsNothing) {
    EXPECT_EQ(CommErrorText(0), "");
    // 918 is the one hole between two depth-camera texts, where a table stored as a plain run
    // would slip.
    EXPECT_EQ(CommErrorText(918), "Unknown error");
    EXPECT_EQ(CommErrorText(-1), "Unknown error");
    // No answer is scripted here, since no box may be asked for. The false result tells the caller
    // that there was nothing to show.
    TScriptedDialogs dialogs;
    EXPECT_FALSE(ShowCommError(dialogs, 0));
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST(CommErrors, ShowCommErrorPutsTheTextInAnErrorBoxWithOK) {
    // One code from the table and one from the gap: a code without a text of its own still has to
    // bring up a box.
    for (int code : {2, 918}) {
        SCOPED_TRACE(code);
        // A new set of dialogs for each code, so that the count of one request below belongs to
        // this call alone.
        TScriptedDialogs dialogs;
        // The answer is laid down before the call, because the box is asked for and answered
        // inside ShowCommError.
        dialogs.AnswerMessage(mrOk);
        EXPECT_TRUE(ShowCommError(dialogs, code));
        // Has to stop the test when it fails, as the next line takes the first request.
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        const auto& box = dialogs.Requests()[0];
        EXPECT_EQ(box.Text, code == 2 ? "Internal driver error." : "Unknown error");
        EXPECT_EQ(box.Buttons, TMsgButtons::OK);
        EXPECT_EQ(box.Icon, TMsgIcon::Error);
        EXPECT_TRUE(dialogs.Failures().empty());
    }
}

}  // namespace
}  // namespace qmx
