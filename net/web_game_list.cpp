/*
 * Talks to the web service that lists internet games: it fetches the server and game lists and
 * announces, updates and removes the player's own game. Requests pass through one queue with a
 * single request running at a time, and PollWebAnswers must be called regularly to take answers
 * and start the next. Successful bodies go to NMHTTP1Success, while a failed create takes the own
 * game off the list again. The parsers fill fixed arrays and skip lines they cannot use. A game's
 * 30-digit ID carries the host's address, from which the IP of each listed game is recovered.
 */
#include "net/web_game_list.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>

#include "core/game_state.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/web_events.h"
#include "frontend/network_screens.h"
#include "net/ping_thread.h"
#include "platform/http.h"
#include "platform/net_address.h"

tInetServer ServerList[WebListCapacity];
int32_t ServerListCount = 0;
int32_t ServerListTop = 0;
tInetServer CurrentServer;

tInetGame GameList[WebListCapacity];
int32_t GameListCount = 0;
int32_t GameListTop = 0;
tInetGame OwnGameEntry;

uint8_t WebGameListed = 0;
uint8_t WebCreateSent = 0;
std::string GameIP;

// Resets a slot for reuse, ping totals included, so a new game does not inherit the measurements
// of the one that held the slot before.
void tInetGame::Clear() {
    ID.clear();
    Name.clear();
    IP.clear();
    Ping.store(-1);
    MaxPing = 0;
    MaxPlayers = 0;
    FreeSlots = 0;
    Version.clear();
    PingCount.store(0);
    PingSum.store(0);
}

namespace {

// The service's requests go out one at a time, in the order they were made, as through one blocking
// client: a free-slot change never overtakes the create it belongs to.
enum class RequestKind : uint8_t { ServerList, GameList, Create, Change, Exit };

struct QueuedRequest {
    RequestKind Kind;
    std::string Url;
    std::string GameId; // create, change and exit
};

// Counts waiting requests only; the running one has already left the queue.
constexpr size_t MaxQueuedRequests = 16;
constexpr uint32_t RequestTimeoutMs = 4000;

std::unique_ptr<HttpClient> Client;
std::deque<QueuedRequest> Queue;
// Requests the client refused to start, handled like failed answers at the next poll.
std::deque<QueuedRequest> FailedStarts;
// Current and RunningId describe a request only while Running is set. Get returns 0 for a request
// it refuses, so 0 is never a running id.
bool Running = false;
uint32_t RunningId = 0;
QueuedRequest Current{};

HttpClient &WebClient() {
    if (Client == nullptr) {
        HttpOptions options;
        options.TimeoutMs = RequestTimeoutMs;
        Client = std::make_unique<HttpClient>(options);
    }
    return *Client;
}

// Starts the next request if none is running, and passes over refused ones until one starts or the
// queue is empty. Refusals are set aside rather than handled here, because the caller may still be
// in the middle of WebCreateGame.
void StartNext() {
    while (!Running && !Queue.empty()) {
        Current = std::move(Queue.front());
        Queue.pop_front();
        RunningId = WebClient().Get(Current.Url);
        Running = RunningId != 0;
        if (!Running)
            FailedStarts.push_back(std::move(Current));
    }
}

// Queues a request; false when it cannot go out (an address that is refused, a full queue).
bool Send(RequestKind kind, const std::string &url, const std::string &gameId = {}) {
    if (!IsPlainHttpRequest(url))
        return false;
    // Only waiting requests are merged, not the running one. If "freeslots=3" waits and 2 is
    // reported, the waiting entry gets the new address and keeps its place. Merging comes before
    // the size check, so it works even when the queue is full.
    for (QueuedRequest &q : Queue) {
        // A change waiting to go out takes the newer count; a list asked for twice is fetched once.
        if (q.Kind == kind && q.GameId == gameId && q.Url == url)
            return true;
        if (kind == RequestKind::Change && q.Kind == kind && q.GameId == gameId) {
            q.Url = url;
            return true;
        }
    }
    if (Queue.size() >= MaxQueuedRequests)
        return false;
    Queue.push_back({kind, url, gameId});
    // True means accepted, not started: a request the client refuses here still counts as sent
    // until the next poll.
    StartNext();
    return true;
}

// A create that failed leaves the game unlisted: its change and exit requests are not sent.
void DropRequestsOfGame(const std::string &gameId) {
    std::erase_if(Queue, [&](const QueuedRequest &q) {
        return (q.Kind == RequestKind::Change || q.Kind == RequestKind::Exit) && q.GameId == gameId;
    });
}

std::string ServiceBase() {
    std::string base = GameConfig.GameListAddress;
    // The slash lets a page name be appended directly, whether or not the setting ends in one.
    if (base.empty() || base.back() != '/')
        base += '/';
    return base;
}

// Only s is converted to lower case, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string &s, const char *prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= s.size())
            return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Calls fn with each complete line (without its CR LF); a last line without CR LF is left out.
template <typename Fn> void ForEachLine(const std::string &text, Fn fn) {
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            return;
        // The callback returns false to stop early, which the parsers do once their list is full.
        if (!fn(text.substr(start, end - start)))
            return;
        start = end + 2;
    }
}

// Splits off the next field: the text up to the next ';', which must exist and not be first.
bool NextField(const std::string &line, size_t &pos, std::string &field) {
    const size_t semi = line.find(';', pos);
    if (semi == std::string::npos || semi == pos)
        return false;
    field = line.substr(pos, semi - pos);
    pos = semi + 1;
    return true;
}

std::string Cut(std::string s) {
    if (s.size() > WebListMaxName)
        s.resize(WebListMaxName);
    return s;
}

} // namespace

bool IsDigits(const std::string &s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool ParseListNumber(const std::string &s, int32_t &value) {
    if (!IsDigits(s))
        return false;
    int64_t v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
        // Checked after each digit, so v never gets near the 64-bit limit however long the text
        // is. "2147483647" passes, "2147483648" fails, and on failure value keeps what it had.
        if (v > INT32_MAX)
            return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

// Writes two capital digits per byte: "Az" becomes "417A". The two strings must be different
// objects, as the output is cleared first.
void HexEncode(const std::string &s, std::string &hex) {
    static const char Digits[] = "0123456789ABCDEF";
    hex.clear();
    hex.reserve(s.size() * 2);
    // Bytes are taken as unsigned, since one above 0x7F could otherwise be negative and index
    // outside Digits.
    for (unsigned char c : s) {
        hex += Digits[c >> 4];
        hex += Digits[c & 0x0F];
    }
}

// Reads capital digits only, as HexEncode writes them. A pair with any other character is skipped
// and an odd last digit ignored: "41zz42" gives "AB". The two strings must be different objects.
void HexDecode(const std::string &hex, std::string &s) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    s.clear();
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi >= 0 && lo >= 0)
            s += static_cast<char>(hi << 4 | lo);
    }
}

void GameIDToIP(const std::string &id, std::string &ip) {
    ip.clear();
    for (size_t group = 0; group < 4; ++group) {
        const size_t at = group * 3;
        std::string part = at < id.size() ? id.substr(at, 3) : std::string();
        // Up to two leading zeros go.
        for (int k = 0; k < 2 && part.size() > 1 && part[0] == '0'; ++k)
            part.erase(0, 1);
        if (group > 0)
            ip += '.';
        ip += part;
    }
}

bool IsUsableGameID(const std::string &id) {
    // 30 digits are 12 for the address, 14 for date and time and 4 random ones. Only the address
    // part is examined further.
    if (id.size() != 30 || !IsDigits(id))
        return false;
    // Four groups of three digits, each at most 255, of an address a computer is reached at.
    std::string ip;
    GameIDToIP(id, ip);
    uint32_t address = 0;
    return ParseIPv4(ip, address) && HostIPv4(address);
}

std::string MakeGameIDAt(const std::string &gameIP, int day, int month, int year, int hour, int minute,
                         int second, const int randomDigits[4]) {
    std::string digits;
    size_t start = 0;
    int parts = 0;
    for (;;) {
        const size_t dot = gameIP.find('.', start);
        std::string part = gameIP.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!IsDigits(part))
            return {};
        if (part.size() < 3)
            digits.append(3 - part.size(), '0');
        digits += part;
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Each group has been padded to at least three digits, so a total of 12 also proves that none
    // is longer.
    if (parts != 4 || digits.size() != 12)
        return {};
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%02d%02d%04d%02d%02d%02d", day, month, year, hour, minute, second);
    std::string id = digits + stamp;
    // The double remainder maps any int to one digit, negative ones too: -3 becomes 7.
    for (int i = 0; i < 4; ++i)
        id += static_cast<char>('0' + (randomDigits[i] % 10 + 10) % 10);
    // A year of more than four digits would make the ID too long, so it is refused here.
    return id.size() == 30 ? id : std::string();
}

void MakeGameID(std::string &id) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int random[4];
    for (int &r : random)
        r = Random(10);
    // tm counts months from 0 and years from 1900, hence the two additions.
    id = MakeGameIDAt(GameIP, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
                      local.tm_min, local.tm_sec, random);
}

bool WebCreateGame() {
    WebCreateSent = 0;
    MakeGameID(OwnGameEntry.ID);
    if (OwnGameEntry.ID.empty())
        return false;
    OwnGameEntry.Name = HostGameName;
    OwnGameEntry.IP = GameIP;
    OwnGameEntry.MaxPlayers = HostMaxPlayers;
    // The host takes one of the places itself: of 7, 6 are free.
    OwnGameEntry.FreeSlots = HostMaxPlayers - 1;
    OwnGameEntry.Version = std::to_string(GameVersion);
    OwnGameEntry.MaxPing = MaxPing;
    std::string hexName;
    // In hex, a name with spaces, "&" or "=" cannot break the query string.
    HexEncode(HostGameName, hexName);
    const std::string url = CurrentServer.Url + "?action=create&ID=" + OwnGameEntry.ID +
                            "&mpl=" + std::to_string(HostMaxPlayers) + "&ver=" + OwnGameEntry.Version +
                            "&mpi=" + std::to_string(MaxPing) + "&gn=" + hexName;
    // The game counts as listed from now on; a create that fails later takes it off again.
    WebCreateSent = 1;
    if (!Send(RequestKind::Create, url, OwnGameEntry.ID))
        WebCreateSent = 0;
    return WebCreateSent != 0;
}

// Sends the count held in OwnGameEntry.FreeSlots, so the caller updates that first.
void WebChangeFreeSlots() {
    if (!WebGameListed || !IsServer || !WebCreateSent)
        return;
    Send(RequestKind::Change,
         CurrentServer.Url + "?action=change&server=" + OwnGameEntry.ID +
             "&freeslots=" + std::to_string(OwnGameEntry.FreeSlots),
         OwnGameEntry.ID);
}

void WebExitGame() {
    if (!WebGameListed || !WebCreateSent)
        return;
    // Both flags fall before the request is queued, so a second call sends nothing. An exit queued
    // behind a waiting create still goes out after it.
    WebGameListed = 0;
    WebCreateSent = 0;
    Send(RequestKind::Exit, CurrentServer.Url + "?action=exit&server=" + OwnGameEntry.ID, OwnGameEntry.ID);
}

void WebRequestServerList() {
    Send(RequestKind::ServerList, ServiceBase() + "play.asp?action=iserverlist");
}

void WebRequestGameList() {
    Send(RequestKind::GameList, CurrentServer.Url + "?action=gamelist&ver=" + std::to_string(GameVersion));
}

// Ignores requests the client refused to start, whereas WebRequestsPending counts them until the
// next poll has dealt with them.
bool ServerListRequestPending() {
    if (Running && Current.Kind == RequestKind::ServerList)
        return true;
    for (const QueuedRequest &q : Queue)
        if (q.Kind == RequestKind::ServerList)
            return true;
    return false;
}

bool WebRequestsPending() {
    return Running || !Queue.empty() || !FailedStarts.empty();
}

// Replaces the server list with lines of the form address;name;extra. The first two fields must
// not be empty and must end in a semicolon; the rest may be empty. Rejected lines use no slot.
void ParseServerList(const std::string &text) {
    ServerListCount = 0;
    ServerListTop = 0;
    ForEachLine(text, [](const std::string &line) {
        if (ServerListCount >= WebListMaxEntries)
            return false;
        size_t pos = 0;
        std::string url, name;
        if (!NextField(line, pos, url) || !NextField(line, pos, name))
            return true;
        // The scheme is added before the check, so an address given without one can still pass.
        if (!StartsWithNoCase(url, "http://"))
            url = "http://" + url;
        // The address becomes the base of later requests: only a plain http address is taken.
        if (!IsPlainHttpUrl(url))
            return true;
        tInetServer &s = ServerList[ServerListCount++];
        s.Url = url;
        s.Name = Cut(name);
        s.Extra = Cut(line.substr(pos));
        return true;
    });
}

void ParseGameList(const std::string &text) {
    // The ping thread must be stopped while the entries are rewritten and is started again once
    // the new list is complete.
    StopPingThread();
    GameListTop = 0;
    GameListCount = 0;
    ForEachLine(text, [](const std::string &line) {
        if (GameListCount >= WebListMaxEntries)
            return false;
        size_t pos = 0;
        std::string id, mpl, ver, mpi, hexName;
        if (!NextField(line, pos, id) || !NextField(line, pos, mpl) || !NextField(line, pos, ver) ||
            !NextField(line, pos, mpi) || !NextField(line, pos, hexName))
            return true;
        // A line reads id;players;version;ping;hex name;free slots plus one closing character. A
        // rest of "5;" gives 5 free slots; an empty or unreadable one gives 7 and the game is
        // still listed.
        int32_t maxPlayers = 0, maxPing = 0, freeSlots = 7;
        if (!IsUsableGameID(id) || !ParseListNumber(mpl, maxPlayers) || !ParseListNumber(mpi, maxPing))
            return true;
        // The line's last character is no part of the free slots.
        std::string rest = line.substr(pos);
        if (!rest.empty())
            rest.pop_back();
        if (!ParseListNumber(rest, freeSlots))
            freeSlots = 7;
        tInetGame &g = GameList[GameListCount++];
        g.Clear();
        g.ID = id;
        g.MaxPlayers = maxPlayers;
        g.FreeSlots = freeSlots;
        g.MaxPing = maxPing;
        g.Version = Cut(ver);
        std::string name;
        HexDecode(hexName, name);
        // Shortened after decoding, so the limit applies to the name itself and not to its hex
        // form, which is twice as long.
        g.Name = Cut(name);
        GameIDToIP(id, g.IP);
        return true;
    });
    StartPingThread();
}

namespace {
void RequestFailed(const QueuedRequest &done) {
    // The ID is compared because the failure may belong to an earlier game, which must not take a
    // newer one off the list. Other failed requests are dropped without a retry.
    if (done.Kind == RequestKind::Create && done.GameId == OwnGameEntry.ID) {
        WebGameListed = 0;
        WebCreateSent = 0;
        DropRequestsOfGame(done.GameId);
    }
}
} // namespace

void PollWebAnswers() {
    while (!FailedStarts.empty()) {
        const QueuedRequest done = std::move(FailedStarts.front());
        FailedStarts.pop_front();
        RequestFailed(done);
    }
    if (Client == nullptr)
        return;
    HttpAnswer answer;
    while (Client->Poll(answer)) {
        // An answer that does not belong to the running request is discarded.
        if (!Running || answer.Id != RunningId)
            continue;
        // The request is closed before its answer is handled, so a handler that sends a new one
        // can have it started at once.
        Running = false;
        const QueuedRequest done = std::move(Current);
        if (answer.Ok)
            NMHTTP1Success("GET", answer.Body);
        else
            RequestFailed(done);
        StartNext();
    }
}

// Takes the own game off the list before the program ends, and may block for up to about four
// seconds to do so. The exit is queued first, then everything else is removed or cancelled.
void WebListShutdown() {
    StopPingThread();
    WebExitGame();
    if (Client == nullptr)
        return;
    // Only the exit requests matter now; they get one time-out between them.
    std::erase_if(Queue, [](const QueuedRequest &q) { return q.Kind != RequestKind::Exit; });
    // A running exit is left to finish; any other request would only use up the time the exits
    // need.
    if (Running && Current.Kind != RequestKind::Exit) {
        Client->Cancel(RunningId);
        Running = false;
    }
    StartNext();
    // The deadline is fixed once and each wait gets what is left of it: if the first exit takes
    // 3000 ms, the next has 1000.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RequestTimeoutMs);
    while (Running) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        Client->Finish(static_cast<uint32_t>(left.count()));
        HttpAnswer answer;
        while (Client->Poll(answer))
            if (Running && answer.Id == RunningId)
                Running = false;
        // Starts the next exit if the last one is done. If none is left or the client refuses
        // them, Running stays false and the loop ends.
        StartNext();
    }
    Client.reset();
    Queue.clear();
    FailedStarts.clear();
    Running = false;
}

// Returns everything to its starting values without telling the service: a listed game gets no
// exit request, unlike in WebListShutdown. The ping thread stops first because the game slots are
// cleared below.
void ResetWebList() {
    StopPingThread();
    Client.reset();
    Queue.clear();
    FailedStarts.clear();
    Running = false;
    RunningId = 0;
    for (tInetServer &s : ServerList)
        s = {};
    for (tInetGame &g : GameList)
        g.Clear();
    OwnGameEntry.Clear();
    CurrentServer = {};
    ServerListCount = ServerListTop = GameListCount = GameListTop = 0;
    WebGameListed = WebCreateSent = 0;
}
