#include "frontend/network_screens.h"

uint16_t JoinStage = 0;
std::string JoinAddressText, JoinPortText = "2350", BookNameText;
uint8_t EditingAddress = 1, EditingBookName = 0;
uint8_t JoinedFromInternetList = 0;
uint8_t InternetHost = 0;
std::string MaxPlayersText = "7";
int32_t HostMaxPlayers = 7;
std::string MaxPingText = "400";
int32_t MaxPing = 400;
