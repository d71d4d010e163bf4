// Host identity and IPv4 text addresses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Parses an IPv4 address of four decimal numbers from 0 to 255 separated by dots; a number with a leading
// zero, the short forms ("1.2.3", "2350") and hex are refused. `address` is in network byte order.
bool ParseIPv4(const std::string &text, uint32_t &address);
// True for an address one computer can have and be reached at: not "this network" (0.x.x.x), a multicast
// group or a reserved or broadcast address (224 and up). `address` is in network byte order.
bool HostIPv4(uint32_t address);
// True for text the classic socket library (and so a name server's library) would read as an address:
// digits and dots only, or its octal, hex and short forms ("0x7f.0.0.1").
bool ClassicNumericAddress(const std::string &text);
// This computer's name; empty when it cannot be read.
std::string LocalHostName();
// The first IPv4 address of this computer that is not a loopback one, else a loopback one; empty when
// there is none.
std::string LocalIPv4Address();
// Every IPv4 address of this computer's interfaces that are up, loopback ones only when there is no
// other; in the order the system lists them.
std::vector<std::string> LocalIPv4Addresses();
// The dotted text of an IPv4 address in network byte order.
std::string IPv4Text(uint32_t address);

// Looks up the IPv4 address of a computer's name (or a dotted address) on a thread of its own, so that a
// slow name server holds nothing up: the caller asks, tick by tick, whether the answer is in, and may give
// up on it. Names under ".invalid", which no name server may resolve, fail at once without asking one; an
// address of four decimal numbers is the answer at once, and other numbers are no name (they fail at once).
// A look-up whose thread cannot be started fails at once with the reason.
class IPv4NameLookup {
public:
    // Asks the name server (on the thread a ThreadStarter runs the work on) for the address of a name
    // (network byte order), or why there is none.
    using Resolver = std::function<void(const std::string &name, uint32_t &address, std::string &error)>;
    using ThreadStarter = std::function<void(std::function<void()> work)>;
    explicit IPv4NameLookup(const std::string &name);
    IPv4NameLookup(const std::string &name, Resolver resolve, ThreadStarter start);
    // Does not wait for an answer still to come: the thread ends on its own.
    ~IPv4NameLookup();
    IPv4NameLookup(const IPv4NameLookup &) = delete;
    IPv4NameLookup &operator=(const IPv4NameLookup &) = delete;
    // True once the answer is in: the address (network byte order) with an empty `error`, or why there is
    // none.
    bool Done(uint32_t &address, std::string &error) const;

    struct Answer; // shared with the thread

private:
    std::shared_ptr<Answer> answer_;
};
