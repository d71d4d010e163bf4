// Loading the graphics files into the graphics sets: true-colour sets (".fc3"), paletted sets
// (".fcZ"), shadow sets (".fcS") and palettes (".pal"), from the paks or from loose files.
//
// Every loader takes the file name without extension, the set and the first frame slot, and fills the
// slots First .. First + N - 1. Damaged frames (a name over 35 characters, lists or pixels running
// past the file, a pixel stream leaving the frame's box, no slot left) are refused with ReportError;
// the loaders return false when anything was refused or missing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/binio.h"
#include "data/graphics_sets.h"

// ".fc3": from the paks when UsePaks and FromPaks are both set, otherwise the loose file.
bool LoadFrameSet(const std::string &Name, int32_t Set, int32_t First, uint8_t FromPaks);
bool LoadFrameSetPak(const std::string &Name, int32_t Set, int32_t First);
bool LoadFrameSetFile(const std::string &Name, int32_t Set, int32_t First);
// ".fcZ": from the paks when UsePaks is set, otherwise the loose file.
bool LoadFrameSetZ(const std::string &Name, int32_t Set, int32_t First);
bool LoadFrameSetZPak(const std::string &Name, int32_t Set, int32_t First);
bool LoadFrameSetZFile(const std::string &Name, int32_t Set, int32_t First);
// ".fcS", then ScaleShadowSet(frame, Factor) on every frame read.
bool LoadShadowSet(const std::string &Name, int32_t Set, int32_t First, float Factor);
bool LoadShadowSetPak(const std::string &Name, int32_t Set, int32_t First, float Factor);
bool LoadShadowSetFile(const std::string &Name, int32_t Set, int32_t First, float Factor);
// ".pal": Palette receives a new 1024-byte palette; it is left empty when the pak entry is missing.
bool LoadPalette(const std::string &Name, std::unique_ptr<uint8_t[]> &Palette);
bool LoadPalettePak(const std::string &Name, std::unique_ptr<uint8_t[]> &Palette);
bool LoadPaletteFile(const std::string &Name, std::unique_ptr<uint8_t[]> &Palette);

// Darkens (Factor < 1) or lightens a shadow frame's shade values in place; other frames are unchanged.
void ScaleShadowSet(TFrameRec *Frame, float Factor);
// The multiplier (in sixteenths) that ScaleShadowSet applies for a factor.
int32_t ShadowScaleMultiplier(float Factor);

// The parsers behind the loaders, over a file image. `fileName` is the file name with extension (it
// names the set); `renameFrames` gives frame names their loose-file-with-paks ending "pq";
// `fromPaks` keeps the sound engine's streams fed between frames.
bool ReadFrameSetFc3(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, bool renameFrames,
                     bool fromPaks);
bool ReadFrameSetFcZ(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, bool fromPaks);
bool ReadShadowSetFcS(BinReader &r, const std::string &fileName, int32_t Set, int32_t First, float Factor,
                      bool fromPaks);
bool ReadPaletteData(BinReader &r, std::unique_ptr<uint8_t[]> &Palette);
