#include "remote/pairing.hpp"

#include "remote/secret_tokens.hpp"

namespace kovalin::remote {

PairingCode::PairingCode(Generator generate) : generate_(std::move(generate)) {}

void PairingCode::renew(Clock::time_point now) {
    code_ = generate_();
    expires_at_ = now + pairing_code_lifetime;
}

void PairingCode::renew_if_expired(Clock::time_point now) {
    if (code_.empty() || now >= expires_at_) renew(now);
}

const std::string& PairingCode::current(Clock::time_point now) {
    renew_if_expired(now);
    return code_;
}

Clock::time_point PairingCode::expires_at(Clock::time_point now) {
    renew_if_expired(now);
    return expires_at_;
}

bool PairingCode::matches(std::string_view code, Clock::time_point now) {
    return equal_in_constant_time(current(now), code);
}

void WrongCodeLimit::forget_old(std::deque<Clock::time_point>& times, Clock::time_point now) const {
    while (!times.empty() && now - times.front() >= wrong_code_window) times.pop_front();
}

std::chrono::seconds WrongCodeLimit::wait_for(std::string_view address, Clock::time_point now) {
    const auto found = wrong_codes_.find(address);
    if (found == wrong_codes_.end()) return std::chrono::seconds(0);
    auto& times = found->second;
    forget_old(times, now);
    if (times.empty()) {
        wrong_codes_.erase(found);  // keeps the map as small as the addresses still waiting
        return std::chrono::seconds(0);
    }
    if (std::ssize(times) < wrong_codes_allowed) return std::chrono::seconds(0);
    // Rounded up, so a client that waits the seconds it was told is let in.
    return std::chrono::ceil<std::chrono::seconds>(times.front() + wrong_code_window - now);
}

void WrongCodeLimit::record_wrong_code(std::string_view address, Clock::time_point now) {
    // Addresses that went quiet are dropped, so many one-off addresses cannot grow the map.
    std::erase_if(wrong_codes_, [&](const auto& entry) { return now - entry.second.back() >= wrong_code_window; });
    auto& times = wrong_codes_[std::string(address)];
    forget_old(times, now);
    times.push_back(now);
}

}  // namespace kovalin::remote
