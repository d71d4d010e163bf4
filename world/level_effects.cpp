/*
 * Runs earthquakes and lightning on timers that advance by FrameTicks, with their state in the
 * globals Earthquake and Lightning. A quake alternates between waiting, when Timer falls, and
 * shaking, when it rises to Duration; lightning counts Elapsed up to Next. The init functions
 * store the ranges from which later waits and lengths are drawn, so they come before the ticks.
 * QuakeSound is the one rumble handle, shared by the ticking quake and by StartEarthquake.
 */
#include "world/level_effects.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "platform/gl.h"
#include "render/gl_context.h"

TEarthquake Earthquake;
TLightning Lightning;
int32_t QuakeSound = -1;

namespace {

constexpr int32_t SiteInitEarthquake = 4700;
constexpr int32_t SiteTickEarthquake = 4701;
constexpr int32_t SiteStartEarthquake = 4702;
constexpr int32_t SiteInitLightning = 4703;
constexpr int32_t SiteTickLightning = 4704;
constexpr int32_t SiteDrawLightningFlash = 4705;

// Steps between two shakes of the view.
constexpr int32_t ShakeSteps = 3;

// A value from Low up to (not including) High: one draw of the generator.
int32_t Between(int32_t Low, int32_t High) {
    return Low + Random(High - Low);
}

// Starts the rumble unless it plays, then sets its volume.
void KeepRumble(int32_t volume) {
    // A rumble already playing is kept and only changes volume, so repeated calls do not stack
    // sounds.
    if (!IsSoundPlaying(QuakeSound))
        QuakeSound = PlaySound3D(EffectSounds.Zemtras, 0, 1, 100, volume, 10, 10, 0, 0, 0, 1, 1, 0, 0);
    SetHandleVolume(QuakeSound, volume);
}

// The swell of a quake: 0 at its start, 1 at its middle, 0 again at its end.
float Envelope(int32_t timer, int32_t duration) {
    // For a duration of 100, timer 25 gives 0.5, 50 gives 1 and 75 gives 0.5 again. A duration
    // below 2 has no half to divide by and gives 0.
    const int32_t half = duration / 2;
    if (half <= 0)
        return 0.0f;
    if (timer <= half)
        return static_cast<float>(timer) / static_cast<float>(half);
    return 1.0f - static_cast<float>(timer - half) / static_cast<float>(half);
}

// The vertical shake changes direction every time, while the horizontal one picks its side at
// random. One swell value scales the shake, the level and the volume: at 0.5 a shake of 10 becomes
// 5, the level 127 and the volume 50.
void Shake(TEarthquake &q) {
    q.ShakeCounter = 0;
    q.Sign = -q.Sign;
    q.ShakeX = Between(q.MinAmp, q.MaxAmp);
    q.ShakeY = q.Sign * Between(q.MinAmp, q.MaxAmp);
    if (Random(2) == 0)
        q.ShakeX = -q.ShakeX;
    const float e = Envelope(q.Timer, q.Duration);
    q.ShakeX = static_cast<int32_t>(static_cast<float>(q.ShakeX) * e);
    q.ShakeY = static_cast<int32_t>(static_cast<float>(q.ShakeY) * e);
    q.Level = static_cast<uint16_t>(std::clamp(static_cast<int32_t>(e * 255.0f), 0, 255));
    KeepRumble(static_cast<int32_t>(e * 100.0f));
}

} // namespace

void InitEarthquake(int32_t MinAmp, int32_t MaxAmp, int32_t MinDuration, int32_t MaxDuration,
                    int32_t MinInterval, int32_t MaxInterval) {
    SetErrSite(SiteInitEarthquake);
    // A new map never inherits the last one's rumble.
    StopSound(QuakeSound);
    TEarthquake &q = Earthquake;
    q = TEarthquake{};
    q.MinAmp = MinAmp;
    q.MaxAmp = MaxAmp;
    q.MinDuration = MinDuration;
    q.MaxDuration = MaxDuration;
    q.MinInterval = MinInterval;
    q.MaxInterval = MaxInterval;
    q.Armed = 1;
    q.Timer = Between(MinInterval, MaxInterval);
}

void TickEarthquake() {
    SetErrSite(SiteTickEarthquake);
    TEarthquake &q = Earthquake;
    // A largest amplitude of zero turns quakes off. The outputs are cleared on every such tick, so
    // no shake or level from before remains.
    if (q.MaxAmp == 0) {
        q.Armed = 1;
        q.ShakeX = 0;
        q.ShakeY = 0;
        StopSound(QuakeSound);
        q.Level = 0;
        return;
    }
    // The end of a quake only switches back to waiting; its rumble is stopped here, on the next
    // tick.
    if (q.Armed) {
        q.Level = 0;
        StopSound(QuakeSound);
        q.Timer -= FrameTicks;
        if (q.Timer < 1) {
            q.Armed = 0;
            q.Duration = Between(q.MinDuration, q.MaxDuration);
            q.Timer = 0;
            q.Sign = 1;
            // The view gets a shake of 1 until the first real one, which comes once three steps
            // have gathered.
            q.ShakeY = 1;
            q.ShakeX = 1;
        }
        return;
    }
    q.Timer += FrameTicks;
    if (q.Timer < q.Duration) {
        q.ShakeCounter += FrameTicks;
        if (q.ShakeCounter >= ShakeSteps)
            Shake(q);
        return;
    }
    q.Level = 0;
    q.Armed = 1;
    q.Timer = Between(q.MinInterval, q.MaxInterval);
}

void StartEarthquake(uint8_t Level) {
    SetErrSite(SiteStartEarthquake);
    if (Level == 0) {
        StopSound(QuakeSound);
        return;
    }
    // Maps the level onto a volume of 0 to 100: 128 gives 50.
    KeepRumble(Level * 100 / 255);
}

void InitLightning(int32_t MinInterval, int32_t MaxInterval) {
    SetErrSite(SiteInitLightning);
    Lightning.MinInterval = MinInterval;
    Lightning.MaxInterval = MaxInterval;
    Lightning.Next = Between(MinInterval, MaxInterval);
    Lightning.Elapsed = 0;
    Lightning.Flash = 0;
}

void TickLightning() {
    SetErrSite(SiteTickLightning);
    TLightning &l = Lightning;
    // Returning here also skips the drawing below, so without intervals no flash is shown.
    if (l.MinInterval <= 0 || l.MaxInterval <= 0)
        return;
    l.Elapsed += FrameTicks;
    if (l.Elapsed >= l.Next) {
        // Now and then a second flash follows quickly.
        l.Next = Random(3) == 1 ? Between(40, 100) : Between(l.MinInterval, l.MaxInterval);
        // A flash lasts 20 to 29 steps.
        l.Flash = Between(20, 30);
        l.Elapsed = 0;
        // Without a valid first local player the thunder sounds at the map's origin.
        float x = 0, y = 0;
        if (LocalPlayer1 >= 0 && LocalPlayer1 < PlayersInGame()) {
            x = static_cast<float>(PlayerRecords[LocalPlayer1].X);
            y = static_cast<float>(PlayerRecords[LocalPlayer1].Y);
        }
        const int32_t frequency = Between(86, 101);
        const int32_t volume = Between(90, 100);
        const int32_t start = Random(100);
        PlaySound3D(EffectSounds.Lightening, 2, 0, static_cast<uint32_t>(frequency), volume, 10, 10, x, y, 0,
                    1, 1, static_cast<uint16_t>(start), 0);
    }
    // Tested after the start above, so a new flash is drawn in the same call. It runs down by
    // ticks but is drawn once a call.
    if (l.Flash > 0) {
        l.Flash -= FrameTicks;
        DrawLightningFlash();
    }
}

void DrawLightningFlash() {
    SetErrSite(SiteDrawLightningFlash);
    // Texturing is off so the quad takes the plain colour, and it is turned on again after the
    // quad.
    gl.Disable(GL_TEXTURE_2D);
    BoundTexture = -1;
    gl.Begin(GL_TRIANGLE_FAN);
    // The opacity, 0 to 59 of 255, is drawn anew on each call, which makes the flash flicker.
    gl.Color4ub(250, 250, 255, static_cast<GLubyte>(Random(60)));
    gl.Vertex2i(0, 0);
    gl.Vertex2i(800, 0);
    gl.Vertex2i(800, 600);
    gl.Vertex2i(0, 600);
    gl.End();
    gl.Enable(GL_TEXTURE_2D);
}
