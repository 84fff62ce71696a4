#pragma once
// The pairing code a phone enters once, and the limit on wrong codes. Plain logic with the time
// passed in, so tests can step the clock. Used on the event-loop thread only.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kovalin::remote {

using Clock = std::chrono::system_clock;

inline constexpr auto pairing_code_lifetime = std::chrono::minutes(5);
inline constexpr int wrong_codes_allowed = 5;
inline constexpr auto wrong_code_window = std::chrono::minutes(1);

// The current code; a new one replaces it when it has expired (checked whenever it is read, so no
// timer runs while nobody looks) and after every successful pairing.
class PairingCode {
public:
    using Generator = std::function<std::string()>;
    explicit PairingCode(Generator generate);

    [[nodiscard]] const std::string& current(Clock::time_point now);
    [[nodiscard]] Clock::time_point expires_at(Clock::time_point now);
    // True when `code` is the current one; compares in constant time.
    [[nodiscard]] bool matches(std::string_view code, Clock::time_point now);
    void renew(Clock::time_point now);

private:
    void renew_if_expired(Clock::time_point now);

    Generator generate_;
    std::string code_;
    Clock::time_point expires_at_{};
};

// At most `wrong_codes_allowed` wrong codes per client address in any `wrong_code_window`.
class WrongCodeLimit {
public:
    // How long `address` must wait before it may try a code; zero when it may try now.
    [[nodiscard]] std::chrono::seconds wait_for(std::string_view address, Clock::time_point now);
    void record_wrong_code(std::string_view address, Clock::time_point now);

private:
    void forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const;

    std::map<std::string, std::deque<Clock::time_point>, std::less<>> wrong_codes_;
};

}  // namespace kovalin::remote
