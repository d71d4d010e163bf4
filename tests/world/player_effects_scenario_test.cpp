// Stones, rings, death clouds and footprints in a level in play, through the game frame.
#include <gtest/gtest.h>

#include "core/fights.h"
#include "tests/core/play_fixture.h"
#include "tests/support/graphics_fixture.h"
#include "world/footprints.h"
#include "world/map_objects.h"

namespace {

// An open floor with a keyboard hero of the class asked for at (1000, 1000) facing right, a second hero
// in front of it and a third far away whose mana drains alike.
struct Arena {
    PlayFixture play;
    TPlayerRec *hero = nullptr, *front = nullptr, *far = nullptr;
    Arena(int heroClass, int32_t frontX) {
        play.OpenFloor();
        hero = &play.AddHero(1000, 1000, DeviceKeybOnly, heroClass);
        front = &play.AddHero(frontX, 1000, DeviceKeybOnly, 1);
        far = &play.AddHero(1000, 2000, DeviceKeybOnly, 1);
    }
    void Special() {
        play.Hold(CtrlSpecial);
        play.Tick();
        play.Hold(CtrlSpecial, false);
    }
    float Lost() const { return far->Mana - front->Mana; }
};

TEST(PlayerEffects, AStoneGolemsStonesHurtThePlayerInFront) {
    Arena a(5, 1080);
    a.Special();
    a.play.Tick(20);
    EXPECT_NEAR(a.Lost(), 0.0f, 1e-3); // nothing has left his hand yet
    a.play.Tick(40);
    EXPECT_GE(a.Lost(), 5.0f);
    EXPECT_LT(a.hero->Mana, a.far->Mana); // the throw cost him mana
}

TEST(PlayerEffects, AKnightsRingPushesThePlayerInReach) {
    Arena a(6, 1060);
    a.Special();
    bool knocked = false;
    for (int i = 0; i < 80; ++i) {
        a.play.Tick();
        knocked = knocked || a.front->KnockBack;
    }
    EXPECT_GE(a.Lost(), 15.0f);
    EXPECT_EQ(a.front->PushedBy, 0); // a death in a trap soon after is the Knight's
    EXPECT_TRUE(knocked);
    EXPECT_GT(a.hero->Mana, a.front->Mana + 10.0f); // never by his own ring
}

TEST(PlayerEffects, ADeadPlayerDissolves) {
    Arena a(1, 1080);
    static const TPaletteBytes palette = SamplePalette(0); // the frame stays in the table after the test
    TPlayerRec &dead = *a.front;
    // A 20 x 40 figure whose pixels stand up to 40 above the feet.
    TFrameCanvas figure(20, 40, 246, 216);
    for (int y = 216; y < 256; ++y)
        for (int x = 246; x < 266; ++x)
            figure.Set(x, y, TInk::Paletted(static_cast<uint8_t>(x + y), static_cast<uint8_t>(256 - y)));
    FrameTable[HeroSetBase + dead.HeroClass][dead.AnimFrame] = FrameFromCanvas(figure, false, palette.data());
    KillPlayer(1, 0, GameEventDeath, 1);
    ASSERT_TRUE(dead.IsOut);
    const TPixelCloud &cloud = dead.DeathCloud;
    ASSERT_GT(cloud.Count, 100);
    auto spread = [&cloud] {
        float lo = 1e9f, hi = -1e9f;
        int32_t alpha = 0;
        for (int32_t i = 0; i < cloud.Count; ++i) {
            lo = std::min(lo, cloud.Points[static_cast<size_t>(i)].X);
            hi = std::max(hi, cloud.Points[static_cast<size_t>(i)].X);
            alpha += cloud.Points[static_cast<size_t>(i)].Alpha;
        }
        return std::pair<float, int32_t>{hi - lo, alpha};
    };
    const auto before = spread();
    a.play.Tick(40);
    const auto after = spread();
    EXPECT_GT(after.first, before.first + 20.0f); // the pixels fly apart
    EXPECT_LT(after.second, before.second);       // and fade
    FrameTable[HeroSetBase + dead.HeroClass][dead.AnimFrame].reset();
}

TEST(PlayerEffects, FootprintsAppearBehindAWalkingPlayerAndFade) {
    Arena a(1, 300);
    a.play.Map().AddAreaCode(0, {980, 960, 1110, 1040}, 2); // a muddy stretch at the start
    a.play.Hold(CtrlRight);
    a.play.Tick(100);
    a.play.Hold(CtrlRight, false);
    a.play.Tick();
    int visible = 0, mine = 0;
    for (const TFootprint &f : Footprints) {
        if (f.Player != 0)
            continue;
        ++mine;
        visible += f.Faint ? 0 : 1;
        EXPECT_LE(f.X, a.hero->X + 20);
        EXPECT_TRUE(std::equal(f.Colour, f.Colour + 4, TintColors[2]));
    }
    EXPECT_GE(mine, 4);
    EXPECT_GE(visible, 4); // the mud shows for many steps
    EXPECT_GT(a.hero->X, 1100);
    FrameTicks = 50;
    a.play.Tick(99);
    EXPECT_FALSE(Footprints.empty());
    a.play.Tick(2);
    EXPECT_TRUE(Footprints.empty()); // all gone 5000 steps after the last
}

} // namespace
