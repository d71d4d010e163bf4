// The per-client event queues a host keeps for each client computer: what happened in the game and
// must reach the client with its next server frames.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A queue of events, each sent in as many frames as its first byte (the repeat byte) says. Entries
// are stored as the frame carries them: the repeat byte, then the payload.
template <int EntryBytes, int Capacity = 256> struct TEventQueue {
    static constexpr int EntrySize = EntryBytes;
    static constexpr int PayloadSize = EntryBytes - 1;
    // Writers add while the count is below this.
    static constexpr int Limit = Capacity - 1;
    int16_t Count = 0;
    uint8_t Entries[Capacity][EntryBytes] = {};

    bool Full() const { return Count >= Limit; }
    // A new entry at the end with its repeat byte set; nullptr when the queue is full.
    uint8_t *Append(uint8_t Repeat) {
        if (Full())
            return nullptr;
        uint8_t *e = Entries[Count++];
        std::memset(e, 0, EntryBytes);
        e[0] = Repeat;
        return e + 1;
    }
    // Removes every entry whose repeat byte is below 1, keeping the order of the rest.
    void RemoveSpent() {
        int16_t kept = 0;
        for (int16_t i = 0; i < Count; ++i)
            if (static_cast<int8_t>(Entries[i][0]) >= 1) {
                if (kept != i)
                    std::memcpy(Entries[kept], Entries[i], EntryBytes);
                ++kept;
            }
        Count = kept;
    }
};

// A list of events sent once, with the next frame built, then emptied.
template <int EntryBytes> struct TFrameList {
    static constexpr int EntrySize = EntryBytes;
    static constexpr int Limit = 255;
    int16_t Count = 0;
    uint8_t Entries[256][EntryBytes] = {};

    uint8_t *Append() {
        if (Count >= Limit)
            return nullptr;
        uint8_t *e = Entries[Count++];
        std::memset(e, 0, EntryBytes);
        return e;
    }
};

// A chat line waiting to be sent: the phrase voice, the speaking player, its serial and its text.
struct TChatQueueEntry {
    int8_t Repeat = 0;
    uint8_t Voice = 0;
    uint8_t Speaker = 0;
    uint8_t Serial = 0;
    std::string Text;
};
struct TChatQueue {
    static constexpr int Limit = 255;
    int16_t Count = 0;
    TChatQueueEntry Entries[256];
};

// A single notice for one player of a client; a new one overwrites the old.
struct TNoticeSlot {
    uint8_t Repeat = 0;
    uint8_t Serial = 0;
};
struct THurtNotice {
    int8_t Attacker = -1;
    uint8_t Kind = 0;
    uint8_t Repeat = 0;
    uint8_t Serial = 0;
};
struct TPickupNotice {
    int8_t Repeat = 0;
    uint8_t Position[3] = {};
    uint8_t Serial = 0;
};
struct TPlayerLeftNotice {
    int8_t Player = -1;
    uint8_t Repeat = 0;
    uint8_t Serial = 0;
};

constexpr int PickupNoticeKinds = 5; // mana, shield, sword, boots, vision
constexpr int PanelFlashSlots = 6;

// Everything a host has queued for one client and not yet sent often enough.
struct TClientEventQueues {
    TEventQueue<6, 21> ItemQueue1, ItemQueue2;
    TEventQueue<2, 32> KeyQueue;
    TEventQueue<6> CorpseQueue;
    TEventQueue<6> BombQueue;
    TEventQueue<6> FireTrapQueue;
    TEventQueue<6> FireTrapSprungQueue;
    TEventQueue<7> BurstQueue;
    TEventQueue<8> MagnetQueue;
    TEventQueue<6> TeleportQueue;
    TEventQueue<10> TeleportGoneQueue;
    TEventQueue<9> HeroActionQueue;
    TEventQueue<9> ProjectileQueue;
    TEventQueue<5> LightningQueue;
    TEventQueue<3> SwitchQueue;
    TEventQueue<12> SuckerFlightQueue;
    TEventQueue<12> SuckerShotQueue;
    TEventQueue<5> KillQueue;
    TChatQueue ChatQueue;
    TEventQueue<3> FightSoundQueue;
    TEventQueue<3> HitSoundQueue;
    // The third payload byte is the age, the fourth the sent flag (not part of the frame).
    TEventQueue<5> FlightQueue;
    TEventQueue<7> FlightHitQueue;
    TEventQueue<6> PickupSpawnQueue;
    TEventQueue<6> PickupGoneQueue;

    TFrameList<11> FootprintList;
    TFrameList<4> SplashList;
    TFrameList<11> CorpseList;
    TFrameList<4> FizzleList;
    TFrameList<5> SwitchList;
    TFrameList<1> PainSoundList;
    TFrameList<4> BeastSoundList;

    THurtNotice HurtNotice1, HurtNotice2;
    TNoticeSlot ManaFlowNotice1, ManaFlowNotice2;
    TNoticeSlot ManaTankNotice1, ManaTankNotice2;
    TNoticeSlot MessageSoundNotice;
    TPickupNotice PickupNotices1[PickupNoticeKinds], PickupNotices2[PickupNoticeKinds];
    uint8_t PanelFlashFlags1[PanelFlashSlots] = {}, PanelFlashFlags2[PanelFlashSlots] = {};
    TNoticeSlot PanelFlashNotices1[2], PanelFlashNotices2[2];
    TPlayerLeftNotice PlayerLeftNotice;
    int16_t InventoryRefresh1 = 0, InventoryRefresh2 = 0;
    int8_t ItemBagsRefresh = 0;
};
