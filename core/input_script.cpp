#include "core/input_script.h"

#include "core/input.h"
#include "core/pointer_spaces.h"
#include "data/graphics_sets.h"
#include "platform/files.h"
#include "platform/window.h"
#include "render/draw_record.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {
std::vector<TScriptEvent> Script;
size_t ScriptPos = 0;
// The ticks the script's waits have held it so far: every line comes that much later.
int64_t Held = 0;
// The release that ends a click, due a tick after its press.
struct TPendingRelease {
    int64_t Tick = -1;
    int32_t X = 0, Y = 0;
} PendingRelease;

// Checks of the script that failed: clicks on something the screen did not show.
int32_t Misses = 0;

// The mouse goes through the handlers the window calls, so that a scripted event is taken as a person's
// (a press over a playing video goes to the video, which it skips).
void MouseMove(int32_t x, int32_t y) {
    if (const WindowEventHandlers window = GetWindowEventHandlers(); window.MouseMove)
        window.MouseMove(x, y);
}

void MouseButton(int32_t button, bool down, int32_t x, int32_t y) {
    if (const WindowEventHandlers window = GetWindowEventHandlers(); window.MouseButton)
        window.MouseButton(button, down, x, y);
}

void MouseWheel(int delta) {
    if (const WindowEventHandlers window = GetWindowEventHandlers(); window.MouseWheel)
        window.MouseWheel(delta);
}

// A press at a point of the window, released a tick later.
void Press(int64_t tick, int32_t x, int32_t y) {
    MouseMove(x, y);
    MouseButton(1, true, x, y);
    PendingRelease = {tick + 1, x, y};
}

void Miss(int64_t tick, const std::string &what, const std::string &why) {
    std::fprintf(stderr, "input script: tick %lld: %s %s\n", static_cast<long long>(tick), what.c_str(),
                 why.c_str());
    ++Misses;
}

// Where a click that puts the pointer at the point (menu space) lands, when that is not on the item: "on
// <what> at (x, y)"; empty when it is.
std::string LandsBeside(const TDrawnItem &item, int x, int y) {
    const TDrawnItem *landed = ItemClickLandsOn(item, x, y);
    if (landed == &item)
        return std::string();
    return "on " + (landed != nullptr ? DrawnItemName(*landed) : std::string("nothing")) + " at (" +
           std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A click on an item a person could see and click on the screen now, where the item is: its point of
// the menu space is given to the window's handlers in the window's pixels. Anything else is reported
// (with why an item drawn by the last frame cannot be seen, or what the click would land on) and skipped;
// a click the handlers then put elsewhere is reported too.
void PressItem(int64_t tick, const TDrawnItem *item, const TDrawnItem *drawn, const std::string &what) {
    if (item == nullptr) {
        if (drawn == nullptr)
            Miss(tick, "no " + what, "on the screen");
        else
            Miss(tick, what, std::string("is not shown: ") + ItemNotShownReason(*drawn));
        return;
    }
    int x = 0, y = 0;
    ItemClickPoint(*item, x, y);
    int windowX = x, windowY = y;
    PointerToWindow(windowX, windowY);
    int landX = windowX, landY = windowY;
    WindowToPointer(landX, landY);
    if (const std::string beside = LandsBeside(*item, landX, landY); !beside.empty()) {
        Miss(tick, what, "would land " + beside);
        return;
    }
    Press(tick, windowX, windowY);
    if (const std::string beside = LandsBeside(*item, MouseState.X, MouseState.Y); !beside.empty())
        Miss(tick, what, "landed " + beside);
}

// Words of a line, split at blanks (spaces, tabs, CR).
std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(" \t\r\v\f", pos);
        if (pos == std::string::npos)
            return words;
        size_t end = line.find_first_of(" \t\r\v\f", pos);
        words.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
}

// A whole decimal number within lo..hi; anything else (a sign on its own, letters after the digits,
// a value past 64 bits) is refused.
bool Number(const std::string &word, int64_t lo, int64_t hi, int64_t &out) {
    int64_t v = 0;
    const char *first = word.data(), *last = word.data() + word.size();
    if (first != last && *first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || first == last || v < lo || v > hi)
        return false;
    out = v;
    return true;
}
} // namespace

bool ParseInputScript(const std::string &text, std::vector<TScriptEvent> &events, std::string &error) {
    events.clear();
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // `#` starts a comment; `\#` is a `#` of a text to click or wait for.
        size_t hash = 0;
        while ((hash = line.find('#', hash)) != std::string::npos && hash > 0 && line[hash - 1] == '\\')
            ++hash;
        if (hash != std::string::npos)
            line.erase(hash);
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue; // blank line
        auto fail = [&](const std::string &why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        TScriptEvent e;
        if (!Number(w[0], 0, INT64_MAX, e.Tick))
            return fail("the tick must be a whole number from 0, not \"" + w[0] + "\"");
        if (w.size() < 2)
            return fail("expected a tick and an event");
        const std::string &what = w[1];
        // The event's arguments: at least `least`, at most `most` words, each a number in its range.
        int64_t args[3] = {0, 0, 0};
        auto arguments = [&](size_t least, size_t most,
                             std::initializer_list<std::pair<int64_t, int64_t>> ranges) {
            const size_t n = w.size() - 2;
            if (n < least || n > most)
                return false;
            size_t i = 0;
            for (auto [lo, hi] : ranges) {
                if (i >= n)
                    break;
                if (!Number(w[2 + i], lo, hi, args[i]))
                    return false;
                ++i;
            }
            return true;
        };
        if (what == "keydown" || what == "keyup") {
            e.Type = what == "keydown" ? TScriptEvent::KeyDown : TScriptEvent::KeyUp;
            if (!arguments(1, 2, {{1, 65535}, {0, 7}}))
                return fail("expected a key code 1..65535 and an optional shift 0..7");
        } else if (what == "mousemove") {
            e.Type = TScriptEvent::MouseMove;
            if (!arguments(2, 2, {{-32768, 32767}, {-32768, 32767}}))
                return fail("expected x y");
        } else if (what == "mousedown" || what == "mouseup") {
            e.Type = what == "mousedown" ? TScriptEvent::MouseDown : TScriptEvent::MouseUp;
            if (!arguments(3, 3, {{1, 3}, {-32768, 32767}, {-32768, 32767}}))
                return fail("expected button (1-3) x y");
        } else if (what == "wheel") {
            if (w.size() != 3 || (w[2] != "up" && w[2] != "down"))
                return fail("wheel takes up or down");
            e.Type = w[2] == "up" ? TScriptEvent::WheelUp : TScriptEvent::WheelDown;
        } else if (what == "click") {
            e.Type = TScriptEvent::Click;
            if (!arguments(2, 2, {{-32768, 32767}, {-32768, 32767}}))
                return fail("expected x y");
        } else if (what == "clickframe") {
            e.Type = TScriptEvent::ClickFrame;
            if (!arguments(1, 1, {{0, 2000}}))
                return fail("expected a frame 0..2000");
        } else if (what == "clicktext" || what == "waittext") {
            e.Type = what == "clicktext" ? TScriptEvent::ClickText : TScriptEvent::WaitText;
            if (w.size() < 3)
                return fail(what + " takes a text");
            for (size_t i = 2; i < w.size(); ++i)
                e.Text += (i > 2 ? " " : "") + w[i];
            for (size_t at = 0; (at = e.Text.find("\\#", at)) != std::string::npos; ++at)
                e.Text.erase(at, 1);
        } else if (what == "close") {
            if (w.size() != 2)
                return fail("close takes nothing");
            e.Type = TScriptEvent::Close;
        } else {
            return fail("unknown event " + what);
        }
        e.A = static_cast<int32_t>(args[0]);
        e.B = static_cast<int32_t>(args[1]);
        e.C = static_cast<int32_t>(args[2]);
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TScriptEvent &x, const TScriptEvent &y) { return x.Tick < y.Tick; });
    return true;
}

bool LoadInputScript(const std::string &path, std::string &error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(path, bytes, &why)) {
        error = "cannot read " + path + " (" + why + ")";
        return false;
    }
    ScriptPos = 0;
    Held = 0;
    PendingRelease = TPendingRelease{};
    Misses = 0;
    // A script clicks menu items where the last frame drew them.
    DrawRecord.Active = true;
    return ParseInputScript(std::string(bytes.begin(), bytes.end()), Script, error);
}

void ApplyInputScript(int64_t tick) {
    if (PendingRelease.Tick >= 0 && PendingRelease.Tick <= tick) {
        PendingRelease.Tick = -1;
        MouseButton(1, false, PendingRelease.X, PendingRelease.Y);
    }
    while (ScriptPos < Script.size() && Script[ScriptPos].Tick + Held <= tick) {
        const TScriptEvent &e = Script[ScriptPos];
        if (e.Type == TScriptEvent::WaitText) {
            // Due again next tick while the text is not shown; once it is, the lines after it keep their
            // distance from this tick.
            if (FindShownText(e.Text) == nullptr) {
                Held = tick + 1 - e.Tick;
                return;
            }
            Held = tick - e.Tick;
        }
        ++ScriptPos;
        switch (e.Type) {
        case TScriptEvent::KeyDown:
            FormKeyDown(static_cast<uint16_t>(e.A), static_cast<uint8_t>(e.B));
            break;
        case TScriptEvent::KeyUp:
            FormKeyUp(static_cast<uint16_t>(e.A), static_cast<uint8_t>(e.B));
            break;
        case TScriptEvent::MouseMove:
            MouseMove(e.A, e.B);
            break;
        case TScriptEvent::MouseDown:
        case TScriptEvent::MouseUp:
            MouseButton(e.A, e.Type == TScriptEvent::MouseDown, e.B, e.C);
            break;
        case TScriptEvent::WheelUp:
        case TScriptEvent::WheelDown:
            MouseWheel(e.Type == TScriptEvent::WheelUp ? 120 : -120);
            break;
        case TScriptEvent::Close:
            if (const WindowEventHandlers window = GetWindowEventHandlers(); window.CloseRequest)
                window.CloseRequest();
            break;
        case TScriptEvent::Click:
            Press(tick, e.A, e.B);
            break;
        case TScriptEvent::ClickFrame: {
            const TDrawnItem *drawn = nullptr;
            const TDrawnItem *shown = FindShownFrame(SetMenu, e.A, &drawn);
            PressItem(tick, shown, drawn, "menu picture " + std::to_string(e.A));
            break;
        }
        case TScriptEvent::ClickText: {
            const TDrawnItem *drawn = nullptr;
            const TDrawnItem *shown = FindShownText(e.Text, &drawn);
            PressItem(tick, shown, drawn, "\"" + e.Text + "\"");
            break;
        }
        case TScriptEvent::WaitText:
            break;
        }
    }
}

int32_t InputScriptMisses() {
    return Misses;
}
