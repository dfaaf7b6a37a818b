// The lock that guards the head's calibration coefficients in the
// configuration dialog. The password is kept in the settings file as a salted
// PBKDF2-HMAC-SHA256 hash and compared in constant time; the dialog itself
// only passes the typed text here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qmx {

// Stored form: "pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>".
// The default is the hash of "70318" under a fixed salt.
inline constexpr std::string_view kDefaultLockPasswordHash =
    "pbkdf2-sha256$100000$51d3c0a7e2f4968b1c0d5e7fa3b29164$"
    "939049cc498f422f34fe067ba80b68ef1939e45a09fa6533650d8b617e37da3d";
// The one iteration count the program writes. A settings file naming another
// is not taken (see StoredHashIterations), and no check runs more than these:
// each digit of the service code is checked on the window thread.
inline constexpr int kLockPasswordIterations = 100000;
// The service page's access code, eight digits typed on the main row of the
// keyboard ("Service_Code", same stored form); the default is the hash of
// "47120583" under a fixed salt.
inline constexpr std::string_view kDefaultServiceCodeHash =
    "pbkdf2-sha256$100000$8e215c9307d46ab13fe85219c67da04b$"
    "9dca80bee33c81cd6252d3a2100a36411105b7387bb541b1b5f1689f36ce7ad8";
// The lock dialog's edit takes at most this many characters.
inline constexpr int kLockPasswordMaxLength = 5;

// Modal results of the lock dialog.
inline constexpr int kLockUnlocked = 1;  // OK
inline constexpr int kLockRefused = 3;  // abort: wrong password, Cancel or close box

std::array<uint8_t, 32> Sha256(std::span<const uint8_t> data);
std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data);
// Fills out (any length) with the derived key.
void Pbkdf2HmacSha256(std::string_view password, std::span<const uint8_t> salt, uint32_t iterations,
                      std::span<uint8_t> out);

// The stored form of a password with the given salt.
std::string HashLockPassword(std::string_view password, std::span<const uint8_t> salt,
                             uint32_t iterations = kLockPasswordIterations);
// The same with 16 fresh random salt bytes from the system.
std::string HashLockPassword(std::string_view password, uint32_t iterations = kLockPasswordIterations);

// True when typed is the password stored was made from. A malformed stored
// text (empty, unknown scheme, bad hex, iterations outside
// 1..kLockPasswordIterations) unlocks nothing, and costs nothing to refuse.
bool CheckLockPassword(std::string_view stored, std::string_view typed);

// The iteration count a stored text names, when it has the stored form's
// scheme and a count of at most eight digits; nothing otherwise.
std::optional<uint32_t> StoredHashIterations(std::string_view stored);

// The lock dialog's Apply button: kLockUnlocked or kLockRefused.
int LockDialogResult(std::string_view stored, std::string_view typed);

}  // namespace qmx
