/*
 * Drives the way to a network game as a small state machine that the caller polls: Begin returns
 * the first step, and Watch is called until it answers something other than Wait. After a Search
 * answer the machine is idle until the caller reports the started search through Searching, which
 * gives that search a full time allowance of its own. Failures end in GiveUp, which resets the
 * state and carries the reason.
 */
#include "core/join_steps.h"

#include "platform/clock.h"

TJoinSteps::TJoinSteps(std::function<uint32_t()> clock, IPv4NameLookup::Resolver resolve,
                       IPv4NameLookup::ThreadStarter start)
    : clock_(clock ? std::move(clock) : std::function<uint32_t()>(&GetTickCount)),
      resolve_(std::move(resolve)), start_(std::move(start)) {}

// A literal address leaves the state at Done, so Active is false and Watch answers Wait until
// Searching is called.
TJoinSteps::TStep TJoinSteps::Begin(const std::string &address, uint32_t giveUpMs) {
    Stop();
    name_ = address;
    giveUpMs_ = giveUpMs;
    uint32_t parsed = 0;
    if (ParseIPv4(address, parsed))
        return HostIPv4(parsed) ? TStep{TNext::Search, IPv4Text(parsed), {}}
                                : GiveUp(address + " is the address of no computer");
    // Numbers (also in the classic octal, hex and short forms) are an address of four decimal numbers or
    // nothing: no name server is asked about them.
    if (ClassicNumericAddress(address))
        return GiveUp(address + " is no IPv4 address");
    // Both parts must be set to be used; they are not moved from, so a later Begin can use them
    // again.
    lookup_ = resolve_ && start_ ? std::make_unique<IPv4NameLookup>(address, resolve_, start_)
                                 : std::make_unique<IPv4NameLookup>(address);
    step_ = TState::LookingUp;
    stepStart_ = clock_();
    return {TNext::LookUp, {}, {}};
}

void TJoinSteps::Searching(const std::string &address, uint16_t port) {
    lookup_.reset();
    searchAddress_ = address;
    searchPort_ = port;
    step_ = TState::Searching;
    stepStart_ = clock_();
}

TJoinSteps::TStep TJoinSteps::Watch(bool joined, bool heardAGame) {
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to 0x00000100 is 512
    // ms.
    const bool late = clock_() - stepStart_ >= giveUpMs_;
    if (step_ == TState::LookingUp) {
        uint32_t address = 0;
        std::string error;
        // The answer is taken before the time limit is looked at, so one found on the late tick
        // still counts.
        if (lookup_->Done(address, error)) {
            lookup_.reset();
            if (!error.empty())
                return GiveUp(name_ + ": " + error);
            if (!HostIPv4(address))
                return GiveUp(name_ + ": " + IPv4Text(address) + " is the address of no computer");
            step_ = TState::Done;
            return {TNext::Search, IPv4Text(address), {}};
        }
        if (late)
            return GiveUp(name_ + ": no answer from the name server within " + std::to_string(giveUpMs_) +
                          " ms");
    } else if (step_ == TState::Searching) {
        if (joined) {
            step_ = TState::Done;
            return {TNext::Joined, {}, {}};
        }
        if (late)
            return GiveUp((heardAGame ? "the game at " : "no game answered at ") + searchAddress_ + " port " +
                          std::to_string(searchPort_) + (heardAGame ? " could not be joined" : "") +
                          " within " + std::to_string(giveUpMs_) + " ms");
    }
    return {};
}

void TJoinSteps::Stop() {
    step_ = TState::Done;
    lookup_.reset();
}

TJoinSteps::TStep TJoinSteps::GiveUp(const std::string &reason) {
    Stop();
    return {TNext::GiveUp, {}, reason};
}
