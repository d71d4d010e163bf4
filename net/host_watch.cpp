// The client's watch of its host in a level: the deadline of the state it waits in (see peer_deadlines.h).
#include "core/game_state.h"
#include "net/network.h"
#include "net/peer_deadlines.h"

THostWait HostWaitState = THostWait::None;
uint32_t HostWaitStart = 0;

THostWait HostWaitNow() {
    if (!NetGame || IsServer || InMenu || LevelOver || NetObject == nullptr)
        return THostWait::None;
    if (NetHoldState)
        return THostWait::Held;
    // The frame that began the pause is shown: the host sends nothing until the pause ends.
    if (Paused || PauseRequested)
        return THostWait::Paused;
    return THostWait::Playing;
}

uint32_t HostWaitLimitMs(THostWait Wait, uint32_t SessionTimeoutMs) {
    switch (Wait) {
    case THostWait::Held:
        return LoadWaitMs + SessionTimeoutMs;
    case THostWait::Starting:
        return EntryTransitionMs + SessionTimeoutMs;
    case THostWait::Playing:
        return SessionTimeoutMs;
    case THostWait::None:
    case THostWait::Paused:
        break;
    }
    return 0;
}

std::string WatchHost(bool FrameShown) {
    const uint32_t now = RelayClock();
    THostWait wait = HostWaitNow();
    // Play begins with the host's transition into the level, which sends no frame: until the first frame
    // comes the wait is the start's.
    if (wait == THostWait::Playing && !FrameShown &&
        (HostWaitState == THostWait::None || HostWaitState == THostWait::Held ||
         HostWaitState == THostWait::Starting))
        wait = THostWait::Starting;
    // Play waits from the last frame, the hold from its own start.
    if (wait != HostWaitState || (FrameShown && wait == THostWait::Playing)) {
        HostWaitState = wait;
        HostWaitStart = now;
        return {};
    }
    const uint32_t limit = HostWaitLimitMs(wait, NetObject != nullptr ? NetObject->Options.TimeoutMaxMs : 0);
    if (limit == 0 || now - HostWaitStart <= limit)
        return {};
    HostWaitState = THostWait::None;
    if (wait == THostWait::Held)
        return "The host did not begin the level within " + SecondsText(limit) + ": the game was left.";
    return "The host sent nothing of the game for " + SecondsText(limit) + ": the game was left.";
}
