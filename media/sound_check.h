// The test aid --sound-check: from start-up on, every sound of the catalogue plays once, one after the
// other, heard as it is, so that a person or a capture of the mix hears each of them.
#pragma once

// Starts the next sound when none of the check plays; nothing without the aid.
void SoundCheckTick();
