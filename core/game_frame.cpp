#include "core/game_frame.h"

#include "core/game_state.h"
#include "net/chat.h"

void GameFrame() {}
void SetCursorFromTarget() {}

void TogglePause() {
    if (NetGame && !IsServer) {
        SendPauseRequest();
        return;
    }
    if (Paused) {
        ResumeRequested = 1;
        Paused = 0;
    } else {
        ResumeRequested = 0;
        PauseRequested = 1;
    }
}
