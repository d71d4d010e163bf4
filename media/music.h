// Music: one streamed Ogg Vorbis track at a time; the menu's track in the menus (going on from its start
// as it ends, with no silence between, while they show), in a level the tracks of the level's world in a
// fixed order shaped by the music style (the world's theme only, the other tracks only, or all of them),
// each going on from the last sample of the one before.
// The tracks come from the music archive, or without paks from "Music\" under the sounds folder.
#pragma once

#include <cstdint>
#include <string>

constexpr int MusicWorldCount = 4;
constexpr int MusicTrackSlots = 11;
constexpr int MusicPakNameCount = 14;
// Track names by WorldNumber (0 Prisons, 1 Caves, 2 Forest, 3 Rocks); the last used slot of a world is
// its theme; unused slots hold the empty name.
extern std::string MusicTracks[MusicWorldCount][MusicTrackSlots];
extern uint16_t MusicTrackCounts[MusicWorldCount];
// The music archive's entries, by position.
extern const char *const MusicPakNames[MusicPakNameCount];
// The playing track's handle, -1 none.
extern int32_t MusicHandle;
// The current track's index in its world's list; it carries over from one level and world to the next.
extern int16_t MusicTrackIndex;
// Set while the track started last is not the world's theme (it then plays at 65 % of the music volume).
extern uint8_t NonThemeTrack;

// Music styles (MusicStyle, a setting).
constexpr uint8_t MusicStyleScenic = 0; // the world's theme only
constexpr uint8_t MusicStyleRock = 1;   // the tracks other than the theme
constexpr uint8_t MusicStyleBoth = 2;

void InitMusicTable();
// Starts the named track as a stream (Large: the menu's bigger read and ring); MusicHandle := its id or -1.
void PlayMusic(const std::string &Name, bool Large);
void NextMusicTrack();
// Fits MusicTrackIndex to MusicStyle; true when it changed the index.
bool ApplyMusicStyle();
// Per sound frame: stops the music, or starts the next track when none plays; the menu's track loops while
// the menus show.
void MusicTick();
void StopMusic();
// Refills the streams and runs MusicTick, where no full sound frame runs (paused, network client).
void UpdateMusic();
// The position of the name (any case) among MusicPakNames, -1 when absent.
int32_t MusicPakIndex(const std::string &Name);
