// The way of --join to a game: the name of the address looked up, then the search at the address, each
// given up after a time on a clock of its own (the tick count; a test's own).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net_address.h"

class TJoinSteps {
public:
    enum class TNext {
        Wait,   // nothing to do yet
        LookUp, // the name is being looked up
        Search, // search the game at Address (dotted)
        Joined, // the join is done
        GiveUp, // the join is given up for Reason
    };
    struct TStep {
        TNext Next = TNext::Wait;
        std::string Address, Reason;
    };

    // The clock gives milliseconds (wrapping); the resolver and thread starter make the name look-ups.
    explicit TJoinSteps(std::function<uint32_t()> clock = {}, IPv4NameLookup::Resolver resolve = {},
                        IPv4NameLookup::ThreadStarter start = {});

    // Begins the way to the game at Address (an IPv4 address or a computer's name), each step given up
    // after GiveUpMs: Search at once for an address, LookUp for a name, GiveUp for numbers that are no
    // address.
    TStep Begin(const std::string &address, uint32_t giveUpMs);
    // The search at the address began now.
    void Searching(const std::string &address, uint16_t port);
    // Called each tick: the look-up's answer (Search or GiveUp), the search's end (Joined once joined;
    // GiveUp when its time ran out, saying whether a game answered at all), or Wait.
    TStep Watch(bool joined, bool heardAGame);
    // Ends the steps (after a give-up).
    void Stop();
    bool Active() const { return step_ != TState::Done; }

private:
    enum class TState { LookingUp, Searching, Done };
    TStep GiveUp(const std::string &reason);
    std::function<uint32_t()> clock_;
    IPv4NameLookup::Resolver resolve_;
    IPv4NameLookup::ThreadStarter start_;
    TState step_ = TState::Done;
    std::unique_ptr<IPv4NameLookup> lookup_;
    std::string name_, searchAddress_;
    uint16_t searchPort_ = 0;
    uint32_t stepStart_ = 0, giveUpMs_ = 0;
};
