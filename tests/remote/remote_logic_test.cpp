// The pairing code, the wrong-code limit and the secrets, without a server.

#include <gtest/gtest.h>

#include <set>

#include "remote/pairing.hpp"
#include "remote/secret_tokens.hpp"

namespace kovalin::testing {
namespace {

using remote::Clock;
using std::chrono::seconds;

// A fixed instant of 24*365*50 = 438000 hours past the clock's epoch. Every time in these tests is
// this instant plus a few seconds or minutes.
const Clock::time_point start = Clock::time_point(std::chrono::hours(24 * 365 * 50));

// Fifty secrets are generated; each must be 43 characters long, use only the URL-safe base64
// alphabet, and differ from every earlier one.
TEST(RemoteSecrets, AreLongRandomUrlSafeTextsKeptOnlyAsTheirSha256) {
    std::set<std::string> seen;
    for (int round = 0; round < 50; ++round) {
        const auto secret = remote::new_secret();
        EXPECT_EQ(secret.size(), 43u);  // 32 bytes in base64url without padding
        EXPECT_EQ(secret.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << secret;
        // insert().second is false for a text already in the set, so any repeat among the fifty
        // fails the test.
        EXPECT_TRUE(seen.insert(secret).second) << "repeated " << secret;
    }
    // secret_hash answers the lowercase hex SHA-256 of its text, checked here against a known
    // value.
    EXPECT_EQ(remote::secret_hash("abc"), "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212");
}

TEST(RemoteSecrets, PairingCodesAreSixDigitsAndVary) {
    std::set<std::string> seen;
    for (int round = 0; round < 50; ++round) {
        const auto code = remote::new_pairing_code();
        ASSERT_EQ(code.size(), 6u) << code;
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
        seen.insert(code);
    }
    // Fifty codes with more than 40 distinct values allow a few chance repeats, but they fail a
    // generator stuck on a small set of values.
    EXPECT_GT(seen.size(), 40u);
}

TEST(RemoteSecrets, ConstantTimeComparisonTellsEqualFromDifferent) {
    // The cases cover an equal pair, one differing last digit, a shorter text and an empty text.
    EXPECT_TRUE(remote::equal_in_constant_time("123456", "123456"));
    EXPECT_FALSE(remote::equal_in_constant_time("123456", "123457"));
    EXPECT_FALSE(remote::equal_in_constant_time("123456", "12345"));
    EXPECT_FALSE(remote::equal_in_constant_time("123456", ""));
}

// Codes "code-1", "code-2", ... in the order they are made.
remote::PairingCode counting_code() {
    // count is captured by value and the lambda is mutable, so the copy held inside the
    // PairingCode counts up on each call.
    return remote::PairingCode([count = 0]() mutable { return "code-" + std::to_string(++count); });
}

// A code first asked for at start expires at start+5min, and at 4:59 it is still current. At
// exactly 5 minutes it no longer matches and current() makes code-2. Its lifetime counts from its
// creation at 5 minutes, so it expires at 10.
TEST(PairingCode, LastsFiveMinutesThenAnotherReplacesIt) {
    auto code = counting_code();
    EXPECT_EQ(code.current(start), "code-1");
    EXPECT_EQ(code.expires_at(start), start + std::chrono::minutes(5));
    EXPECT_EQ(code.current(start + std::chrono::minutes(5) - seconds(1)), "code-1");
    EXPECT_TRUE(code.matches("code-1", start + std::chrono::minutes(4)));
    EXPECT_FALSE(code.matches("code-1", start + std::chrono::minutes(5)));
    EXPECT_EQ(code.current(start + std::chrono::minutes(5)), "code-2");
    EXPECT_EQ(code.expires_at(start + std::chrono::minutes(6)), start + std::chrono::minutes(10));
}

// Renewing at 2 minutes drops code-1 at once. code-2 then lives until 7 minutes, so it still
// matches at 6.
TEST(PairingCode, RenewingGivesANewCodeWithAFullLifetime) {
    auto code = counting_code();
    (void)code.current(start);
    code.renew(start + std::chrono::minutes(2));
    EXPECT_FALSE(code.matches("code-1", start + std::chrono::minutes(2)));
    EXPECT_TRUE(code.matches("code-2", start + std::chrono::minutes(6)));
}

// Wrong codes are recorded at 0–4 s. At 5 s the oldest is 5 s old, so the wait is 60−5 = 55 s. At
// 59.5 s only half a second remains, and it is reported as 1 s, so waits round up. At 60 s the
// first code is a minute old and the wait is zero.
TEST(WrongCodeLimit, FiveWrongCodesInAMinuteMakeThatAddressWaitUntilTheFirstIsAMinuteOld) {
    remote::WrongCodeLimit limit;
    for (int second = 0; second < 5; ++second) {
        EXPECT_EQ(limit.wait_for("10.0.0.7", start + seconds(second)), seconds(0)) << second;
        limit.record_wrong_code("10.0.0.7", start + seconds(second));
    }
    struct Case {
        const char* address;
        Clock::time_point at;
        seconds wait;
    };
    for (const auto& [address, at, wait] : std::vector<Case>{
             {"10.0.0.7", start + seconds(5), seconds(55)},
             {"10.0.0.7", start + std::chrono::milliseconds(59'500), seconds(1)},
             {"10.0.0.8", start + seconds(5), seconds(0)},  // another address is not held up
             {"10.0.0.7", start + seconds(60), seconds(0)},
         })
        EXPECT_EQ(limit.wait_for(address, at), wait) << address;
}

// At 13 s apart, when the sixth code is checked at 65 s, the first one, from 0 s, is older than a
// minute. Only four remain in the window, so five never fall within one minute.
TEST(WrongCodeLimit, WrongCodesSpreadOverMoreThanAMinuteNeverBlock) {
    remote::WrongCodeLimit limit;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto at = start + seconds(13 * attempt);
        EXPECT_EQ(limit.wait_for("fd00::5", at), seconds(0)) << attempt;
        limit.record_wrong_code("fd00::5", at);
    }
}

}  // namespace
}  // namespace kovalin::testing
