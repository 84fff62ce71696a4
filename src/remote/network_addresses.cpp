/*
 * Lists the URLs at which phones can reach this machine's server. getifaddrs gives every interface
 * address; those reachable from the network are kept, with IPv4 sorted ahead of IPv6, and each
 * becomes an http URL with the port. Duplicates are dropped and the loopback URL is added last. If
 * getifaddrs fails, only the loopback URL is answered.
 */
#include "remote/network_addresses.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kovalin::remote {

namespace {

// Frees the interface list on every way out of server_addresses.
struct InterfaceListFree {
    void operator()(ifaddrs* list) const noexcept { freeifaddrs(list); }
};

// INET6_ADDRSTRLEN is large enough for either family. IPv6 is wrapped in brackets as URLs need,
// for example [2001:db8::1].
std::string address_text(const sockaddr* address) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* bytes = address->sa_family == AF_INET
                            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    if (inet_ntop(address->sa_family, bytes, text.data(), text.size()) == nullptr) return {};
    return address->sa_family == AF_INET ? std::string(text.data()) : "[" + std::string(text.data()) + "]";
}

// A phone's browser cannot use a link-local IPv6 address without a zone, so those are left out.
bool reachable_from_network(const ifaddrs& entry) {
    // Entries with no address, interfaces that are down, and loopback interfaces are skipped.
    if (entry.ifa_addr == nullptr || (entry.ifa_flags & IFF_UP) == 0 || (entry.ifa_flags & IFF_LOOPBACK) != 0)
        return false;
    if (entry.ifa_addr->sa_family == AF_INET) return true;
    if (entry.ifa_addr->sa_family != AF_INET6) return false;
    const auto& address = reinterpret_cast<const sockaddr_in6*>(entry.ifa_addr)->sin6_addr;
    return !IN6_IS_ADDR_LINKLOCAL(&address) && !IN6_IS_ADDR_LOOPBACK(&address);
}

std::vector<const sockaddr*> network_addresses(const ifaddrs* list) {
    std::vector<const sockaddr*> found;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        if (reachable_from_network(*entry)) found.push_back(entry->ifa_addr);
    // The key is false for IPv4, so IPv4 sorts first; a stable sort keeps the interface order
    // within each family.
    std::ranges::stable_sort(found, {}, [](const sockaddr* address) { return address->sa_family != AF_INET; });
    return found;
}

}  // namespace

std::vector<std::string> server_addresses(std::uint16_t port) {
    const auto suffix = ":" + std::to_string(port) + "/";
    std::vector<std::string> addresses;
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) == 0) {
        const std::unique_ptr<ifaddrs, InterfaceListFree> list(raw);
        for (const sockaddr* address : network_addresses(list.get())) {
            const auto url = "http://" + address_text(address) + suffix;
            // An address listed on two interface entries appears only once.
            if (std::ranges::find(addresses, url) == addresses.end()) addresses.push_back(url);
        }
    }
    // Added even when getifaddrs fails, so the list is never empty.
    addresses.push_back("http://127.0.0.1" + suffix);
    return addresses;
}

}  // namespace kovalin::remote
