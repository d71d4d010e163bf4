#include "core/input_script.h"

#include "core/input.h"
#include "core/startup.h"
#include "platform/files.h"

#include <algorithm>
#include <sstream>

namespace {
std::vector<TScriptEvent> Script;
size_t ScriptPos = 0;

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }
} // namespace

bool ParseInputScript(const std::string &text, std::vector<TScriptEvent> &events, std::string &error) {
    events.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        int64_t tick;
        std::string what;
        if (!(words >> tick))
            continue; // blank line
        auto fail = [&](const std::string &why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (tick < 0 || !(words >> what))
            return fail("expected a tick and an event");
        TScriptEvent e;
        e.Tick = tick;
        int64_t a = 0, b = 0, c = 0;
        if (what == "keydown" || what == "keyup") {
            e.Type = what == "keydown" ? TScriptEvent::KeyDown : TScriptEvent::KeyUp;
            if (!(words >> a) || !InRange(a, 1, 65535))
                return fail("key code must be 1..65535");
            if (words >> b && !InRange(b, 0, 7))
                return fail("shift must be 0..7");
        } else if (what == "mousemove") {
            e.Type = TScriptEvent::MouseMove;
            if (!(words >> a >> b) || !InRange(a, -32768, 32767) || !InRange(b, -32768, 32767))
                return fail("expected x y");
        } else if (what == "mousedown" || what == "mouseup") {
            e.Type = what == "mousedown" ? TScriptEvent::MouseDown : TScriptEvent::MouseUp;
            if (!(words >> a >> b >> c) || !InRange(a, 1, 3) || !InRange(b, -32768, 32767) ||
                !InRange(c, -32768, 32767))
                return fail("expected button (1-3) x y");
        } else if (what == "wheel") {
            std::string dir;
            words >> dir;
            if (dir != "up" && dir != "down")
                return fail("wheel takes up or down");
            e.Type = dir == "up" ? TScriptEvent::WheelUp : TScriptEvent::WheelDown;
        } else if (what == "close") {
            e.Type = TScriptEvent::Close;
        } else {
            return fail("unknown event " + what);
        }
        e.A = static_cast<int32_t>(a);
        e.B = static_cast<int32_t>(b);
        e.C = static_cast<int32_t>(c);
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TScriptEvent &x, const TScriptEvent &y) { return x.Tick < y.Tick; });
    return true;
}

bool LoadInputScript(const std::string &path, std::string &error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    ScriptPos = 0;
    return ParseInputScript(std::string(bytes.begin(), bytes.end()), Script, error);
}

void ApplyInputScript(int64_t tick) {
    while (ScriptPos < Script.size() && Script[ScriptPos].Tick <= tick) {
        const TScriptEvent &e = Script[ScriptPos++];
        switch (e.Type) {
        case TScriptEvent::KeyDown:
            FormKeyDown(static_cast<uint16_t>(e.A), static_cast<uint8_t>(e.B));
            break;
        case TScriptEvent::KeyUp:
            FormKeyUp(static_cast<uint16_t>(e.A), static_cast<uint8_t>(e.B));
            break;
        case TScriptEvent::MouseMove:
            Panel1MouseMove(e.A, e.B);
            break;
        case TScriptEvent::MouseDown:
            Panel1MouseDown(e.A, e.B, e.C);
            break;
        case TScriptEvent::MouseUp:
            Panel1MouseUp(e.A, e.B, e.C);
            break;
        case TScriptEvent::WheelUp:
            FormMouseWheelUp();
            break;
        case TScriptEvent::WheelDown:
            FormMouseWheelDown();
            break;
        case TScriptEvent::Close:
            CloseMainForm();
            break;
        }
    }
}
