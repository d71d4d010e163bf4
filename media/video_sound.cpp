// The sound engine's streamed voices are not built yet: videos play silent.
#include "media/video_sound.h"

std::unique_ptr<TVideoSound> OpenVideoSound(int, int) {
    return nullptr;
}
