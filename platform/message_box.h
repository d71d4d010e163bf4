// Modal message boxes. With no display (or in automated runs) the text goes to stderr and the
// default answer is taken at once, so nothing ever blocks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

enum class MessageBoxKind { Info, Warning, Error };

void ShowMessageBox(MessageBoxKind kind, const std::string &title, const std::string &text);
// Yes / No question; returns true for Yes. `defaultYes` is the answer when no dialog can be shown.
bool AskYesNo(const std::string &title, const std::string &text, bool defaultYes);

// Breaks a message into lines of at most `width` characters, at spaces where it can (a word longer
// than a line is cut); line breaks already in the text are kept. Dialogs show their text this way.
std::string WrapMessageText(const std::string &text, size_t width = 70);

// True when dialogs are printed instead of shown: no display, the offscreen or dummy video driver,
// or DUSKVORTH_NO_DIALOGS set in the environment.
bool DialogsAreHeadless();

// Tests replace the dialogs; the hook receives the text and returns the answer (for questions).
using MessageBoxHook = std::function<bool(const std::string &title, const std::string &text)>;
void SetMessageBoxHook(MessageBoxHook hook);
