// The demo data's texture-atlas layouts: one ".fct" for every atlas the game loads, packed from the
// frames of the true-colour files already in the paks.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/atlas_writer.h"

struct DemoPakContents;

// Appends the layouts to the paks. Run after every generator that adds true-colour files: a listed
// set that is not in the paks is left out of its atlas (a world atlas may then have no pages).
bool AddDemoAtlases(DemoPakContents &paks);

// The frames (stored name and box size) of an ".fc3" image, in file order; empty when damaged.
std::vector<TAtlasItem> ScanFc3Frames(const std::string &fileName, const std::vector<uint8_t> &bytes);
