// Texture atlases are not built yet: there are no level or menu textures to free or load.
#include "data/texture_list.h"

void FreeLevelTextures() {}
void LoadMenuTextures(bool) {}
