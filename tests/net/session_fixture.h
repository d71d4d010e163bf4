// Session objects of one test process talking over 127.0.0.1: a host and its clients, each with a
// record of the events it fired. Every wait is bounded in passes and in time (wide enough for a
// loaded machine); nothing is sent beyond this machine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "net/session_object.h"
#include "platform/clock.h"

struct TSessionPeer {
    struct TData {
        DPID From;
        std::vector<uint8_t> Bytes;
    };
    TNetwork Net;
    std::vector<DPID> Joined, Quit;
    std::vector<TData> Data;
    int ServerQuit = 0, SessionLost = 0, GameStart = 0, ListChange = 0;

    explicit TSessionPeer(const NetSessionOptions &options) {
        Net.Options = options;
        Net.SearchPeriodMs = 20;
        Net.OnJoinPlayer = [this](DPID id) { Joined.push_back(id); };
        Net.OnPlayerQuit = [this](DPID id) { Quit.push_back(id); };
        Net.OnServerQuit = [this] { ++ServerQuit; };
        Net.OnSessionLost = [this] { ++SessionLost; };
        Net.OnGameStart = [this] { ++GameStart; };
        Net.OnListChange = [this] { ++ListChange; };
        Net.OnDataRecieve = [this](DPID from, const uint8_t *d, int32_t n) {
            Data.push_back({from, {d, d + n}});
        };
    }
    // The data that arrived from one sender.
    std::vector<std::vector<uint8_t>> DataFrom(DPID from) const {
        std::vector<std::vector<uint8_t>> out;
        for (const TData &d : Data)
            if (d.From == from)
                out.push_back(d.Bytes);
        return out;
    }
    void Send(DPID to, std::vector<uint8_t> bytes, bool guaranteed) {
        Net.NetSend(to, bytes.data(), static_cast<uint32_t>(bytes.size()), 65535, 0, guaranteed, true,
                    nullptr);
    }
};

// Options of the test sessions: local searches go to 127.255.255.255.
inline NetSessionOptions TestSessionOptions() {
    NetSessionOptions o;
    o.BroadcastAddress = "127.255.255.255";
    return o;
}

// Lets the given session objects work (search timers, receiving) until `done` answers true; false
// when it did not within `ms`.
inline bool PumpUntil(const std::function<bool()> &done, std::initializer_list<TSessionPeer *> peers,
                      uint32_t ms = 15000) {
    const uint32_t start = GetTickCount();
    for (int pass = 0; pass < 2000000; ++pass) {
        for (TSessionPeer *p : peers) {
            p->Net.TimerTick();
            p->Net.ReceiveNetMessages(100000);
        }
        if (done())
            return true;
        if (GetTickCount() - start > ms)
            return false;
        SleepMs(1);
    }
    return false;
}

// The client searches the host's port at `address` (empty: the local network) until it lists a session.
inline bool FindSession(TSessionPeer &client, TSessionPeer &host, const std::string &address) {
    client.Net.StartSessionSearch(address, host.Net.HostPort());
    return PumpUntil([&] { return client.Net.SessionCount() >= 1; }, {&client, &host});
}

// Searches and joins; true when the join succeeded.
inline bool FindAndJoin(TSessionPeer &client, TSessionPeer &host, const std::string &address,
                        const std::string &name) {
    if (!FindSession(client, host, address))
        return false;
    client.Net.LastError = 0;
    client.Net.JoinSession(0, name);
    return client.Net.LastError == 0 && client.Net.Joined;
}
