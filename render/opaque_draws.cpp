/*
 * Decides fan by fan whether blending can be off. NoteBoundFrame remembers the frame, and
 * BeforeFan weighs its opacity together with the vertex alphas, first letting a waiting drawing
 * run if the fan must blend. The class and the free functions share one Scope, whose Blending flag
 * mirrors GL so that only real changes reach it.
 */
#include "render/opaque_draws.h"

#include "data/atlas_opacity.h"
#include "data/graphics_sets.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/quad.h"
#include "render/sprite_rules.h"

namespace {

// The open scope's state.
struct TScope {
    bool Open = false;
    bool Blending = true; // as GL has it
    void (*Waiting)() = nullptr;
    const TFrameRec *Frame = nullptr; // bound last
};
TScope Scope;

// Relies on the flag matching GL: a change of GL_BLEND made elsewhere during the scope would go
// unnoticed here.
void SetBlending(bool on) {
    if (Scope.Blending == on)
        return;
    if (on)
        gl.Enable(GL_BLEND);
    else
        gl.Disable(GL_BLEND);
    Scope.Blending = on;
}

} // namespace

bool FrameIsSolid(const TFrameRec &Frame) {
    return FrameOpaqueInAtlas(Frame);
}

TOpaqueDraws::TOpaqueDraws(bool On, void (*Waiting)()) {
    if (!On || Scope.Open)
        return;
    Scope = TScope{};
    Scope.Open = true;
    Scope.Waiting = Waiting;
}

// Leaving the scope early (an error thrown while drawing) draws nothing more: blending is only set on.
TOpaqueDraws::~TOpaqueDraws() {
    if (!Scope.Open)
        return;
    SetBlending(true);
    Scope = TScope{};
}

bool TOpaqueDraws::Waits() const {
    return Scope.Open && Scope.Waiting != nullptr;
}

void TOpaqueDraws::DrawWaiting() {
    if (!Scope.Open || Scope.Waiting == nullptr)
        return;
    void (*waiting)() = Scope.Waiting;
    // Cleared before the call, so fans drawn by the callback pass BeforeFan without starting it
    // again.
    Scope.Waiting = nullptr;
    SetBlending(true);
    waiting();
}

void TOpaqueDraws::Finish() {
    if (!Scope.Open)
        return;
    DrawWaiting();
    SetBlending(true);
    Scope = TScope{};
}

void NoteBoundFrame(const TFrameRec &Frame) {
    Scope.Frame = &Frame;
}

void BeforeFan(const TSpriteVertex *Vertices, int Count) {
    if (!Scope.Open)
        return;
    // An empty fan, or one with no frame noted, counts as not solid and is blended.
    bool solid = Scope.Frame != nullptr && Count > 0 && FrameIsSolid(*Scope.Frame);
    for (int i = 0; solid && i < Count; ++i)
        solid = Vertices[i].A == 255;
    if (!solid && Scope.Waiting != nullptr) {
        void (*waiting)() = Scope.Waiting;
        const TFrameRec *frame = Scope.Frame;
        Scope.Waiting = nullptr;
        SetBlending(true);
        waiting();
        // What waited bound textures of its own: the fan's frame is bound again.
        Scope.Frame = frame;
        if (frame != nullptr) {
            // Forgetting the cached binding forces a real bind of the fan's page.
            BoundTexture = -1;
            BindSpriteTexture(frame->Texture);
        }
    }
    SetBlending(!solid);
}
