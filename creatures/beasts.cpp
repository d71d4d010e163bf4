/*
 * Holds the live beasts and the remains of dead ones, together with the walk tests, killing,
 * sounds and bites that creature code shares. A kill turns a list entry into remains, gives its
 * spawner room again and then erases the entry, so an index kept across a kill may name another
 * beast. Bites of map beasts and cast beasts alike end in DamageByBite. The host queues new
 * remains and sounds for its clients, while a client caps its list of remains and leaves their
 * boxes empty.
 */
#include "creatures/beasts.h"

#include <algorithm>
#include <cstdlib>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "creatures/cast_beasts.h"
#include "creatures/spawners.h"
#include "creatures/walk_space.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "net/event_queues.h"
#include "world/floors.h"
#include "world/footprints.h"
#include "world/water.h"

std::vector<TBeastRec> Beasts;
uint32_t BeastCount = 0;
uint8_t NextBeastId = 0;
std::vector<TBeastCorpse> BeastCorpses;
int32_t BeastCorpseCount = 0;
TBiteWatcher BiteWatcher = nullptr;

const int32_t DirStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int32_t DirStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

namespace {

constexpr int32_t HeroFogWoman = 4;
constexpr uint8_t KillCauseBeast = 8; // "was killed by beast!"
// Half the side of the box a footstep or a stone kills in, edges outside.
constexpr int32_t KillReach = 13;
// Remains a client's full list has replaced, oldest first.
size_t ClientCorpsesReplaced = 0;

bool OnNetworkHost() {
    return NetGame && IsServer;
}

bool OnNetworkClient() {
    return NetGame && !IsServer;
}

// These four kinds also have their own remains frames and death sounds, and AddBeastCorpse uses
// this test to decide whether to play one. A kind added here needs a case in CorpseFrameOf and
// DeathSoundOf too.
bool Crushable(int32_t kind) {
    return kind == BeastSpider || kind == BeastScorpion || kind == BeastRat || kind == BeastFrog;
}

// Unlike plain %, this stays in 0..n - 1 for a negative v: Mod(-1, 8) is 7, where -1 % 8 is -1. It
// needs n above 0.
int32_t Mod(int32_t v, int32_t n) {
    return ((v % n) + n) % n;
}

// The remains frame a beast leaves by its kind and facing.
int32_t CorpseFrameOf(const TBeastRec &b) {
    switch (b.Kind) {
    case BeastSpider:
        return 174 + Mod(b.Direction, 8);
    case BeastScorpion:
        return 182 + Mod(b.Direction, 8);
    case BeastFrog:
        return 271 + Mod(b.Direction, 8);
    case BeastRat:
        // A rat has 16 directions but 8 remains frames, so two neighbouring directions share one:
        // 6 and 7 both give 129.
        return 126 + Mod(b.Direction / 2, 8);
    default:
        return 174;
    }
}

int32_t DeathSoundOf(int32_t kind) {
    switch (kind) {
    case BeastSpider:
        return BeastSounds.SpiderDeath;
    case BeastScorpion:
        return BeastSounds.ScorpionDeath;
    case BeastRat:
        return BeastSounds.RatDeath;
    case BeastFrog:
        return BeastSounds.FrogDeath;
    default:
        return -1;
    }
}

// Saturates where a plain cast would wrap: -5 becomes 0, and 70000 becomes 65535 instead of 4464.
uint16_t ClampU16(int32_t v) {
    return static_cast<uint16_t>(std::clamp(v, 0, 65535));
}

// A killer that is no current player, such as -1, is ignored.
void TintFeet(int16_t killer, int32_t side, bool both) {
    if (killer < 0 || killer >= PlayerRecordCapacity || killer >= PlayerCount)
        return;
    TPlayerRec &p = PlayerRecords[killer];
    if (both || side == 0)
        p.BiteTint = 1;
    std::copy(std::begin(TintColors[1]), std::end(TintColors[1]), std::begin(p.BiteTintColour));
}

} // namespace

void ClearBeasts() {
    SetErrSite(5200);
    // A ghost's voice loops until it is stopped: freeing the ghost alone would leave it playing into the
    // menu or the next map.
    for (TBeastRec &b : Beasts)
        StopSound(b.LoopSound);
    Beasts.clear();
    BeastCount = 0;
    BeastCorpses.clear();
    BeastCorpseCount = 0;
    // Replacement must start at slot 0 again, or the next full list would lose remains from its
    // middle before its oldest ones.
    ClientCorpsesReplaced = 0;
}

uint16_t NewBeastId() {
    SetErrSite(5201);
    uint8_t id = NextBeastId;
    // The id is 8 bits wide and wraps from 255 to 0 by itself, so 256 tries visit each id once
    // from any start.
    for (int tries = 0; tries < 256; ++tries, ++id) {
        const bool taken =
            std::any_of(Beasts.begin(), Beasts.end(), [id](const TBeastRec &b) { return b.Id == id; });
        if (!taken) {
            // Moving past the id just given delays its reuse: an id freed by a kill comes up again
            // only after the search has gone round.
            NextBeastId = static_cast<uint8_t>(id + 1);
            return id;
        }
    }
    // Not reached while the list holds at most 255 beasts.
    return NextBeastId;
}

bool BeastCanStand(int32_t X, int32_t Y, int32_t Floor) {
    SetErrSite(5202);
    if (!BeastInWalkSpace(X, Y, Floor))
        return false;
    uint16_t area = 0;
    if (FindWaterArea(Floor, X, Y, area))
        return false;
    return !PointInDoor(Floor, static_cast<int16_t>(X), static_cast<int16_t>(Y));
}

bool BeastLineBlocked(int32_t FloorA, int32_t XA, int32_t YA, int32_t FloorB, int32_t XB, int32_t YB) {
    SetErrSite(5203);
    if (FloorA != FloorB)
        return true;
    // The walk and door tests take 16-bit coordinates, so the map position must fit in that range.
    const auto s = [](int32_t v) { return static_cast<int16_t>(v); };
    if (WalkLineBlocked(s(FloorA), s(XA), s(YA), s(FloorB), s(XB), s(YB)))
        return true;
    return SegmentHitsDoor(FloorA, s(XA), s(YA), s(XB), s(YB));
}

bool BeastLineFree(int32_t FloorA, int32_t XA, int32_t YA, int32_t FloorB, int32_t XB, int32_t YB) {
    return !BeastLineBlocked(FloorA, XA, YA, FloorB, XB, YB);
}

void AddBeastCorpse(int32_t Floor, int32_t X, int32_t Y, int32_t Frame, float Scale, int32_t Kind) {
    SetErrSite(5204);
    TBeastCorpse c;
    c.Floor = ClampU16(Floor);
    c.X = ClampU16(X);
    c.Y = ClampU16(Y);
    c.Ground = GetFloorHeight(Floor, X, Y);
    // Keeps the frame number inside the picture set before it is used for the lookup below.
    c.Frame = static_cast<int16_t>(std::clamp(Frame, 0, FrameSlotCount - 1));
    c.Scale = Scale;
    if (Crushable(Kind)) {
        const int32_t frequency = 80 + Random(21);
        PlaySound3D(DeathSoundOf(Kind), SoundClassMapEffect, false, frequency, 100, 40, 400, X, Y, 0, false,
                    false, 0, Floor);
    }
    if (!OnNetworkClient()) {
        const TFrameRec *f = GetFrame(SetBeasts, c.Frame);
        if (f != nullptr && f->Right >= f->Left && f->Bottom >= f->Top) {
            // Frame boxes are measured with the beast's spot at 256, 256. With X at 1000, a Left
            // of 250 gives a map edge of 994. A frame that is missing or has an empty box leaves
            // all four edges at 0.
            c.Left = X + f->Left - 256;
            c.Top = Y + f->Top - 256;
            c.Right = X + f->Right - 256;
            c.Bottom = Y + f->Bottom - 256;
        }
    }
    if (OnNetworkClient() && BeastCorpses.size() >= BeastCorpseClientCapacity) {
        // With the list full at 1000, the first newcomer takes slot 0, the next slot 1, and so on
        // round the list, so the slot overwritten is the one holding the oldest remains. The count
        // stays as it is.
        BeastCorpses[ClientCorpsesReplaced++ % BeastCorpseClientCapacity] = c;
        return;
    }
    BeastCorpses.push_back(c);
    BeastCorpseCount = static_cast<int32_t>(BeastCorpses.size());
    // The queue is given an index into BeastCorpses, so this has to follow the push_back.
    if (OnNetworkHost())
        QueueBeastCorpse(BeastCorpseCount - 1);
}

void KillBeast(int32_t Index) {
    SetErrSite(5205);
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return;
    // This reference points into the list and dies with the erase below, so everything needed from
    // the beast is read before that.
    const TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    AddBeastCorpse(b.Floor, b.X, b.Y, CorpseFrameOf(b), b.Scale, b.Kind);
    const int32_t spawner = b.SpawnerIndex;
    if (spawner >= 0 && spawner < BeastSpawnersInMap())
        BeastSpawners[spawner].Live -= 1;
    // Erasing also frees the beast's snake, mote, ghost or bat record, which its unique_ptr
    // members own.
    Beasts.erase(Beasts.begin() + Index);
    BeastCount = static_cast<uint32_t>(Beasts.size());
}

void KillBeastsAt(int32_t Floor, int32_t X, int32_t Y, int16_t Killer, int32_t Side, bool Both,
                  bool AlsoCastBeasts) {
    SetErrSite(5206);
    for (size_t i = 0; i < Beasts.size();) {
        // The index moves on only when nothing was killed; after a kill this reference must not be
        // read again. The reach is a square, so a beast 12 units off on both axes still dies, and
        // one 13 off on either axis does not.
        const TBeastRec &b = Beasts[i];
        if (Crushable(b.Kind) && b.Floor == Floor && std::abs(b.X - X) < KillReach &&
            std::abs(b.Y - Y) < KillReach) {
            KillBeast(static_cast<int32_t>(i)); // the next beast moves into index i
            TintFeet(Killer, Side, Both);
        } else {
            ++i;
        }
    }
    if (AlsoCastBeasts)
        KillCastBeastsAt(Floor, X, Y, Killer, KillReach);
}

// The reverse of CorpseFrameOf: each range is a kind's first remains frame plus its eight facings.
// The two must change together, or remains will play another kind's sound.
int32_t CorpseFrameToKind(int32_t Frame) {
    if (Frame >= 126 && Frame <= 133)
        return BeastRat;
    if (Frame >= 174 && Frame <= 181)
        return BeastSpider;
    if (Frame >= 182 && Frame <= 189)
        return BeastScorpion;
    if (Frame >= 271 && Frame <= 278)
        return BeastFrog;
    return BeastSpider;
}

void PlayBeastSound(int32_t Floor, int32_t X, int32_t Y, int32_t Sound) {
    SetErrSite(5207);
    struct TSoundRow {
        int32_t TBeastSounds::*Handle;
        int32_t BaseFrequency, FrequencySpread, MinDistance;
    };
    // The rows stand in the order of TBeastSound. They hold member pointers rather than sound
    // handles, so the handle is read from BeastSounds at each call and the table, built once, does
    // not go stale when handles change.
    static const TSoundRow rows[6] = {
        {&TBeastSounds::Frog, 80, 21, 30},           {&TBeastSounds::SpiderAttack, 80, 21, 50},
        {&TBeastSounds::ScorpionAttack, 80, 21, 50}, {&TBeastSounds::Rat, 80, 21, 50},
        {&TBeastSounds::BatWhistle, 80, 20, 60},     {&TBeastSounds::Snake, 90, 11, 60},
    };
    if (Sound >= 0 && Sound < 6) {
        const TSoundRow &r = rows[Sound];
        const int32_t frequency = r.BaseFrequency + Random(r.FrequencySpread);
        PlaySound3D(BeastSounds.*r.Handle, SoundClassMapEffect, false, frequency, 100, r.MinDistance, 300, X,
                    Y, 0, false, true, 0, Floor);
    }
    if (OnNetworkHost())
        QueueBeastSound(Floor, X, Y, Sound);
}

float BeastBiteDamage(int32_t Kind) {
    // Indexed by TBeastKind, so the order of the values must follow the enum.
    static const float damage[BeastKindCount] = {1.0f, 2.5f, 3.0f, 0.0f, 2.5f, 3.0f, 2.0f, 3.0f};
    return Kind >= 0 && Kind < BeastKindCount ? damage[Kind] : 0.0f;
}

bool BeastBiteSparesVapour(int32_t Kind) {
    return Kind == BeastSpider || Kind == BeastScorpion || Kind == BeastSnake || Kind == BeastRat;
}

bool IsVaporizedFogWoman(int16_t Player) {
    if (Player < 0 || Player >= PlayerRecordCapacity)
        return false;
    const TPlayerRec &p = PlayerRecords[Player];
    return p.HeroClass == HeroFogWoman && p.SpecialPowerOn;
}

void DamageByBite(int16_t Victim, int16_t Attacker, float Damage, uint8_t Cause) {
    SetErrSite(5208);
    // The watcher is told first, while the victim's record is still as it was before the damage.
    if (BiteWatcher != nullptr)
        BiteWatcher(Victim, Attacker, Damage, Cause);
    DamagePlayer(Victim, Attacker, 1, Damage, 0, 0, Cause, 1, 1);
}

void BeastBite(int16_t Player, int32_t Kind) {
    SetErrSite(5209);
    const float damage = BeastBiteDamage(Kind);
    // A harmless or unknown kind ends here, before the player's record is looked at.
    if (damage <= 0.0f)
        return;
    if (BeastBiteSparesVapour(Kind) && IsVaporizedFogWoman(Player))
        return;
    // Attacker -1 credits no player; the bite of a cast beast passes its owner instead.
    DamageByBite(Player, -1, damage, KillCauseBeast);
}
