// libFuzzer target over the input-script parser: every event it accepts is within its ranges, in tick
// order.
#include <string>
#include <vector>

#include "core/input_script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<TScriptEvent> events;
    std::string error;
    if (!ParseInputScript(std::string(reinterpret_cast<const char *>(data), size), events, error)) {
        // rfind from position 0 matches only at the start, so a refusal has to open with the line
        // it concerns.
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    // Starting from 0 also rules out a negative first tick; events sharing a tick pass.
    int64_t tick = 0;
    for (const TScriptEvent &e : events) {
        FUZZ_CHECK(e.Tick >= tick);
        tick = e.Tick;
        switch (e.Type) {
        case TScriptEvent::KeyDown:
        case TScriptEvent::KeyUp:
            FUZZ_CHECK(e.A >= 1 && e.A <= 65535 && e.B >= 0 && e.B <= 7);
            break;
        case TScriptEvent::MouseMove:
            FUZZ_CHECK(e.A >= -32768 && e.A <= 32767 && e.B >= -32768 && e.B <= 32767);
            break;
        case TScriptEvent::MouseDown:
        case TScriptEvent::MouseUp:
            FUZZ_CHECK(e.A >= 1 && e.A <= 3);
            // A button event holds the button in A, so its position moves to B and C, where a move
            // uses A and B.
            FUZZ_CHECK(e.B >= -32768 && e.B <= 32767 && e.C >= -32768 && e.C <= 32767);
            break;
        // Other types have only their tick order checked.
        default:
            break;
        }
    }
    return 0;
}
