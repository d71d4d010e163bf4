// The front end's services used by the main loop.
#pragma once

void MenuFrame();
void RunTransition();
void RunBhEffect();
void RunLogos();
void StartTransition();
void SkipLogos();
