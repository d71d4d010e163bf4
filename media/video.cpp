// Video playback is not built yet: every video counts as unplayable and goes straight to its
// follow-up, which for the intro sets up drawing and leads on to the logo screens.
#include "media/video.h"

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/texts.h"
#include "platform/message_box.h"
#include "render/gl_context.h"

uint16_t CurrentVideo = 0;

void PlayVideo(uint16_t Number) {
    CurrentVideo = Number;
    VideoFinished();
}

void VideoFinished() {
    VideoPlaying = 0;
    if (CurrentVideo == 5) {
        SetupOpenGL();
        if (!IsHardwareAccelerated()) {
            Timer1.SetEnabled(false);
            if (!AskYesNo("Umbrathorn - Duskvorth", MenuTexts[147], true)) {
                StartupAborted = 1;
                CloseMainForm();
                return;
            }
        }
        ReloadMenuFont(false);
        StartLogos();
    } else if (CurrentVideo >= 6 && CurrentVideo <= 12) {
        // After a hero's ending video the main menu comes in from black.
        MenuNeedsInit = 1;
        InMenu = 1;
        MenuState = msMainMenu;
        MenuAnimTarget = 0;
        MenuAnimValue = 0.0f;
        ResetInputState();
        TransitionStyle = 0;
        StartTransitionFromBlack();
        TickCalls.MenuFrame();
    }
    Timer1.SetEnabled(true);
}

void SkipVideo() {
    if (VideoPlaying)
        VideoFinished();
}
