#include "tools/lib/demo_data.h"

#include "platform/files.h"
#include "tools/lib/demo_atlases.h"
#include "tools/lib/demo_graphics.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_music.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_play_list.h"
#include "tools/lib/demo_sounds.h"
#include "tools/lib/demo_videos.h"
#include "tools/lib/demo_world_graphics.h"
#include "tools/lib/walk_map.h"

bool GenerateDemoData(const std::string &dataDir) {
    if (!MakeDirs(dataDir))
        return false;
    if (!MakeDir(dataDir + "/MapLists") || !MakeDir(dataDir + "/Saves"))
        return false;
    // The game writes the last play list again for every network game it hosts: once there is one, it is
    // the player's, which the data written again after a rebuild leaves alone.
    if (!FileExists(dataDir + "/MapLists/Last played.MapList") && !WriteDemoPlayList(dataDir))
        return false;
    // Generators append their files to `paks`; the paks are written once, after all of them.
    DemoPakContents paks;
    if (!AddDemoGraphics(paks))
        return false;
    if (!AddDemoWorldGraphics(paks))
        return false;
    AddDemoMaps(paks);
    // The atlas layouts are packed from the true-colour files above: keep this last.
    if (!AddDemoAtlases(paks))
        return false;
    if (!WriteDemoVideos(dataDir))
        return false;
    // The maps' walk point lists come from loading each map on the paks just written; then the sound
    // archive "03" and the music archive "02".
    return WriteDemoPaks(dataDir, paks) && AddWalkPointLists(dataDir, paks) && WriteDemoPaks(dataDir, paks) &&
           WriteDemoSounds(dataDir) && WriteDemoMusic(dataDir);
}
