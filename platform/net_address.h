// Host identity and IPv4 text addresses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Parses a dotted IPv4 address the way the classic socket library does (also the short and hex
// forms); false for text it refuses. `address` is in network byte order.
bool ParseIPv4(const std::string &text, uint32_t &address);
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
// up on it. Names under ".invalid", which no name server may resolve, fail at once without asking one.
class IPv4NameLookup {
public:
    explicit IPv4NameLookup(const std::string &name);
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
