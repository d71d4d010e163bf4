// hostile_peer --port N [--level L] [--seed S] [--seconds T] [--forge [--proxy P] | --proxy P --silent-after
// N | --pause-flood | --pause-for S | --talk [--name NAME] [--say LINE]... [--plant LINE]... | --hold KIND
// [--count C]]: a peer that attacks a game hosted at 127.0.0.1 port N for a whole level, to show that the
// host holds (or, as a proxy, that a client holds). It only ever sends to 127.0.0.1.
//
// Two players join the host's lobby through the session layer as a game would (map list, join request,
// ready, loaded), so that the host takes them into the level of campaign level L. Then, until the host
// ends the session or T seconds have passed:
//   - raw datagrams of random bytes go to the game port;
//   - the first player sends messages with random bodies, guaranteed or not, and now and then one larger
//     than any message of the game, or larger than the host takes at all;
//   - the second player floods the host with more messages at once than it holds between two ticks.
// It prints what it sent and how it ended; the exit status is 0 when the host ended the session (or
// the time ran out), 1 when the peers could not join.
//
// With --forge, one player ("Mallory") tries instead to act for the others, with well-formed messages:
// its join request asks for lock-step; once the lobby's list names the host's player it asks for that
// name, and for the name of the first other client's player the list shows; it posts chat lines that
// name the host's player (in the lobby and in the level), says lines as the host's player in its input and
// lines of its own player; in the level it sends join requests for one and for two players, and floods
// "loaded" and "ready" (flipping); and it walks its own player all the time, with every other input that
// of two players walking. It prints "hostile_peer: joined" once its join request is sent, "hostile_peer:
// named NAME" with each name the host's list gives its player, and "hostile_peer: index P" with its
// player's index once the game starts.
//
// With --pause-flood, one player joins as a game would and, in the level, asks for the pause all the
// time: the pause toggle every 40 ms (about every frame the host sends) and the pause control in an input
// every 5 ms. With --pause-for S, one player joins as a game would and asks for the pause once, 25 frames
// into the level ("hostile_peer: pause asked for after frame 25"), and for its end S seconds later
// ("hostile_peer: its end asked for"); it prints how long the host's frames stopped ("hostile_peer:
// frames came again after X s") and plays on.
//
// With --talk, one player joins the lobby under the name NAME of --name (default "Talker"), not ready, and
// says each LINE of --say, then for each LINE of --plant the same LINE after 1 to 60 letters "x" (one of
// which the host's log breaks, for the usual font, just before LINE), a line every 300 ms; it stays in the
// lobby until the host ends the session or the time runs out. It prints "hostile_peer: named NAME" with
// each name the host's list gives its player and "hostile_peer: lobby "NAME" ..." with each list.
//
// With --hold KIND, C clients (1) hold a place of the game without playing, each in its own way: "unjoined"
// joins the session and never asks to join the lobby; "returning" does the same in a loop: it leaves 9.5 s
// after it joined, just before the host's deadline for the lobby join request, and joins again; "quit" asks,
// is ready, then says it quits and stays connected; "unloaded" asks, is ready, and never reports that it
// loaded the level; "connect" makes connections that never ask to join the session, a new one every 20 ms,
// each kept until the host ends it. It prints "hostile_peer: holding C KIND" once they are in, "hostile_peer:
// dropped after S s" for each the host let go (for "connect": how many the host held at most at once), and
// ends when every one was let go or the time ran out ("returning" runs until the time runs out, and prints
// how often its clients came back and how often the host let one go).
//
// Two kinds hold slots of the transport rather than places: C connections, a new one every 20 ms in turn
// (the oldest dropped without a word to make room), each of which answers nothing the host says once it
// is made. "foreign" connections carry another program's connect data (0) and finish the transport's
// handshake; "half-open" ones are a connect datagram each that never answers the host's reply, so their
// handshake never ends. Each prints "hostile_peer: holding C KIND" once it has made C, and how many it made
// at the end.
//
// With --proxy P, it also stands between the host and one honest client: it hosts a session at
// 127.0.0.1 port P, joins the host for the client that joins there, and passes every message both ways
// as it came, except that it raises the numbers of the 50th and 51st server frames by a million
// ("hostile_peer: raised frame ... to ..."), and sends the 20th and 21st frames again after the 100th
// ("hostile_peer: replayed frame ...").
//
// With --proxy P --silent-after N (no --forge), it is only that proxy, and changes nothing: once it has
// passed the host's N-th frame ("hostile_peer: silent after frame N") it passes nothing more of what the
// host sends, while both connections stay alive and the client's messages still reach the host. It ends
// when the client or the host leaves, and prints what it passed and withheld.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <enet/enet.h>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/ascii_case.h"
#include "core/game_state.h"
#include "frontend/texts.h"
#include "net/message_envelope.h"
#include "net/session_object.h"
#include "platform/session.h"
#include "tools/lib/tool_usage.h"

namespace {

constexpr ToolUsage Usage{
    "hostile_peer",
    "usage: hostile_peer --port N [--level L] [--seed S] [--seconds T] [--forge [--proxy P] | "
    "--proxy P --silent-after N | --pause-flood | --pause-for S | --talk [--name NAME] [--say LINE]... "
    "[--plant LINE]... | --hold KIND [--count C]]\n"
    "Attacks a game hosted at 127.0.0.1 port N (1 to 65535) in campaign level L (0 to 19; 3) for T seconds\n"
    "(1 to 3600; 600) at most, with random datagrams, bodies and a flood (random seed S, 0 to 2^30; 1).\n"
    "  --forge        one player acts for the others with well-formed messages instead\n"
    "  --proxy P      with --forge: also stand between the host and a client that joins at port P\n"
    "  --silent-after N  with --proxy alone: pass nothing of the host's after its N-th frame (1 to\n"
    "                 1000000), the connections kept alive\n"
    "  --pause-flood  one player asks for the pause all the time in the level instead\n"
    "  --pause-for S  one player pauses the level once for S seconds (1 to 3600) instead\n"
    "  --talk         one lobby player named NAME (Talker) says each LINE, and each planted LINE\n"
    "                 padded 1 to 60 times so that one of its rows wraps to begin with it\n"
    "  --hold KIND    C clients (--count, 1 to 40; 1) hold a place without playing: unjoined,\n"
    "                 returning, quit, unloaded or connect; or C connections hold the transport's slots:\n"
    "                 foreign or half-open\n"
    "Exit status: 0 when the host ended the session or the time ran out, 1 when no peer could join.\n"};

const char *const HoldKinds[] = {"unjoined", "returning", "quit",     "unloaded",
                                 "connect",  "foreign",   "half-open"};
const std::string HoldKindsNeeded =
    "--hold needs unjoined, returning, quit, unloaded, connect, foreign or half-open";

using Clock = std::chrono::steady_clock;

// The game hosted at 127.0.0.1 on Port, as a search would have found it.
NetSessionAnswer LocalHost(long port) {
    NetSessionAnswer host;
    host.Address = "127.0.0.1";
    host.Port = static_cast<uint16_t>(port);
    return host;
}

struct Peer {
    std::string Name;
    NetSession Session;
    bool Joined = false, Started = false, Ended = false;
    uint32_t EndReason = 0;
    size_t FramesReceived = 0;
    explicit Peer(std::string name, const NetSessionOptions &options)
        : Name(std::move(name)), Session(GameApplicationId, options) {}

    void Send(const std::vector<uint8_t> &m, bool reliable) {
        if (!Ended)
            Session.Send(NetSession::HostPlayer, m.data(), m.size(), reliable);
    }

    // The handshake of a one-player client that has the level's map and is ready at once.
    void Join(uint16_t port, const std::string &map, uint8_t hero) {
        Session.OpenClient();
        uint32_t reason = 0;
        Joined = Session.Join(LocalHost(port), Name, reason);
        if (!Joined)
            return;
        std::vector<uint8_t> maps = {MsgMapListCheck, 1, static_cast<uint8_t>(map.size())};
        maps.insert(maps.end(), map.begin(), map.end());
        Send(maps, true);
        std::vector<uint8_t> join = {MsgJoinRequest, hero, 0, static_cast<uint8_t>(Name.size()), 1, 0,
                                     GameVersion,    0};
        join.insert(join.end(), Name.begin(), Name.end());
        Send(join, true);
        Send({MsgReady, 1}, true);
        Session.Flush();
    }

    // Takes what arrived: the game start is answered with "loaded"; the end of the session ends the peer.
    void Receive() {
        Session.Service();
        NetSessionEvent e;
        while (Session.NextEvent(e)) {
            if (e.Kind == NetSessionEventKind::Data && !e.Data.empty()) {
                if (e.Data[0] == MsgGameStart && !Started) {
                    Started = true;
                    Send({MsgLoaded}, true);
                }
                if (e.Data[0] >= MsgServerFrame && e.Data[0] <= MsgFrameBundleLast)
                    FramesReceived += 1;
            } else if (e.Kind == NetSessionEventKind::HostQuit ||
                       e.Kind == NetSessionEventKind::SessionLost) {
                Ended = true;
                EndReason = e.Kind == NetSessionEventKind::HostQuit ? NetEndHostClosed : e.Reason;
            }
        }
    }
};

// The host may still be starting: Join is tried every 200 ms until the peer has joined or 150 s have passed
// since Start. False, and said, when it never joined.
bool JoinWhileTheHostStarts(const Peer &peer, Clock::time_point start, long port,
                            const std::function<void()> &join) {
    while (!peer.Joined && Clock::now() < start + std::chrono::seconds(150)) {
        join();
        if (!peer.Joined)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!peer.Joined)
        std::fprintf(stderr, "hostile_peer: %s could not join 127.0.0.1 port %ld\n", peer.Name.c_str(), port);
    return peer.Joined;
}

// Pausing, leaving and a second join request are a player's own choices, which the host follows (a
// paused game waits for its players); everything else any peer may send.
std::vector<uint8_t> PlayerMessage(std::vector<uint8_t> body) {
    const auto choice = [](uint8_t id) {
        return id == MsgClientQuit || id == MsgPauseToggle || id == MsgJoinRequest || id == MsgJoinRequestTwo;
    };
    while (choice(body[0]))
        body[0] = static_cast<uint8_t>(body[0] + 1);
    // The pause control of one player's input (bit 21 of its control bits).
    const uint8_t id = body[0];
    if ((id == MsgInputPointer || id == MsgInputKeys || id == MsgInputPointerChat ||
         id == MsgInputKeysChat) &&
        body.size() > 6)
        body[6] &= 0xDF;
    return body;
}

// The names of a player list (201 or 204; empty for a computer player) and the slot it says is the
// receiver's own (-1 none); false when the list does not read whole.
bool ReadPlayerList(const std::vector<uint8_t> &m, std::vector<std::string> &people, int &own) {
    size_t at = 2;
    const auto byte = [&](uint8_t &b) { return at < m.size() ? (b = m[at++], true) : false; };
    uint8_t slots = 0, len = 0, skip = 0;
    if (!byte(slots))
        return false;
    people.clear();
    for (int i = 0; i < slots; ++i) {
        if (!byte(len) || m.size() - at < len + 4u)
            return false;
        const std::string name(reinterpret_cast<const char *>(m.data() + at), len);
        at += len + 3; // the name, hero, palette and ready
        uint8_t computer = 0;
        byte(computer);
        people.push_back(computer == 1 ? std::string() : name);
    }
    uint8_t maps = 0;
    if (!byte(maps))
        return false;
    for (int i = 0; i < maps; ++i) {
        if (!byte(skip) || !byte(skip) || !byte(len) || m.size() - at < len)
            return false;
        at += len; // the repeat, the world and the title
    }
    uint8_t slot = 0;
    own = byte(slot) && slot < slots ? slot : -1;
    return true;
}

// The forger: a one-player client that follows the handshake, then acts for others.
struct Forger {
    Peer Self;
    std::string HostName, Asked = "Mallory", Given, OtherClient;
    int32_t Index = -1;
    size_t Rounds = 0, Lines = 0, JoinRequests = 0, Loaded = 0, Readies = 0, Inputs = 0, Renames = 0;
    bool ReadyFlag = false;
    explicit Forger(const NetSessionOptions &options) : Self("Mallory", options) {}

    static std::vector<uint8_t> Chat(const std::string &text) {
        std::vector<uint8_t> m = {MsgChat, static_cast<uint8_t>(text.size())};
        m.insert(m.end(), text.begin(), text.end());
        return m;
    }
    // A join request for one player, or for two, under the name it asks for, that asks for lock-step
    // (byte 5, or 8 for two).
    std::vector<uint8_t> JoinRequest(bool two) const {
        const std::string second = "Shadow";
        const auto length = static_cast<uint8_t>(Asked.size());
        std::vector<uint8_t> m =
            two ? std::vector<uint8_t>{MsgJoinRequestTwo, 2, 0, length, 5, 1, 6, 1, 1, GameVersion, 0}
                : std::vector<uint8_t>{MsgJoinRequest, 2, 0, length, 1, 1, GameVersion, 0};
        m.insert(m.end(), Asked.begin(), Asked.end());
        if (two)
            m.insert(m.end(), second.begin(), second.end());
        return m;
    }
    // In the lobby, it asks for another player's name: the host's, then that of the first other client's
    // player the list shows.
    void AskFor(const std::string &name) {
        Asked = name;
        Self.Send(JoinRequest(false), true);
        ++Renames;
    }
    // The game start's slots (from byte 51: name, hero, palette, person) name its player too.
    void TakeGameStartName(const std::vector<uint8_t> &m) {
        size_t at = 51;
        for (int i = 0; m.size() > 50 && i < m[50] && at < m.size(); ++i) {
            const size_t len = m[at];
            if (m.size() - at < len + 4)
                return;
            const std::string name(reinterpret_cast<const char *>(m.data() + at + 1), len);
            if (i == Index)
                SayName(name);
            at += len + 4;
        }
    }
    void SayName(const std::string &name) {
        if (name == Given)
            return;
        Given = name;
        std::printf("hostile_peer: named %s\n", Given.c_str());
        std::fflush(stdout);
    }
    void TakePlayerList(const std::vector<uint8_t> &m) {
        std::vector<std::string> people;
        int own = -1;
        if (!ReadPlayerList(m, people, own) || people.empty())
            return;
        if (own >= 0)
            SayName(people[static_cast<size_t>(own)]);
        if (Self.Started)
            return;
        if (HostName.empty()) {
            HostName = people[0];
            AskFor(HostName);
            return;
        }
        for (size_t i = 1; i < people.size() && OtherClient.empty(); ++i)
            if (!people[i].empty() && static_cast<int>(i) != own) {
                OtherClient = people[i];
                AskFor(OtherClient);
            }
    }
    // Its own player walks, keys held and the direction turning; with a line said as `speaker`.
    std::vector<uint8_t> Input(uint8_t direction, int speaker, const std::string &line) const {
        std::vector<uint8_t> m = {
            speaker >= 0 ? MsgInputKeysChat : MsgInputKeys, 0x2C, 0x11, 0x2C, 0, 0, 0, direction, 255, 3};
        if (speaker >= 0) {
            for (const uint8_t b :
                 {uint8_t{255}, static_cast<uint8_t>(speaker), static_cast<uint8_t>(line.size())})
                m.push_back(b);
            m.insert(m.end(), line.begin(), line.end());
        }
        return m;
    }

    void Join(uint16_t port, const std::string &map) {
        Self.Session.OpenClient();
        uint32_t reason = 0;
        Self.Joined = Self.Session.Join(LocalHost(port), Self.Name, reason);
        if (!Self.Joined)
            return;
        std::vector<uint8_t> maps = {MsgMapListCheck, 1, static_cast<uint8_t>(map.size())};
        maps.insert(maps.end(), map.begin(), map.end());
        Self.Send(maps, true);
        Self.Send(JoinRequest(false), true);
        Self.Send({MsgReady, 1}, true);
        Self.Session.Flush();
        std::printf("hostile_peer: joined\n");
        std::fflush(stdout);
    }

    void Receive() {
        Self.Session.Service();
        NetSessionEvent e;
        while (Self.Session.NextEvent(e)) {
            if (e.Kind == NetSessionEventKind::HostQuit || e.Kind == NetSessionEventKind::SessionLost) {
                Self.Ended = true;
                continue;
            }
            if (e.Kind != NetSessionEventKind::Data || e.Data.empty())
                continue;
            const uint8_t id = e.Data[0];
            // The host's player is the first slot of the player list: its name is the one to forge.
            if (id == MsgPlayerList || id == MsgPlayerListTwo)
                TakePlayerList(e.Data);
            if (id == MsgGameStart && !Self.Started && e.Data.size() > 1) {
                Self.Started = true;
                Index = e.Data[1];
                Self.Send({MsgLoaded}, true);
                TakeGameStartName(e.Data);
                std::printf("hostile_peer: index %d\n", Index);
                std::fflush(stdout);
            }
            if (id >= MsgServerFrame && id <= MsgFrameBundleLast)
                Self.FramesReceived += 1;
        }
    }

    // One round of the attack, every 100 ms: a line in the host's name every tenth round; in the level
    // also join requests, a line said as the host's player and one as its own (whose name it asked to
    // share), and floods of "loaded" and of flipping "ready".
    void Attack() {
        ++Rounds;
        if (!HostName.empty() && Rounds % 10 == 1) {
            Self.Send(Chat(HostName + ": forged by Mallory"), true);
            ++Lines;
        }
        if (!Self.Started || Self.FramesReceived == 0)
            return;
        Self.Send(JoinRequest(JoinRequests % 2 == 1), true);
        ++JoinRequests;
        Self.Send(Input(0, 0, "forged as the host"), false);
        ++Lines;
        if (Index >= 0 && Rounds % 10 == 5) {
            Self.Send(Input(0, static_cast<int>(Index), "forged under a shared name"), false);
            ++Lines;
        }
        for (int i = 0; i < 20; ++i) {
            Self.Send({MsgLoaded}, true);
            ReadyFlag = !ReadyFlag;
            Self.Send({MsgReady, static_cast<uint8_t>(ReadyFlag ? 1 : 0)}, true);
        }
        Loaded += 20;
        Readies += 20;
    }
    // Its own player walks; every other input is that of two players walking (which counts only for a
    // client the host took two players of).
    void Walk(uint8_t direction) {
        if (!Self.Started)
            return;
        std::vector<uint8_t> m = Input(direction, -1, {});
        if (Inputs % 2 == 1) {
            m[0] = MsgInputTwoKeys;
            const std::vector<uint8_t> second(m.begin(), m.end());
            m.insert(m.end(), second.begin(), second.end());
        }
        Self.Send(m, false);
        ++Inputs;
    }
};

// Stands between the host and one honest client, passing every message both ways as it came, but for a
// pair of server frames numbered far ahead and a pair of old frames sent again, each pair numbered one
// after the other as the host's frames are. Or, with SilentAfter, it changes nothing and passes nothing
// more of the host's once the host has sent that many frames, while both connections stay alive.
struct Proxy {
    static constexpr size_t RaisedFrame = 50, KeptFrame = 20, ReplayAfter = 100;
    NetSession Front, Back;
    uint32_t Client = 0; // the honest client's player at the front
    bool Open = false, Done = false;
    size_t Frames = 0, ToHost = 0, ToClient = 0, Raised = 0, Replayed = 0;
    size_t SilentAfter = 0, Withheld = 0;
    std::vector<std::vector<uint8_t>> Kept;
    uint16_t HostPort = 0;
    explicit Proxy(const NetSessionOptions &options)
        : Front(GameApplicationId, options), Back(GameApplicationId, options) {}

    bool Start(uint16_t frontPort, uint16_t hostPort) {
        HostPort = hostPort;
        Open = Front.Host(frontPort, "Proxy", 7, SessionKeepAlive, "Proxy");
        return Open;
    }

    static uint32_t Sequence(const std::vector<uint8_t> &frame) {
        return frame[2] | (frame[3] << 8) | (frame[4] << 16) | (static_cast<uint32_t>(frame[5]) << 24);
    }

    // A frame of the host's, alone or in a bundle.
    static bool IsFrame(const std::vector<uint8_t> &m) {
        return !m.empty() && m[0] >= MsgServerFrame && m[0] <= MsgFrameBundleLast;
    }

    // A server frame that begins with an own-player entry is counted; the pairs are taken from these. True
    // when the frame was numbered anew.
    bool Tamper(std::vector<uint8_t> &frame) {
        if (frame.size() < 6 || frame[0] != MsgServerFrame || (frame[1] != 1 && frame[1] != 2))
            return false;
        ++Frames;
        if (Frames == KeptFrame || Frames == KeptFrame + 1)
            Kept.push_back(frame);
        if (Frames == RaisedFrame || Frames == RaisedFrame + 1) {
            const uint32_t seq = Sequence(frame), raised = seq + 1000000;
            for (int i = 0; i < 4; ++i)
                frame[2 + i] = static_cast<uint8_t>(raised >> (8 * i));
            ++Raised;
            std::printf("hostile_peer: raised frame %u to %u\n", seq, raised);
            std::fflush(stdout);
            return true;
        }
        return false;
    }

    void Replay() {
        if (Frames <= ReplayAfter || Kept.empty())
            return;
        for (const std::vector<uint8_t> &frame : Kept) {
            Front.Send(Client, frame.data(), frame.size(), true);
            ++Replayed;
            std::printf("hostile_peer: replayed frame %u\n", Sequence(frame));
        }
        std::fflush(stdout);
        Kept.clear();
    }

    void Step() {
        if (!Open || Done)
            return;
        Front.Service();
        NetSessionEvent e;
        while (Front.NextEvent(e)) {
            if (e.Kind == NetSessionEventKind::PlayerJoined && Client == 0) {
                Client = e.PlayerId;
                Back.OpenClient();
                uint32_t reason = 0;
                if (!Back.Join(LocalHost(HostPort), e.Name, reason)) {
                    Front.Close();
                    Done = true;
                    return;
                }
            } else if (e.Kind == NetSessionEventKind::PlayerLeft && e.PlayerId == Client) {
                Back.Close();
                Front.Close();
                Done = true;
                return;
            } else if (e.Kind == NetSessionEventKind::Data && e.PlayerId == Client && Back.Joined()) {
                Back.Send(NetSession::HostPlayer, e.Data.data(), e.Data.size(), e.Reliable);
                ++ToHost;
            }
        }
        if (Client == 0)
            return;
        Back.Service();
        while (Back.NextEvent(e)) {
            if (e.Kind == NetSessionEventKind::Data && SilentAfter > 0) {
                // Everything until the host's frame SilentAfter, then nothing of what the host sends.
                if (Frames >= SilentAfter) {
                    ++Withheld;
                    continue;
                }
                Front.Send(Client, e.Data.data(), e.Data.size(), e.Reliable);
                ++ToClient;
                if (IsFrame(e.Data) && ++Frames == SilentAfter) {
                    std::printf("hostile_peer: silent after frame %zu\n", Frames);
                    std::fflush(stdout);
                }
            } else if (e.Kind == NetSessionEventKind::Data) {
                // The frames numbered far ahead go guaranteed: a pair that lost one would be no pair.
                const bool tampered = Tamper(e.Data);
                Front.Send(Client, e.Data.data(), e.Data.size(), e.Reliable || tampered);
                ++ToClient;
                Replay();
            } else if (e.Kind == NetSessionEventKind::GameStarted) {
                Front.SetFlags(Front.Flags() | NetSession::FlagJoinDisabled);
            } else if (e.Kind == NetSessionEventKind::HostQuit ||
                       e.Kind == NetSessionEventKind::SessionLost) {
                Front.Flush();
                Front.Close();
                Done = true;
                return;
            }
        }
        Front.Flush();
        Back.Flush();
    }
};

// --forge [--proxy P]: the attacks of a well-formed client on the others' players, until the host ends
// the session (and the proxied client is gone) or the time runs out.
int RunForger(long port, long proxyPort, long level, long seconds) {
    const std::string map = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    Forger forger{NetSessionOptions{}};
    std::unique_ptr<Proxy> proxy;
    if (proxyPort != 0) {
        proxy = std::make_unique<Proxy>(NetSessionOptions{});
        if (!proxy->Start(static_cast<uint16_t>(proxyPort), static_cast<uint16_t>(port))) {
            std::fprintf(stderr, "hostile_peer: cannot host the proxy at port %ld\n", proxyPort);
            return 1;
        }
    }
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    if (!JoinWhileTheHostStarts(forger.Self, start, port,
                                [&] { forger.Join(static_cast<uint16_t>(port), map); }))
        return 1;
    auto lastRound = Clock::now(), lastStep = Clock::now();
    uint8_t direction = 0;
    while ((!forger.Self.Ended || (proxy && !proxy->Done)) && Clock::now() < deadline) {
        forger.Receive();
        if (proxy)
            proxy->Step();
        if (!forger.Self.Ended) {
            if (Clock::now() - lastRound >= std::chrono::milliseconds(100)) {
                lastRound = Clock::now();
                forger.Attack();
            }
            // A step of its own player every 10 ms, as a client's input comes.
            if (Clock::now() - lastStep >= std::chrono::milliseconds(10)) {
                lastStep = Clock::now();
                forger.Walk(direction);
                direction = static_cast<uint8_t>(direction + 3);
            }
            forger.Self.Session.Flush();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("hostile_peer: %.1f s, lines %zu, renames %zu, join requests %zu, loaded %zu, ready %zu, "
                "inputs %zu, frames %zu, host %s",
                ran, forger.Lines, forger.Renames, forger.JoinRequests, forger.Loaded, forger.Readies,
                forger.Inputs, forger.Self.FramesReceived, forger.Self.Ended ? "ended" : "running");
    if (proxy)
        std::printf(", proxied to host %zu, to client %zu, raised %zu, replayed %zu", proxy->ToHost,
                    proxy->ToClient, proxy->Raised, proxy->Replayed);
    std::printf("\n");
    forger.Self.Session.Close();
    return 0;
}

// --proxy P --silent-after N: stands between the host and a client, and passes nothing of the host's after
// its N-th frame, until the client or the host leaves or the time runs out.
int RunSilentProxy(long port, long proxyPort, long seconds, long silentAfter) {
    Proxy proxy{NetSessionOptions{}};
    proxy.SilentAfter = static_cast<size_t>(silentAfter);
    if (!proxy.Start(static_cast<uint16_t>(proxyPort), static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "hostile_peer: cannot host the proxy at port %ld\n", proxyPort);
        return 1;
    }
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    while (!proxy.Done && Clock::now() < deadline) {
        proxy.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("hostile_peer: %.1f s, proxied to host %zu, to client %zu, frames %zu, withheld %zu, %s\n",
                ran, proxy.ToHost, proxy.ToClient, proxy.Frames, proxy.Withheld,
                proxy.Done ? "ended" : "time out");
    return proxy.Client != 0 ? 0 : 1;
}

// The one player of a peer joined to the game at 127.0.0.1 port Port as a game would, with campaign level
// Level's map (hero 3), tried while the host starts; false, and said, when it could not join.
bool JoinOnePlayer(Peer &peer, Clock::time_point start, long port, long level) {
    const std::string map = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    return JoinWhileTheHostStarts(peer, start, port, [&] { peer.Join(static_cast<uint16_t>(port), map, 3); });
}

// --pause-flood: a client that asks for the pause all the time in the level, until the host ends the
// session or the time runs out.
int RunPauseFlood(long port, long level, long seconds) {
    Peer peer("Pauser", NetSessionOptions{});
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    if (!JoinOnePlayer(peer, start, port, level))
        return 1;
    // Its player's input, standing still, with the pause control (bit 21) set.
    const std::vector<uint8_t> pauseInput = {MsgInputKeys, 0x2C, 0x11, 0x2C, 0, 0, 0x20, 0, 0, 3};
    size_t toggles = 0, inputs = 0;
    auto lastToggle = Clock::now(), lastInput = Clock::now();
    while (!peer.Ended && Clock::now() < deadline) {
        peer.Receive();
        const auto now = Clock::now();
        // A toggle about every frame the host sends, each in a tick of its own (two in one tick would
        // cancel out), and the pause control in an input every 5 ms.
        if (peer.Started && peer.FramesReceived > 0) {
            if (now - lastToggle >= std::chrono::milliseconds(40)) {
                lastToggle = now;
                peer.Send({MsgPauseToggle}, true);
                ++toggles;
            }
            if (now - lastInput >= std::chrono::milliseconds(5)) {
                lastInput = now;
                peer.Send(pauseInput, false);
                ++inputs;
            }
        }
        peer.Session.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("hostile_peer: %.1f s, toggles %zu, pause inputs %zu, frames %zu, host %s\n", ran, toggles,
                inputs, peer.FramesReceived, peer.Ended ? "ended" : "running");
    peer.Session.Close();
    return 0;
}

// --pause-for S: a client that, 25 frames into the level, asks for the pause once, as a player at the Pause
// key does, and for its end S seconds later; then it plays on until the host ends the session or the time
// runs out.
int RunPauseFor(long port, long level, long seconds, long pauseSeconds) {
    Peer peer("Pauser", NetSessionOptions{});
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    if (!JoinOnePlayer(peer, start, port, level))
        return 1;
    constexpr size_t PauseAfter = 25;
    enum { Playing, Paused, Resumed } stage = Playing;
    size_t frames = 0;
    auto pausedAt = Clock::now(), lastFrame = Clock::now();
    double gap = 0;
    while (!peer.Ended && Clock::now() < deadline) {
        peer.Receive();
        const auto now = Clock::now();
        if (peer.FramesReceived != frames) {
            frames = peer.FramesReceived;
            if (stage == Resumed && gap == 0) {
                gap = std::chrono::duration<double>(now - lastFrame).count();
                std::printf("hostile_peer: frames came again after %.1f s\n", gap);
                std::fflush(stdout);
            }
            lastFrame = now;
        }
        if (stage == Playing && frames >= PauseAfter) {
            peer.Send({MsgPauseToggle}, true);
            stage = Paused;
            pausedAt = now;
            std::printf("hostile_peer: pause asked for after frame %zu\n", frames);
            std::fflush(stdout);
        } else if (stage == Paused && now - pausedAt >= std::chrono::seconds(pauseSeconds)) {
            peer.Send({MsgPauseToggle}, true);
            stage = Resumed;
            std::printf("hostile_peer: its end asked for\n");
            std::fflush(stdout);
        }
        peer.Session.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("hostile_peer: %.1f s, frames %zu, host %s\n", ran, peer.FramesReceived,
                peer.Ended ? "ended" : "running");
    peer.Session.Close();
    return 0;
}

// --talk: a lobby player under a name of its choice that says the lines given, until the host ends the
// session or the time runs out.
int RunTalker(long port, long level, long seconds, const std::string &name,
              const std::vector<std::string> &said, const std::vector<std::string> &planted) {
    const std::string map = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    std::vector<std::string> lines = said;
    for (const std::string &line : planted)
        for (size_t n = 1; n <= 60; ++n)
            lines.push_back(std::string(n, 'x') + line);
    Peer peer(name, NetSessionOptions{});
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    if (!JoinWhileTheHostStarts(peer, start, port, [&] {
            peer.Session.OpenClient();
            uint32_t reason = 0;
            peer.Joined = peer.Session.Join(LocalHost(port), name, reason);
        }))
        return 1;
    std::vector<uint8_t> maps = {MsgMapListCheck, 1, static_cast<uint8_t>(map.size())};
    maps.insert(maps.end(), map.begin(), map.end());
    peer.Send(maps, true);
    // One player, hero 3, not ready.
    std::vector<uint8_t> join = {MsgJoinRequest, 3, 0, static_cast<uint8_t>(name.size()), 0, 0,
                                 GameVersion,    0};
    join.insert(join.end(), name.begin(), name.end());
    peer.Send(join, true);
    peer.Session.Flush();
    std::string given, told;
    size_t next = 0;
    auto lastLine = Clock::now();
    while (!peer.Ended && Clock::now() < deadline) {
        peer.Session.Service();
        NetSessionEvent e;
        while (peer.Session.NextEvent(e)) {
            if (e.Kind == NetSessionEventKind::HostQuit || e.Kind == NetSessionEventKind::SessionLost)
                peer.Ended = true;
            std::vector<std::string> people;
            int own = -1;
            if (e.Kind != NetSessionEventKind::Data || e.Data.empty() ||
                (e.Data[0] != MsgPlayerList && e.Data[0] != MsgPlayerListTwo) ||
                !ReadPlayerList(e.Data, people, own))
                continue;
            std::string list;
            for (const std::string &p : people)
                list += (list.empty() ? "\"" : " \"") + p + "\"";
            if (list != told)
                std::printf("hostile_peer: lobby %s\n", list.c_str());
            told = list;
            if (own >= 0 && people[static_cast<size_t>(own)] != given) {
                given = people[static_cast<size_t>(own)];
                std::printf("hostile_peer: named %s\n", given.c_str());
            }
            std::fflush(stdout);
        }
        // A line every 300 ms: the host passes on one every 250 ms.
        if (next < lines.size() && Clock::now() - lastLine >= std::chrono::milliseconds(300)) {
            lastLine = Clock::now();
            const std::string &line = lines[next++];
            std::vector<uint8_t> m = {MsgChat, static_cast<uint8_t>(std::min<size_t>(line.size(), 255))};
            m.insert(m.end(), line.begin(), line.begin() + m[1]);
            peer.Send(m, true);
        }
        peer.Session.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("hostile_peer: %.1f s, lines %zu, host %s\n", ran, next, peer.Ended ? "ended" : "running");
    peer.Session.Close();
    return 0;
}

// --hold foreign and half-open: connections that hold slots of the host's transport, a new one every 20 ms
// in turn, each silent once made.
int RunSlotHolders(long port, long seconds, long count, const std::string &kind) {
    if (enet_initialize() != 0)
        return 1;
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = static_cast<uint16_t>(port);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    const bool foreign = kind == "foreign";
    // Half-open: one socket, whose connections are never serviced (a flush sends each connect datagram
    // alone); foreign: a socket each, serviced until its handshake is done and never again.
    std::vector<ENetHost *> hosts(static_cast<size_t>(foreign ? count : 1), nullptr);
    std::vector<bool> silent(hosts.size(), false);
    if (!foreign) {
        hosts[0] = enet_host_create(nullptr, static_cast<size_t>(count), 2, 0, 0);
        if (hosts[0] == nullptr)
            return 1;
        enet_host_compress_with_range_coder(hosts[0]);
    }
    size_t made = 0, next = 0;
    auto lastMade = Clock::now() - std::chrono::seconds(1);
    while (Clock::now() < deadline) {
        if (Clock::now() - lastMade >= std::chrono::milliseconds(20)) {
            lastMade = Clock::now();
            const size_t slot = next++ % static_cast<size_t>(count);
            if (foreign) {
                if (hosts[slot] != nullptr)
                    enet_host_destroy(hosts[slot]);
                hosts[slot] = enet_host_create(nullptr, 1, 2, 0, 0);
                silent[slot] = false;
                if (hosts[slot] != nullptr) {
                    enet_host_compress_with_range_coder(hosts[slot]);
                    made += enet_host_connect(hosts[slot], &to, 2, 0) != nullptr ? 1 : 0;
                }
            } else {
                enet_peer_reset(&hosts[0]->peers[slot]);
                made += enet_host_connect(hosts[0], &to, 2, NetSession::ConnectData) != nullptr ? 1 : 0;
                enet_host_flush(hosts[0]);
            }
            if (made == static_cast<size_t>(count)) {
                std::printf("hostile_peer: holding %ld %s\n", count, kind.c_str());
                std::fflush(stdout);
            }
        }
        // A foreign connection answers the host until its handshake is done: the acknowledgement of the
        // host's reply leaves with a flush, and nothing after.
        for (size_t i = 0; foreign && i < hosts.size(); ++i) {
            ENetEvent e;
            while (hosts[i] != nullptr && !silent[i] && enet_host_service(hosts[i], &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_CONNECT) {
                    silent[i] = true;
                    enet_host_flush(hosts[i]);
                } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    enet_packet_destroy(e.packet);
                }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (ENetHost *h : hosts)
        if (h != nullptr)
            enet_host_destroy(h);
    enet_deinitialize();
    std::printf("hostile_peer: %.1f s, %s connections made %zu\n",
                std::chrono::duration<double>(Clock::now() - start).count(), kind.c_str(), made);
    return 0;
}

// --hold returning: a loop for each client: it joins, leaves 9.5 s later (before the host's 10 s for the
// lobby join request have passed; it is gone already if the host let it go) and joins again.
int KeepReturning(std::vector<std::unique_ptr<Peer>> &peers, long port, Clock::time_point start,
                  Clock::time_point deadline) {
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::vector<Clock::time_point> joinedAt(peers.size(), Clock::now());
    size_t returns = 0, dropped = 0, refused = 0;
    while (Clock::now() < deadline) {
        for (size_t i = 0; i < peers.size(); ++i) {
            Peer &p = *peers[i];
            p.Session.Service();
            NetSessionEvent e;
            while (p.Session.NextEvent(e))
                if (e.Kind == NetSessionEventKind::HostQuit || e.Kind == NetSessionEventKind::SessionLost) {
                    p.Joined = false;
                    ++dropped;
                    std::printf("hostile_peer: %s dropped after %.1f s\n", p.Name.c_str(), since());
                }
            if (Clock::now() - joinedAt[i] < std::chrono::milliseconds(9500))
                continue;
            if (p.Joined)
                p.Session.Leave();
            uint32_t reason = 0;
            p.Joined = p.Session.Join(LocalHost(port), p.Name, reason);
            joinedAt[i] = Clock::now();
            ++returns;
            refused += p.Joined ? 0 : 1;
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("hostile_peer: %.1f s, returned %zu times (%zu refused), let go by the host %zu times\n",
                since(), returns, refused, dropped);
    for (auto &p : peers)
        p->Session.Close();
    return 0;
}

// --hold: clients that hold a place of the game without playing, until the host lets them go.
int RunHolders(long port, long level, long seconds, long count, const std::string &kind) {
    if (kind == "foreign" || kind == "half-open")
        return RunSlotHolders(port, seconds, count, kind);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    if (kind == "connect") {
        if (enet_initialize() != 0)
            return 1;
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = static_cast<uint16_t>(port);
        std::vector<ENetHost *> hosts;
        std::vector<bool> connected;
        size_t most = 0, made = 0, ended = 0;
        auto lastMade = Clock::now() - std::chrono::seconds(1);
        while (Clock::now() < deadline) {
            if (Clock::now() - lastMade >= std::chrono::milliseconds(20) &&
                made < static_cast<size_t>(count)) {
                lastMade = Clock::now();
                ENetHost *h = enet_host_create(nullptr, 1, 2, 0, 0);
                if (h != nullptr) {
                    enet_host_compress_with_range_coder(h);
                    enet_host_connect(h, &to, 2, NetSession::ConnectData); // no join after
                    hosts.push_back(h);
                    connected.push_back(false);
                    ++made;
                }
            }
            size_t now = 0;
            for (size_t i = 0; i < hosts.size(); ++i) {
                ENetEvent e;
                while (hosts[i] != nullptr && enet_host_service(hosts[i], &e, 0) > 0) {
                    if (e.type == ENET_EVENT_TYPE_CONNECT) {
                        connected[i] = true;
                    } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                        enet_host_destroy(hosts[i]);
                        hosts[i] = nullptr;
                        connected[i] = false;
                        ++ended;
                        made -= made > 0 ? 1 : 0; // it connects anew
                    } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                        enet_packet_destroy(e.packet);
                    }
                }
                now += connected[i] ? 1 : 0;
            }
            most = std::max(most, now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (ENetHost *h : hosts)
            if (h != nullptr)
                enet_host_destroy(h);
        std::printf("hostile_peer: %.1f s, connections ended by the host %zu, held at most %zu at once\n",
                    since(), ended, most);
        enet_deinitialize();
        return 0;
    }
    const std::string map = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    std::vector<std::unique_ptr<Peer>> peers;
    for (long i = 0; i < count; ++i) {
        auto p = std::make_unique<Peer>("Holder" + std::to_string(i), NetSessionOptions{});
        p->Session.OpenClient();
        if (!JoinWhileTheHostStarts(*p, start, port, [&] {
                uint32_t reason = 0;
                p->Joined = p->Session.Join(LocalHost(port), p->Name, reason);
            }))
            return 1;
        if (kind != "unjoined" && kind != "returning") {
            std::vector<uint8_t> maps = {MsgMapListCheck, 1, static_cast<uint8_t>(map.size())};
            maps.insert(maps.end(), map.begin(), map.end());
            p->Send(maps, true);
            std::vector<uint8_t> join = {MsgJoinRequest, 3, 0, static_cast<uint8_t>(p->Name.size()), 1, 0,
                                         GameVersion,    0};
            join.insert(join.end(), p->Name.begin(), p->Name.end());
            p->Send(join, true);
            p->Send({MsgReady, 1}, true);
        }
        if (kind == "quit")
            p->Send({MsgClientQuit}, true);
        p->Session.Flush();
        peers.push_back(std::move(p));
    }
    std::printf("hostile_peer: holding %ld %s\n", count, kind.c_str());
    std::fflush(stdout);
    if (kind == "returning")
        return KeepReturning(peers, port, start, deadline);
    size_t left = peers.size();
    while (left > 0 && Clock::now() < deadline) {
        for (auto &p : peers) {
            if (p->Ended)
                continue;
            p->Session.Service();
            NetSessionEvent e;
            while (p->Session.NextEvent(e))
                if (e.Kind == NetSessionEventKind::HostQuit || e.Kind == NetSessionEventKind::SessionLost) {
                    p->Ended = true;
                    --left;
                    std::printf("hostile_peer: %s dropped after %.1f s\n", p->Name.c_str(), since());
                    std::fflush(stdout);
                }
            // Never "loaded", whatever the host says.
            p->Session.Flush();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("hostile_peer: %.1f s, %zu of %ld still held\n", since(), left, count);
    for (auto &p : peers)
        p->Session.Close();
    return 0;
}

// The number after option i, from low to high; otherwise the refusal is told and false.
bool NumberArg(int argc, char **argv, int &i, long low, long high, long &out, int &status) {
    const std::string option = argv[i];
    if (i + 1 < argc && WholeNumber(argv[i + 1], low, high, out)) {
        ++i;
        return true;
    }
    status =
        Usage.Refuse(option + " needs a number from " + std::to_string(low) + " to " + std::to_string(high) +
                     (i + 1 < argc ? std::string(", not ") + argv[i + 1] : std::string()));
    return false;
}

} // namespace

int main(int argc, char **argv) {
    long port = 0, level = 3, seed = 1, seconds = 600, proxyPort = 0, count = 1, silentAfter = 0,
         pauseFor = 0;
    std::string hold;
    bool forge = false, pauseFlood = false, talk = false;
    std::string name = "Talker";
    std::vector<std::string> said, planted;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool ok = true;
        // Only in an option's place: a text to say that reads "--help" is that text.
        if (a == "--help" || a == "-h") {
            std::fputs(Usage.Text, stdout);
            return 0;
        } else if (a == "--forge")
            forge = true;
        else if (a == "--pause-flood")
            pauseFlood = true;
        else if (a == "--talk")
            talk = true;
        else if (a == "--hold") {
            if (i + 1 >= argc)
                return Usage.Refuse(HoldKindsNeeded);
            hold = argv[++i];
            if (std::find(std::begin(HoldKinds), std::end(HoldKinds), hold) == std::end(HoldKinds))
                return Usage.Refuse(HoldKindsNeeded + ", not " + hold);
        } else if (a == "--count")
            ok = NumberArg(argc, argv, i, 1, 40, count, status);
        else if (a == "--name" || a == "--say" || a == "--plant") {
            if (i + 1 >= argc)
                return Usage.Refuse(a + " needs a text");
            const std::string text = argv[++i];
            if (a == "--name")
                name = text;
            else
                (a == "--say" ? said : planted).push_back(text);
        } else if (a == "--port")
            ok = NumberArg(argc, argv, i, 1, 65535, port, status);
        else if (a == "--level")
            ok = NumberArg(argc, argv, i, 0, CampaignLevelCount - 1, level, status);
        else if (a == "--seed")
            ok = NumberArg(argc, argv, i, 0, 1L << 30, seed, status);
        else if (a == "--seconds")
            ok = NumberArg(argc, argv, i, 1, 3600, seconds, status);
        else if (a == "--proxy")
            ok = NumberArg(argc, argv, i, 1, 65535, proxyPort, status);
        else if (a == "--silent-after")
            ok = NumberArg(argc, argv, i, 1, 1000000, silentAfter, status);
        else if (a == "--pause-for")
            ok = NumberArg(argc, argv, i, 1, 3600, pauseFor, status);
        else
            return Usage.Refuse("unknown option " + a);
        if (!ok)
            return status;
    }
    if (port == 0)
        return Usage.Refuse("--port is needed");
    if (silentAfter != 0 && (proxyPort == 0 || forge))
        return Usage.Refuse("--silent-after goes with --proxy alone");
    if (proxyPort != 0 && !forge && silentAfter == 0)
        return Usage.Refuse("--proxy goes with --forge or --silent-after");
    if (forge + pauseFlood + talk + !hold.empty() + (pauseFor != 0) > 1)
        return Usage.Refuse("one of --forge, --pause-flood, --pause-for, --talk and --hold");
    if (silentAfter != 0 && (pauseFlood || talk || !hold.empty() || pauseFor != 0))
        return Usage.Refuse("--silent-after goes with --proxy alone");
    if (silentAfter != 0)
        return RunSilentProxy(port, proxyPort, seconds, silentAfter);
    if (pauseFor != 0)
        return RunPauseFor(port, level, seconds, pauseFor);
    if (!hold.empty())
        return RunHolders(port, level, seconds, count, hold);
    if (talk)
        return RunTalker(port, level, seconds, name, said, planted);
    if (forge)
        return RunForger(port, proxyPort, level, seconds);
    if (pauseFlood)
        return RunPauseFlood(port, level, seconds);
    std::mt19937 random(static_cast<uint32_t>(seed));
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    auto randomBytes = [&](size_t size) {
        std::vector<uint8_t> b(size);
        for (uint8_t &v : b)
            v = static_cast<uint8_t>(random());
        return b;
    };

    // The sender of random bodies may send more than the host takes; the session layer refuses to
    // send what it would not take itself.
    NetSessionOptions loose;
    loose.MaxMessageSize = size_t{1} << 18;
    Peer sender("Prowler", loose), flooder("Swarm", NetSessionOptions{});
    const std::string map = LowerAscii(std::string(BuiltInMapFiles[level]) + ".mpk");
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    // The host may still be starting: a refused or unanswered join is tried again for a while.
    for (Peer *p : {&sender, &flooder}) {
        if (!JoinWhileTheHostStarts(*p, start, port, [&] {
                p->Join(static_cast<uint16_t>(port), map, static_cast<uint8_t>(1 + below(7)));
            }))
            return 1;
    }

    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    size_t rawSent = 0, bodies = 0, oversized = 0, flood = 0;
    bool flooded = false;
    while (!sender.Ended && Clock::now() < deadline) {
        sender.Receive();
        flooder.Receive();
        if (raw >= 0)
            for (int i = 0; i < 4; ++i) {
                const std::vector<uint8_t> d = randomBytes(1 + below(1400));
                rawSent += sendto(raw, d.data(), d.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                                  sizeof to) > 0;
            }
        if (sender.Started) {
            for (int i = 0; i < 8; ++i) {
                sender.Send(PlayerMessage(randomBytes(1 + below(300))), below(2) == 0);
                bodies += 1;
            }
            if (below(50) == 0) {
                // Larger than any message of the game.
                sender.Send(PlayerMessage(randomBytes(MsgBufferSize + 1 + below(50000))), below(2) == 0);
                oversized += 1;
            }
        }
        // The flood, once the level has run a while: more than the host holds between two ticks, after a
        // message larger than the host takes at all (which stops this peer's guaranteed messages).
        if (flooder.Started && !flooded && flooder.FramesReceived > 200) {
            flooded = true;
            flooder.Send(randomBytes(100000), true);
            oversized += 1;
            for (int i = 0; i < 6000; ++i) {
                std::vector<uint8_t> body = randomBytes(1 + below(400));
                body[0] = MsgInputKeys;
                flooder.Send(PlayerMessage(std::move(body)), i % 2 == 0);
                flood += 1;
            }
        }
        sender.Session.Flush();
        flooder.Session.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (raw >= 0)
        close(raw);
    const double ran = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("hostile_peer: %.1f s, raw %zu, bodies %zu, oversized %zu, flood %zu, frames %zu, sender %s "
                "(reason %u), flooder %s (reason %u)\n",
                ran, rawSent, bodies, oversized, flood, sender.FramesReceived,
                sender.Ended ? "ended" : "running", sender.EndReason, flooder.Ended ? "ended" : "running",
                flooder.EndReason);
    sender.Session.Close();
    flooder.Session.Close();
    return 0;
}
