// A part of the picture that stays the same from frame to frame, drawn once and kept in a texture: later
// frames draw the texture back as one opaque quad instead of drawing the part again. On a software
// rasterizer the cost of a frame is the pixels it writes and blends, and a quad copied back without
// blending is the cheapest way to write a screen of them.
#pragma once

#include <cstdint>

// Off: every frame is drawn in full, as the game drew it before the savings (the frame benchmark draws
// both ways to compare them).
inline bool FrameSavings = true;

// Bumped whenever the textures of the context are deleted (or a new context is made): a kept picture
// made before is gone.
extern uint32_t KeptPictureGeneration;

class TKeptPicture {
public:
    // True when the picture was kept in this context, for this window size and from the drawing that
    // Signature stands for.
    bool Holds(uint64_t Signature) const;
    // Copies the whole window (the back buffer as drawn so far) into the texture, made when needed.
    void Keep(uint64_t Signature);
    // Draws the kept picture over the whole window in the current 2-D space, from (0, 0) to (Width,
    // Height) of that space, without blending or alpha test; the blending, alpha test, texture binding
    // and texture environment of the menus are set again afterwards.
    void Draw(float Width, float Height) const;
    // Frees the texture (when it is still the context's) and forgets the picture.
    void Forget();

private:
    uint32_t texture_ = 0;
    uint32_t generation_ = 0;
    int32_t width_ = 0, height_ = 0;         // the window's pixels kept
    int32_t pageWidth_ = 0, pageHeight_ = 0; // the texture's size (powers of two)
    uint64_t signature_ = 0;
    bool held_ = false;
};

// Hashing what a kept picture is drawn from.
constexpr uint64_t SignatureStart = 1469598103934665603ull;
inline uint64_t AddToSignature(uint64_t Signature, uint64_t Value) {
    for (int i = 0; i < 8; ++i) {
        Signature ^= (Value >> (8 * i)) & 0xff;
        Signature *= 1099511628211ull;
    }
    return Signature;
}
