// Only the entries the game start, the waiting screens and the end of a game use are filled so far;
// the others are empty strings, which every text routine draws as nothing.
#include "frontend/menu_texts.h"

namespace {
struct MenuTextsInit {
    MenuTextsInit() {
        MenuTexts[0] = "Last played";
        MenuTexts[137] = "My Game";
        MenuTexts[140] = "All Players Disconnected!";
        MenuTexts[141] = "Y o u   W i n ! ! !";
        MenuTexts[142] = " wins !!!";
        MenuTexts[143] = "S E R V E R   Q U I T";
        MenuTexts[144] = "Loading...";
        MenuTexts[145] = "Waiting For Other Players...";
        MenuTexts[146] = "P A U S E D";
        MenuTexts[147] = "Your system does not support hardware OpenGL acceleration. Please, install drivers for "
                         "your graphic device, otherwise the game should be running slowly. Do you wish to "
                         "continue?";
    }
};
} // namespace

std::string MenuTexts[MenuTextCount];
static MenuTextsInit FillMenuTexts;
