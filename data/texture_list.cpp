// Texture atlases are not built yet: there are no level or menu textures to free or load.
#include "data/texture_list.h"

#include "platform/gl.h"
#include "render/gl_context.h"

void FreeLevelTextures() {}
void LoadMenuTextures(bool) {}

ttexturelist TextureList;

void ttexturelist::DeleteAllTextures() {
    if (Count > 0 && gl.DeleteTextures != nullptr)
        gl.DeleteTextures(Count, Names.data());
    Names.clear();
    Count = 0;
}

void ttexturelist::DeleteTexture(uint32_t Name) {
    BoundTexture = -1;
    for (int32_t i = 0; i < Count; ++i) {
        if (Names[i] == Name) {
            if (gl.DeleteTextures != nullptr)
                gl.DeleteTextures(1, &Name);
            Names.erase(Names.begin() + i);
            --Count;
            return;
        }
    }
}
