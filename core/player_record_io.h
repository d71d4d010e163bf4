// The 2128-byte little-endian image of a player record (replay headers), written and read field by
// field. Pointer slots are written as 0 and ignored when read; unnamed bytes are zero.
#pragma once

#include "core/player_types.h"
#include "data/binio.h"

// Appends exactly PlayerRecordSize bytes.
void WritePlayerRecord(BinWriter &w, const TPlayerRec &p);
// Reads one image from the reader's position into p (owned buffers come back empty). False when the
// input is short or damaged; p is then left cleared.
bool ReadPlayerRecord(BinReader &r, TPlayerRec &p);
