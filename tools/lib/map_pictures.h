// Top views of maps, for a person to see a map at a glance: every floor side by side, one pixel per
// four map units, the walk space light and the rest dark, with the containers (and the points they are
// used from), the doors (locked ones red), the start points and the exit gate marked.
#pragma once

#include <string>
#include <vector>

// Draws the map loaded now (loaded and prepared as a level) and writes it as a PNG file. False when no
// map is loaded or the file could not be written.
bool WriteMapTopView(const std::string &path);
// The picture file name of a map entry: its name without extension, blanks made underscores, ".png".
std::string MapPictureName(const std::string &mapEntry);
// The level maps in the open data archives: every map entry but the menu scenes, in archive order.
std::vector<std::string> LevelMapsInPaks();
// Opens the archives of the data folder, loads each level map as a level and writes its top view as
// MapPictureName(map) into outDir (made when missing). False, with the reason in `error`, when there is no
// such data folder or no level map in it, or a map did not load or a picture was not written.
bool WriteLevelMapTopViews(const std::string &dataDir, const std::string &outDir, std::string &error);
