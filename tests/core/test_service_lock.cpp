#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/service_lock.h"
#include "core/settings.h"
#include "platform/rtl/files.h"
#include "platform/components/inifiles.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string Hex(std::span<const uint8_t> b) {
    std::string s;
    char buf[3];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02x", x);
        s += buf;
    }
    return s;
}

std::string Oracle(const std::string& password, const std::string& saltHex, int iterations) {
    const auto r = test::RunCommand(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/pbkdf2_oracle.py' '" + password +
                                    "' " + saltHex + " " + std::to_string(iterations));
    EXPECT_EQ(r.ExitCode, 0);
    std::string out = r.Out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Published vectors: FIPS 180-2 (SHA-256), RFC 4231 case 2 (HMAC), RFC 7914
// section 11 (PBKDF2-HMAC-SHA256, 64-byte keys spanning two blocks).
TEST(LockHash, PublishedVectors) {
    EXPECT_EQ(Hex(Sha256(Bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(Sha256(Bytes(""))), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // 56 bytes: the padding spills into a second block.
    EXPECT_EQ(Hex(Sha256(Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Hex(HmacSha256(Bytes("Jefe"), Bytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");

    std::vector<uint8_t> dk(64);
    Pbkdf2HmacSha256("passwd", Bytes("salt"), 1, dk);
    EXPECT_EQ(Hex(dk),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    Pbkdf2HmacSha256("Password", Bytes("NaCl"), 80000, dk);
    EXPECT_EQ(Hex(dk),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

// The stored form agrees with Python's hashlib, the default included.
TEST(LockHash, StoredFormMatchesIndependentKdf) {
    const std::vector<uint8_t> salt = {0x51, 0xd3, 0xc0, 0xa7, 0xe2, 0xf4, 0x96, 0x8b,
                                       0x1c, 0x0d, 0x5e, 0x7f, 0xa3, 0xb2, 0x91, 0x64};
    EXPECT_EQ(std::string(kDefaultLockPasswordHash), Oracle("70318", "51d3c0a7e2f4968b1c0d5e7fa3b29164", 100000));
    EXPECT_EQ(HashLockPassword("70318", salt), kDefaultLockPasswordHash);
    EXPECT_EQ(HashLockPassword("Zażółć 1", salt, 1000), Oracle("Zażółć 1", "51d3c0a7e2f4968b1c0d5e7fa3b29164", 1000));
}

// The service access code's default is the hash of "47120583", as Python's
// hashlib makes it; it opens for that code alone.
TEST(ServiceCodeHash, DefaultIsTheHashOfTheBuiltInCode) {
    EXPECT_EQ(std::string(kDefaultServiceCodeHash), Oracle("47120583", "8e215c9307d46ab13fe85219c67da04b", 100000));
    EXPECT_TRUE(CheckLockPassword(kDefaultServiceCodeHash, "47120583"));
    for (const char* typed : {"4712058", "47120584", "447120583", "70318"})
        EXPECT_FALSE(CheckLockPassword(kDefaultServiceCodeHash, typed)) << typed;
}

TEST(LockPassword, DefaultAcceptsOnlyTheBuiltInPassword) {
    EXPECT_TRUE(CheckLockPassword(kDefaultLockPasswordHash, "70318"));
    // Whole text, character for character: no prefix, no extension, no blanks.
    for (const char* typed : {"", "7031", "703180", "70319", " 70318", "70318 ", "07318", "７0318"}) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(CheckLockPassword(kDefaultLockPasswordHash, typed));
        EXPECT_EQ(LockDialogResult(kDefaultLockPasswordHash, typed), kLockRefused);
    }
    EXPECT_EQ(LockDialogResult(kDefaultLockPasswordHash, "70318"), kLockUnlocked);
}

// A new password works under a fresh salt; the old one no longer does, and two
// hashes of one password differ.
TEST(LockPassword, ChangedHashWorks) {
    const std::string a = HashLockPassword("42917", 2000);
    const std::string b = HashLockPassword("42917", 2000);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$2000$", 0), 0u);
    for (const std::string& h : {a, b}) {
        EXPECT_TRUE(CheckLockPassword(h, "42917"));
        EXPECT_FALSE(CheckLockPassword(h, "70318"));
    }
}

// A damaged stored text unlocks nothing, not even an empty password; an
// iteration count beyond the limit is refused without running it.
TEST(LockPassword, MalformedStoredTextUnlocksNothing) {
    const std::string good = HashLockPassword("12345", 10);
    ASSERT_TRUE(CheckLockPassword(good, "12345"));
    const std::string key = good.substr(good.rfind('$') + 1);
    const std::string salt = good.substr(17, 32);
    for (const std::string& bad : {std::string(), std::string("70318"), std::string("$$$"),
                                   "pbkdf2-sha1$10$" + salt + "$" + key,  // unknown scheme
                                   "pbkdf2-sha256$0$" + salt + "$" + key,  // no iterations
                                   "pbkdf2-sha256$-10$" + salt + "$" + key,
                                   "pbkdf2-sha256$99999999$" + salt + "$" + key,  // too many
                                   "pbkdf2-sha256$10$" + salt + "$" + key.substr(1),  // odd length
                                   "pbkdf2-sha256$10$" + salt + "$" + key.substr(0, 16),  // key too short
                                   "pbkdf2-sha256$10$" + salt + "g$" + key,
                                   "pbkdf2-sha256$10$" + salt + "$" + key + "$x", "pbkdf2-sha256$10$" + salt}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CheckLockPassword(bad, "12345"));
        EXPECT_FALSE(CheckLockPassword(bad, ""));
    }
}

// A stored hash is never run with more iterations than the program's own:
// the right password under one more iteration unlocks nothing.
TEST(LockPassword, MoreIterationsThanTheProgramWritesUnlockNothing) {
    const std::vector<uint8_t> salt(16, 0x42);
    EXPECT_TRUE(CheckLockPassword(HashLockPassword("12345", salt, kLockPasswordIterations), "12345"));
    EXPECT_FALSE(CheckLockPassword(HashLockPassword("12345", salt, kLockPasswordIterations + 1), "12345"));
    EXPECT_EQ(StoredHashIterations(kDefaultServiceCodeHash), uint32_t(kLockPasswordIterations));
    EXPECT_EQ(StoredHashIterations("pbkdf2-sha256$10000000$aa$bb"), 10'000'000u);
    EXPECT_EQ(StoredHashIterations("pbkdf2-sha1$10$aa$bb"), std::nullopt);
    EXPECT_EQ(StoredHashIterations("pbkdf2-sha256$123456789$aa$bb"), std::nullopt);
    EXPECT_EQ(StoredHashIterations("not-a-hash$1"), std::nullopt);
}

// "Lock_Password" in "Service Parameter": the default when the file has none,
// a changed hash written and read back unchanged.
TEST(LockPassword, StoredTextRoundTripsThroughSettingsFile) {
    TTempFolder dir;
    const std::string ini = dir.Path() + "qmx.ini";
    const std::string points = dir.Path() + "defp.txt";

    TSettingsModel fresh;
    ASSERT_TRUE(fresh.LoadSettings(ini, points));
    EXPECT_EQ(fresh.LockPassword, kDefaultLockPasswordHash);
    ASSERT_TRUE(fresh.SaveSettings(ini, points));
    {
        TIniFile f(ini);
        EXPECT_EQ(f.ReadString("Service Parameter", "Lock_Password", "<none>"), kDefaultLockPasswordHash);
    }

    TSettingsModel m;
    m.LockPassword = HashLockPassword("98765");
    ASSERT_TRUE(m.SaveSettings(ini, points));
    TSettingsModel back;
    ASSERT_TRUE(back.LoadSettings(ini, points));
    EXPECT_EQ(back.LockPassword, m.LockPassword);
    EXPECT_TRUE(CheckLockPassword(back.LockPassword, "98765"));
    EXPECT_FALSE(CheckLockPassword(back.LockPassword, "70318"));
}

}  // namespace
}  // namespace qmx
