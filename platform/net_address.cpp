/*
 * Parses and prints IPv4 addresses, lists those of this machine, and resolves names without
 * holding up the caller. Addresses are kept as uint32_t in network byte order and turned to host
 * order only to look at single bytes. A lookup settles empty, reserved and numeric names in its
 * constructor and hands the rest to a thread. The two sides share one Answer, which the owner
 * polls through Done.
 */
#include "platform/net_address.h"

#include <arpa/inet.h>
#include <functional>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <system_error>
#include <thread>
#include <unistd.h>

bool ParseIPv4(const std::string &text, uint32_t &address) {
    uint32_t value = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && (at >= text.size() || text[at++] != '.'))
            return false;
        const size_t from = at;
        uint32_t number = 0;
        // Stopping after three digits keeps the number at 999 or less, and leaves the fourth digit
        // of "1234" where a dot or the end is required.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 3)
            number = number * 10 + static_cast<uint32_t>(text[at++] - '0');
        // One to three digits, no leading zero (which the classic library reads as octal), at most 255.
        if (at == from || number > 255 || (text[from] == '0' && at - from > 1))
            return false;
        value = value << 8 | number;
    }
    if (at != text.size())
        return false;
    address = htonl(value);
    return true;
}

bool HostIPv4(uint32_t address) {
    const uint32_t first = ntohl(address) >> 24;
    return first != 0 && first < 224;
}

bool ClassicNumericAddress(const std::string &text) {
    in_addr a{};
    return !text.empty() &&
           (text.find_first_not_of("0123456789.") == std::string::npos || inet_aton(text.c_str(), &a) != 0);
}

std::string LocalHostName() {
    // The zeroed buffer and the size less one keep the name terminated even when it is cut short.
    char buf[256] = {};
    if (gethostname(buf, sizeof(buf) - 1) != 0)
        return {};
    return buf;
}

// Gives the first address outside 127.x.x.x in the system's order, else the first loopback one,
// else an empty string.
std::string LocalIPv4Address() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string loopback, found;
    for (ifaddrs *i = list; i != nullptr; i = i->ifa_next) {
        // An interface without an address has a null pointer here, so that is tested before the
        // family is read.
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

// Goes by the interface flags: those that are down are skipped, and loopback addresses are
// returned only when there are no others.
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

// Held jointly by the lookup and its thread, so it lasts until both have let go. Once the thread
// runs, the other fields are touched only under Lock.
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
    // The leading dot makes the whole last label count: "a.invalid" matches, "notinvalid" does
    // not.
    const std::string tld = ".invalid";
    return strcasecmp(name.c_str(), "invalid") == 0 ||
           (name.size() > tld.size() &&
            strcasecmp(name.c_str() + name.size() - tld.size(), tld.c_str()) == 0);
}

// Sets either the address or the error, so an empty error means success. Only the first result is
// used.
void ResolveName(const std::string &name, uint32_t &address, std::string &error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing each address once per type.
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
}

// Nothing joins the thread, so destroying a lookup does not wait for a slow name server.
void StartDetachedThread(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

} // namespace

IPv4NameLookup::IPv4NameLookup(const std::string &name)
    : IPv4NameLookup(name, &ResolveName, &StartDetachedThread) {}

IPv4NameLookup::IPv4NameLookup(const std::string &name, Resolver resolve, ThreadStarter start)
    : answer_(std::make_shared<Answer>()) {
    // Needs no lock: it is used only before the work is started or after starting it has thrown.
    const auto fail = [this](const std::string &error) {
        answer_->Error = error;
        answer_->Done = true;
    };
    if (name.empty() || ReservedInvalid(name)) {
        fail("no computer of that name");
        return;
    }
    uint32_t address = 0;
    if (ParseIPv4(name, address)) {
        answer_->Address = address;
        answer_->Done = true;
        return;
    }
    // The name server's library reads these as addresses of the classic forms (octal, hex, short):
    // numbers are an address of four decimal numbers or nothing.
    if (ClassicNumericAddress(name)) {
        fail("no IPv4 address (four numbers from 0 to 255 separated by dots)");
        return;
    }
    // The thread keeps the answer alive for as long as it runs.
    try {
        // The work captures copies and a share of the answer, not `this`, so the lookup may be
        // destroyed meanwhile. The resolver fills locals and the lock is taken only afterwards, so
        // Done does not wait for the network.
        start([name, resolve = std::move(resolve), answer = answer_] {
            uint32_t found = 0;
            std::string error;
            resolve(name, found, error);
            const std::lock_guard<std::mutex> hold(answer->Lock);
            answer->Address = found;
            answer->Error = error;
            answer->Done = true;
        });
    } catch (const std::system_error &e) {
        fail(std::string("the name could not be looked up (no thread for it: ") + e.what() + ")");
    }
}

IPv4NameLookup::~IPv4NameLookup() = default;

// Leaves both outputs alone until the answer is there. The answer is not used up, so later calls
// return it again.
bool IPv4NameLookup::Done(uint32_t &address, std::string &error) const {
    const std::lock_guard<std::mutex> hold(answer_->Lock);
    if (!answer_->Done)
        return false;
    address = answer_->Address;
    error = answer_->Error;
    return true;
}
