#pragma once

#include <cstdint>
#include <vector>

// Every GL texture made for an atlas page, so a set's, a level's or all textures can be deleted.
class ttexturelist {
public:
    std::vector<uint32_t> Names; // in the order they were added; grows as needed
    int32_t Count = 0;

    // Deletes every listed texture with one call; the frames keep their (now stale) binding.
    void DeleteAllTextures();
    // Deletes one listed texture; forces the next sprite to bind its texture.
    void DeleteTexture(uint32_t Name);
};

extern ttexturelist TextureList;

// Frees the textures of the level's world graphics.
void FreeLevelTextures();
// Uploads the menu textures; with Reload set, re-creates them from their cached pixels.
void LoadMenuTextures(bool Reload);
