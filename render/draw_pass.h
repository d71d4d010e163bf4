// The kind of picture a frame is drawing at the moment. Drawing never reads it: it only names the
// passes of a frame for the frame benchmark, which counts the pixels each pass writes and blends.
#pragma once

#include <cstdint>

enum class TDrawPass : uint8_t {
    Other,         // anything not named below
    Clear,         // buffer clears
    Cached,        // a picture kept from an earlier frame, drawn back whole
    GroundOpaque,  // the first ground tile of each cell
    GroundBlended, // ground tiles blended over the first one of their cell
    Rivers,
    Sprites,     // standing pictures, walls and objects of the map
    SwaySprites, // sprites whose top corners sway
    Movers,      // the draw list's nodes: heroes, beasts, shots, effects
    Fog,         // fog and cloud layers
    Panel,       // the status panel and the pointer
    Screen,      // a menu screen over its scene
    Count
};

inline TDrawPass DrawPass = TDrawPass::Other;

inline const char *DrawPassName(TDrawPass Pass) {
    switch (Pass) {
    case TDrawPass::Other:
        return "other";
    case TDrawPass::Clear:
        return "clear";
    case TDrawPass::Cached:
        return "cached picture";
    case TDrawPass::GroundOpaque:
        return "ground tiles";
    case TDrawPass::GroundBlended:
        return "blended ground";
    case TDrawPass::Rivers:
        return "rivers";
    case TDrawPass::Sprites:
        return "sprites";
    case TDrawPass::SwaySprites:
        return "sway sprites";
    case TDrawPass::Movers:
        return "movers";
    case TDrawPass::Fog:
        return "fog";
    case TDrawPass::Panel:
        return "panel";
    case TDrawPass::Screen:
        return "menu screen";
    case TDrawPass::Count:
        break;
    }
    return "?";
}
