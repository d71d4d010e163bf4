#include "platform/net_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <thread>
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

struct IPv4NameLookup::Answer {
    std::mutex Lock;
    bool Done = false;
    uint32_t Address = 0;
    std::string Error;
};

namespace {

// A name of the top-level domain that is reserved never to resolve ("host.invalid", also with the root's
// dot).
bool ReservedInvalid(std::string name) {
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    const std::string tld = ".invalid";
    return strcasecmp(name.c_str(), "invalid") == 0 ||
           (name.size() > tld.size() &&
            strcasecmp(name.c_str() + name.size() - tld.size(), tld.c_str()) == 0);
}

void LookUp(const std::string &name, IPv4NameLookup::Answer &answer) {
    uint32_t address = 0;
    std::string error;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const int result = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (result == 0 && found != nullptr && found->ai_addr != nullptr)
        address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    else if (result == EAI_NONAME || result == 0)
        error = "no computer of that name";
    else
        error = gai_strerror(result);
    if (found != nullptr)
        freeaddrinfo(found);
    const std::lock_guard<std::mutex> hold(answer.Lock);
    answer.Address = address;
    answer.Error = error;
    answer.Done = true;
}

} // namespace

IPv4NameLookup::IPv4NameLookup(const std::string &name) : answer_(std::make_shared<Answer>()) {
    if (name.empty() || ReservedInvalid(name)) {
        answer_->Error = "no computer of that name";
        answer_->Done = true;
        return;
    }
    // The thread keeps the answer alive for as long as it runs.
    std::thread([name, answer = answer_] { LookUp(name, *answer); }).detach();
}

IPv4NameLookup::~IPv4NameLookup() = default;

bool IPv4NameLookup::Done(uint32_t &address, std::string &error) const {
    const std::lock_guard<std::mutex> hold(answer_->Lock);
    if (!answer_->Done)
        return false;
    address = answer_->Address;
    error = answer_->Error;
    return true;
}
