// What the network code uses of the menus: the message log, the hero panel and portrait, the button
// glow, the flags of the screen being shown, and the play list's check against the clients' maps.
#pragma once

#include <cstdint>
#include <string>

// The message log: lines held and the first line a view shows.
extern uint16_t MessageCount;
extern uint16_t MessageLogTop;
void AddMessage(const std::string &Text);
// The hero-description panel: held open, its slide position and its text brightness.
extern uint8_t HeroInfoToggle;
extern uint16_t HeroPanelState1;
extern uint16_t HeroPanelState2;
// Every button of a newly entered screen starts fully lit.
void ResetMenuGlow();
// The portrait of a hero (clamped to 1..7) into frame `Slot` of the menu set.
void LoadHeroPortrait(int16_t Hero, uint8_t Palette, int16_t Slot);
// Set while a lobby-family screen, or a results screen, is being shown.
extern uint8_t LobbyScreenActive;
extern uint8_t ResultsScreenActive;
// Deletes the play-list entries whose map some client lacks (WorldTable's available flags); true when
// any was deleted (the total of games is then recomputed).
bool DropUnavailablePlayListMaps();
