#include "net/ping_thread.h"

#include <exception>

#include "core/web_events.h"
#include "net/message_envelope.h"
#include "net/session_object.h"
#include "net/web_game_list.h"

std::unique_ptr<TPingThread> PingThreadObj;
PingMethod PingMethodChoice = PingMethod::Automatic;
UdpEchoTarget PingEchoTarget{0, {}};
// A lost echo costs this long before the next one; the game list screen fills in meanwhile.
uint32_t PingEchoTimeoutMs = 1000;
std::function<PingReply(const std::string &, const std::atomic<bool> &)> PingEchoStandIn;

namespace {
// The game's own echo: its port and application, unless a test gave others.
UdpEchoTarget EchoTarget() {
    if (PingEchoTarget.Port != 0)
        return PingEchoTarget;
    UdpEchoTarget target;
    target.Port = NetPort();
    target.Application = GameApplicationId;
    return target;
}
} // namespace

TPingThread::TPingThread()
    : choice_(PingMethodChoice), target_(EchoTarget()), timeoutMs_(PingEchoTimeoutMs),
      echo_(PingEchoStandIn) {
    thread_ = std::thread([this] { PingThreadRun(); });
}

TPingThread::~TPingThread() {
    PingThreadStop();
    WaitFor();
}

void TPingThread::PingThreadStop() {
    Stop.store(true);
}

void TPingThread::WaitFor() {
    if (thread_.joinable())
        thread_.join();
}

void TPingThread::PingThreadRun() {
    // The main thread rebuilds the list only after this thread has ended: reading it here needs no lock.
    const int32_t n = GameListCount;
    try {
        Pinger pinger(target_, echo_ ? PingMethod::None : choice_);
        method_.store(pinger.Method());
        for (int32_t i = 0; i < n && i < WebListCapacity; ++i) {
            const std::string address = GameList[i].IP;
            for (int attempt = 0; attempt < 3; ++attempt) {
                if (Stop.load())
                    break;
                const PingReply reply = echo_ ? echo_(address, Stop) : pinger.Echo(address, timeoutMs_, Stop);
                if (reply.Status == PingStatus::Error)
                    break; // the walk goes on with the next game
                IdIcmpClient1Reply(i, reply);
            }
            if (Stop.load())
                break;
        }
    } catch (const std::exception &) {
        // Nothing of the list is left half written: each reply is recorded whole.
    }
    finished_.store(true);
}

void StopPingThread() {
    if (PingThreadObj == nullptr)
        return;
    PingThreadObj->PingThreadStop();
    PingThreadObj->WaitFor();
    PingThreadObj.reset();
}

void StartPingThread() {
    StopPingThread();
    if (PingMethodChoice != PingMethod::None)
        PingThreadObj = std::make_unique<TPingThread>();
}
