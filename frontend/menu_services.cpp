// The message log, the hero panel and the lobby's play list are not built yet: these keep their state
// and do nothing else.
#include "frontend/menu_services.h"

uint16_t MessageCount = 0;
uint16_t MessageLogTop = 0;
uint8_t HeroInfoToggle = 0;
uint16_t HeroPanelState1 = 0;
uint16_t HeroPanelState2 = 120;
uint8_t LobbyScreenActive = 0;
uint8_t ResultsScreenActive = 0;

void AddMessage(const std::string &) {}
void ResetMenuGlow() {}
void LoadHeroPortrait(int16_t, uint8_t, int16_t) {}
bool DropUnavailablePlayListMaps() { return false; }
