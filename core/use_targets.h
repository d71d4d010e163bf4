// Use targets (containers and switches), carried items and the end of a level. Players search
// containers for the keys of the map, carry them and hide them again; the three parts of the Skull Key
// open the exit gate, and the first player who stands in it carrying all three wins the level.
#pragma once

#include <cstdint>

#include "core/player_types.h"

// Use kinds and pointer-target kinds.
constexpr uint16_t UseKindContainer = 1;
constexpr uint16_t UseKindSwitch = 2;
constexpr uint8_t PointerOnSlot = 3; // an inventory slot while a container is open
// The open progress at which a container counts as opened.
constexpr int16_t ContainerOpenedProgress = 29;

// The panel's inventory slot rectangles (left, top, right, bottom, edges inside) of one view and of the
// two halves of a split screen.
extern const int16_t KeySlotRectsSingle[6][4];
extern const int16_t KeySlotRectsSplit1[6][4];
extern const int16_t KeySlotRectsSplit2[6][4];

// A keyboard or joystick player's container or switch in front of it (UseTarget).
void FindUseTarget(TPlayerRec &p);
// A mouse player's target under the pointer.
void UpdatePointerTarget(uint16_t player);
// The cursor of each local player (the second one's wins in split screen) from its pointer target.
void SetCursorFromTarget();
// The inventory slot 0..5 under the player's pointer that holds an item, or -1.
int32_t InventorySlotAtPointer(uint16_t player);
// Finds the best path to one of the container's approach points and gives it to the player.
bool FindContainerApproach(uint16_t player, int32_t container, int32_t &approach);
// Starts a use of a container (kind 1) or switch (kind 2); 1 when another player uses it, else 0.
int32_t StartUse(uint16_t player, int32_t index, uint16_t kind, int32_t time, bool force);
// Another player than `player` uses the target.
bool UseSpotTaken(int32_t index, uint16_t kind, int32_t player);
// Once per tick: opens the container the player stands at when its lid is up.
void CheckContainerOpened(uint16_t player);
// At the end of a walk: starts the use it led to.
void ResumePendingUse(uint16_t player, int32_t time);
// Empties the container in use into the player: its items, its boosts, and its mana suckers' bite.
void OpenContainer(uint16_t player);
// Hides the item of an inventory slot in the container in use. A full container refuses it.
void PutItemInContainer(uint16_t player, int32_t slot);
// Appends the item to the player's inventory and flies it in from the screen point; false (nothing
// changed) when the inventory is full.
bool GiveItem(int32_t item, int32_t player, int32_t screenX, int32_t screenY);

// Where the player's screen shows the map point (X, Y), Y already raised by the height there: the point in
// the player's view scaled to the view port of the computer that shows the player. A view without a size
// yet gives the view port's centre.
void PlayerScreenPoint(const TPlayerRec &p, int32_t X, int32_t Y, int32_t &ScreenX, int32_t &ScreenY);

// Tests of what a player carries; false for a player the game does not have.
bool HasItem(int32_t player, int32_t item);
bool HasKeyItems(int32_t player);                    // the three Skull Key parts, types 100, 101, 102
bool HasKeyOfColour(int32_t colour, int32_t player); // the part of type 100 + colour
bool HasNonKeyItem(int32_t player);                  // an item of a type below 100
// Every item of the map but the keys whose first door is open already.
bool HasAllRequiredItems(int32_t player);

// After every movement and once per step: a player in the gate with the whole Skull Key wins.
void CheckLevelExit();
// The level-up points a single-player hero earns for winning campaign level 0..19 the first time.
int32_t LevelUpPoints(int32_t level);
// Back to the menus after the end message of a finished level; the end message is held two seconds.
void EndLevel();
// The wait that holds the end message (tests replace it).
extern void (*EndLevelSleep)(int32_t Ms);

// The container holds mana suckers and they are shown to the player: he laid the first of them, or his
// vision boost runs. False for a container or player outside the tables.
bool ContainerShownFor(int32_t Container, int32_t Player);
