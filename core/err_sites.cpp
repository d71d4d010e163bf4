/*
 * Keeps the trail of recently entered sites and turns it into a crash report, by one of two ways.
 * An exception goes through ShowCrashReport, which may allocate and show dialogs; a fatal signal
 * goes through WriteTrailFromSignal, which formats the same text in a stack buffer. Both share
 * ErrorMapWritten, so one attempt is made per run and the first crash's trail is kept. The easing
 * curves at the end only share the trail.
 */
#include "core/err_sites.h"

#include "core/game_state.h"
#include "core/main_loop.h"
#include "platform/crash_signal.h"
#include "platform/files.h"
#include "platform/idle_loop.h"
#include "platform/message_box.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

int32_t LastErrSite = 0;
int32_t ErrSiteRing[ErrSiteRingSize] = {};
int32_t ErrSitePos = 0;
uint8_t ErrorMapWritten = 0;
std::string ErrorMapFailure;

// ErrSitePos is the slot to be written next, so it holds the oldest entry, and starting there
// lists the sites from oldest to newest. After only two sites, 67 and 68, the list is 99 zeros,
// then 67, 68.
std::string ErrorMapText() {
    std::string text = "Last Err_Site: " + std::to_string(LastErrSite) + "\r\n";
    int pos = ErrSitePos;
    for (int i = 0; i < ErrSiteRingSize; ++i) {
        text += std::to_string(ErrSiteRing[pos]);
        text += ',';
        if (++pos > ErrSiteRingSize - 1)
            pos = 0;
    }
    return text;
}

void WriteErrorMap(const std::string &fileName) {
    if (ErrorMapWritten)
        return;
    ErrorMapWritten = 1;
    std::string text = ErrorMapText();
    // An earlier report the player made read-only is theirs to keep (the writer says so).
    if (!WriteFileAtomic(fileName, text.data(), text.size(), &ErrorMapFailure)) {
        std::fprintf(stderr, "Could not write the crash report %s (%s)\n", fileName.c_str(),
                     ErrorMapFailure.c_str());
    }
}

uint32_t ReportedErrorCount = 0;

// The message is dropped; what stays is the site number and the count.
void ReportError(const std::string &) {
    SetErrSite(SiteReportError);
    ++ReportedErrorCount;
}

// Call it after WriteErrorMap, since an empty ErrorMapFailure is read as success.
std::string CrashDialogText(const std::string &fileName) {
    const std::string site = "Error Detected. Last Error Site: " + std::to_string(LastErrSite);
    if (!ErrorMapFailure.empty())
        return site + ". Error Map Not Written To File: " + fileName + " (" + ErrorMapFailure + ")";
    return site + ". Error Map Written To File: " + fileName;
}

void ShowCrashReport(const std::string &exceptionMessage) {
    bool wasEnabled = Timer1.Enabled();
    Timer1.SetEnabled(false);
    // Whatever happens while reporting, the timer must run again or the game freezes.
    try {
        std::string fileName = NativePath(UserDataFolder() + "Error Map.txt");
        // Written before the dialogs, so the report does not depend on their being shown.
        WriteErrorMap(fileName);
        ShowMessageBox(MessageBoxKind::Error, "Umbrathorn - Duskvorth", exceptionMessage);
        ShowMessageBox(MessageBoxKind::Error, "Umbrathorn - Duskvorth", CrashDialogText(fileName));
    } catch (...) {
    }
    // Puts back the earlier state, so a timer that was already off stays off.
    Timer1.SetEnabled(wasEnabled);
}

// --- fatal signals ---------------------------------------------------------------------------------

namespace {
char CrashFilePath[4096];

// Puts `text` in `out` (of `size` bytes), as much as fits, 0-ended.
void PutWhy(char *out, size_t size, const char *text) {
    size_t at = 0;
    for (; text[at] != 0 && at + 1 < size; ++at)
        out[at] = text[at];
    if (size > 0)
        out[at] = 0;
}

// Async-signal-safe: formats the trail with no allocation and writes it with raw system calls. True when
// the crash report is there: written now, or earlier in the run; else `why` says why not.
bool WriteTrailFromSignal(int /*signal*/, char *why, size_t whySize) {
    if (ErrorMapWritten) {
        PutWhy(why, whySize, ErrorMapFailure.c_str()); // written by the run, never changed once set
        return ErrorMapFailure.empty();
    }
    if (CrashFilePath[0] == 0) {
        PutWhy(why, whySize, "no folder is known for it yet");
        return false;
    }
    ErrorMapWritten = 1;
    // An entry takes at most 12 bytes, "-2147483648" and its comma; the first line takes at most
    // 15 + 11 + 2 = 28 of the 32.
    char buf[32 + ErrSiteRingSize * 12];
    size_t n = 0;
    auto put = [&](const char *s) {
        while (*s && n < sizeof(buf))
            buf[n++] = *s++;
    };
    auto putNum = [&](int32_t v) {
        char tmp[12];
        int t = 0;
        // Widened first, because -2147483648 has no positive counterpart in 32 bits.
        int64_t x = v;
        bool neg = x < 0;
        if (neg)
            x = -x;
        // Digits come out last first and are copied back in reverse below. The do loop makes a 0
        // print as "0".
        do {
            tmp[t++] = static_cast<char>('0' + x % 10);
            x /= 10;
        } while (x > 0 && t < 11);
        if (neg && n < sizeof(buf))
            buf[n++] = '-';
        while (t > 0 && n < sizeof(buf))
            buf[n++] = tmp[--t];
    };
    put("Last Err_Site: ");
    putNum(LastErrSite);
    put("\r\n");
    int pos = ErrSitePos;
    for (int i = 0; i < ErrSiteRingSize; ++i) {
        putNum(ErrSiteRing[pos]);
        put(",");
        if (++pos > ErrSiteRingSize - 1)
            pos = 0;
    }
    return WriteFileFromSignal(CrashFilePath, buf, n, why, whySize);
}
} // namespace

// The path is built now because strings allocate, which a signal handler must not do. It has to be
// in place before the handler is installed.
void InstallCrashSignalHandler() {
    std::string path = NativePath(UserDataFolder() + "Error Map.txt");
    // strncpy may leave out the end mark, but the last byte is never written and stays 0 from
    // static storage.
    std::strncpy(CrashFilePath, path.c_str(), sizeof(CrashFilePath) - 1);
    InstallFatalSignalHandler(&WriteTrailFromSignal);
}

// --- easing curves ---------------------------------------------------------------------------------

namespace {
constexpr long double DegToRad = 3.14159265358979323846264338327950288L / 180.0L;
}

// Rises from 0 at x = 0 to 1 at x = 1, slowly at first: 0.5 gives about 0.29. x is not clamped.
float EaseInCos(float x) {
    SetErrSite(SiteEaseInCos);
    return static_cast<float>(1.0L - std::cos(90.0L * x * DegToRad));
}

// Runs the other way, from 1 at x = 0 down to 0 at x = 1, falling fastest at the start.
float EaseSin(float x) {
    SetErrSite(SiteEaseSin);
    return static_cast<float>(1.0L - std::sin(90.0L * x * DegToRad));
}

float EaseDoubleCos(float x) {
    SetErrSite(SiteEaseDoubleCos);
    // Feeding the first curve into itself flattens the start further: 0.5 gives about 0.29 here
    // and about 0.10 in the end.
    long double inner = 1.0L - std::cos(90.0L * x * DegToRad);
    return static_cast<float>(1.0L - std::cos(90.0L * inner * DegToRad));
}
