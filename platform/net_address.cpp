#include "platform/net_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

bool ParseIPv4(const std::string &text, uint32_t &address) {
    if (text.empty())
        return false;
    in_addr a{};
    if (inet_aton(text.c_str(), &a) == 0)
        return false;
    address = a.s_addr;
    return true;
}

std::string LocalHostName() {
    char buf[256] = {};
    if (gethostname(buf, sizeof(buf) - 1) != 0)
        return {};
    return buf;
}

std::string LocalIPv4Address() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string loopback, found;
    for (ifaddrs *i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *sin = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text)) == nullptr)
            continue;
        if ((ntohl(sin->sin_addr.s_addr) >> 24) == 127) {
            if (loopback.empty())
                loopback = text;
        } else if (found.empty()) {
            found = text;
        }
    }
    freeifaddrs(list);
    return found.empty() ? loopback : found;
}

std::vector<std::string> LocalIPv4Addresses() {
    std::vector<std::string> found, loopback;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs *i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0)
            continue;
        const auto *sin = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
        const std::string text = IPv4Text(sin->sin_addr.s_addr);
        if ((i->ifa_flags & IFF_LOOPBACK) != 0)
            loopback.push_back(text);
        else
            found.push_back(text);
    }
    freeifaddrs(list);
    return found.empty() ? loopback : found;
}

std::string IPv4Text(uint32_t address) {
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &a, text, sizeof(text)) == nullptr)
        return {};
    return text;
}
