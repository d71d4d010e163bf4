// What the computer players ask about the world: views, walk distances, mana needs, dangers, where a
// walking player will be, strike directions, the magnets they know of, and walks that avoid those
// magnets or cross traps. Every player index is checked; a player the game does not have sees nothing,
// is near nothing and has no walk.
#pragma once

#include <cstdint>
#include <vector>

// Mana drained per map unit walked, by hero, as the computer players judge it (the strike reach is
// HeroReach of core/players.h).
extern const float HeroAiFactor[8];

// View and distance.
bool PlayerInView(int32_t A, int32_t B);
bool PlayerInViewMargin(int32_t A, int32_t B, int32_t Margin);
bool PointInView(int32_t X, int32_t Y, int32_t Floor, int32_t B);
bool AnyPlayerInView(int32_t B);
float PlayerWalkDistance(int32_t A, int32_t B); // -1.0 when there is no walk
float ManaNeededForWalk(int32_t Player, float Distance);
float ManaNeededForExit(int32_t Player, float Distance);
bool PlayerNear(int32_t Floor, int32_t X, int32_t Y, int32_t Radius, int32_t Except);
bool PlayerNearInLine(int32_t Floor, int32_t X, int32_t Y, int32_t Radius, int32_t Except);
float FacingDifference(int32_t A, int32_t B);
bool NearManaPoint(int32_t Player, int32_t Radius);
bool DangerAt(int32_t X, int32_t Y, int32_t Floor);

// Whether an event at (X, Y) raised by Z on Floor shows in the player's view box grown by Margin.
bool HitsPlayerBox(int32_t Player, int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Margin);
// The same for player I, then, when that fails and J >= 0, for player J.
bool HitsPlayerBoxes(int32_t I, int32_t J, int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Margin);

// Prediction and strikes.
void PredictPosition(int32_t Index, int32_t Steps, int32_t &Floor, int32_t &X, int32_t &Y);
bool FindStrikeDirection(int32_t Player, int32_t X, int32_t Y, int32_t &Direction);

// Magnets the computer players know of.
void AiMarkObjectSeen(int32_t Magnet);
void AiSpotMagnets(int32_t Player);
void AiNoteMagnetCatch(int32_t Player);
bool InArmedMagnet(int32_t X, int32_t Y, int32_t Floor);
bool SegmentCrossesSeenMagnet(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, int32_t Floor, int32_t Player);

// Walks that cross no magnet the player knows of (a walk starting inside an armed magnet's pull is
// safe whatever lies on it). FindSafePath hands the walk's node list to the caller.
bool SafePathExists(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                    int32_t Player);
bool SafePathLength(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                    int32_t Player, float &Length);
bool FindSafePath(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                  int32_t Player, std::vector<uint16_t> &NodeList, int16_t &NodeCount, float &Length);

// Traps and launcher lanes on routes.
bool PathCrossesTrap(int32_t Player, int32_t Trap);
bool RouteCrossesTrap(int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1, int32_t Floor1,
                      const std::vector<uint16_t> &NodeList, int16_t NodeCount);
bool RouteCrossesLane(int32_t Player, int32_t Launcher);
bool ManaPointReachableAvoiding(int32_t Floor, int32_t X, int32_t Y, int32_t Trap);

// Other players and objects.
bool PlayerOnRoute(int32_t Other, int32_t Ai, int32_t Distance);
bool PlayerNearRoute(int32_t Ai, int32_t Distance);
bool SwitchWouldHurt(int32_t Switch, int32_t Player);
bool OwnObjectInTrap(int32_t Player, int32_t Trap);
bool TeleportExitInTrap(int32_t Player, int32_t Trap);
bool HasOwnSucker(int32_t Container, int32_t Player);
// A dodge point 62 units from a burning bomb within 60, walked to; false when there is none.
bool AiDodgeBomb(int32_t Player);
