// Every GL texture made for an atlas page is recorded in one list, so that the textures of a graphics
// set, of a level or of the whole game can be deleted again. The list also owns the atlas loading
// (data/texture_atlas.cpp) and the world graphics (data/world_graphics.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ttexturelist {
public:
    std::vector<uint32_t> Names; // in the order they were added; grows as needed
    int32_t Count = 0;

    // Appends a texture name.
    void AddTexture(uint32_t Name);
    // Deletes every listed texture with one call; the frames keep their (now stale) binding.
    void DeleteAllTextures();
    // Deletes one listed texture; always forces the next sprite to bind its texture.
    void DeleteTexture(uint32_t Name);
    // Deletes the textures of the set's frames that are in an atlas and clears their binding.
    void FreeSetTextures(int16_t Set);
    // The level's textures: the world sets, "Menu", the effects, beasts and the panels.
    void FreeLevelTextures();
    // The menu sets' textures, when a game starts.
    void FreeMenuSetTextures();

    // Atlases (data/texture_atlas.cpp). Filter is the GL minification and magnification filter.
    void LoadTextures(const std::string &Name, uint32_t Filter, float Brightness, float Saturation,
                      uint8_t FromPaks);
    // The same from the layout's file image, already read (Name names it in reports).
    void LoadTexturesFromImage(const std::string &Name, const std::vector<uint8_t> &Image, uint32_t Filter,
                               float Brightness, float Saturation);
    void ReadTextureAtlas(const std::string &Name, uint8_t FromPaks);
    void LoadMenuTextures(uint8_t Reread);
    void CacheMenuTextures();

    // The graphics of the loaded map's world 0..3 (data/world_graphics.cpp).
    void LoadWorldGraphics(uint32_t World);
};

extern ttexturelist TextureList;

// The same operations on the one list, for callers that do not name it.
void FreeSetTextures(int16_t Set);
void FreeLevelTextures();
void FreeMenuSetTextures();
void LoadMenuTextures(uint8_t Reread);
void LoadWorldGraphics(uint32_t World);
