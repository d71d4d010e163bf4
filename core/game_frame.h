// The game frame of a single-player game, a split-screen game or the host of a network game: once per
// tick of the main loop it reads the players' controls, lets them act, moves them step by step, and
// runs the computer players, the beasts and every world object.
#pragma once

// One tick: FrameTicks game steps. GameTime is advanced by the caller afterwards.
void GameFrame();
// The players' actions, skills, mana, deaths and respawns, once per tick.
void UpdatePlayers();
// The players' movement, run step by step, with the contact work of the world.
void MovePlayers();
// Every player's InWater from the water under it.
void UpdateWadingFlags();
// The pause key: a client asks its host; a host or a lone game toggles the pause itself.
void TogglePause();
