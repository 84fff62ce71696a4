#pragma once
// Where phones on the local network reach this computer.

#include <cstdint>
#include <string>
#include <vector>

namespace kovalin::remote {

// "http://ADDRESS:PORT/" for every up, non-loopback IPv4 and global IPv6 address of this machine
// (IPv4 first), then the loopback address, which only this computer reaches.
[[nodiscard]] std::vector<std::string> server_addresses(std::uint16_t port);

}  // namespace kovalin::remote
