// The error-site trail: every routine records its own site number on entry, so a crash report can
// name where the game had just been. Also the three easing curves of the declarations module.
#pragma once

#include <cstdint>
#include <string>

constexpr int ErrSiteRingSize = 101;

extern int32_t LastErrSite;
extern int32_t ErrSiteRing[ErrSiteRingSize];
extern int32_t ErrSitePos;
extern uint8_t ErrorMapWritten;

// A few stores: runs at the entry of nearly every routine.
inline void SetErrSite(int32_t site) {
    LastErrSite = site;
    ErrSiteRing[ErrSitePos] = site;
    if (++ErrSitePos > ErrSiteRingSize - 1)
        ErrSitePos = 0;
}

// Site numbers used by more than one place.
constexpr int32_t SiteReportError = 67;
constexpr int32_t SiteEaseDoubleCos = 68;
constexpr int32_t SiteEaseInCos = 69;
constexpr int32_t SiteEaseSin = 70;
constexpr int32_t SiteTimer1Timer = 1417;

// Builds the text of the crash report from the trail (does not touch the trail).
std::string ErrorMapText();
// Writes the crash report at most once per run. Never throws: a file that cannot be written is
// reported on stderr, and ErrorMapFailure says why (the flag is set before the attempt).
void WriteErrorMap(const std::string &fileName);
extern std::string ErrorMapFailure;
// Data-consistency errors: recorded in the trail only.
void ReportError(const std::string &message);
// How many data errors have been reported in this run (the trail keeps only the latest sites).
extern uint32_t ReportedErrorCount;
// Called by the main loop's exception handler with the exception's message.
void ShowCrashReport(const std::string &exceptionMessage);
// The dialog text of a crash: it says the crash report was written to the file only when it was (in this
// crash or an earlier one of the run), else that it was not, and why.
std::string CrashDialogText(const std::string &fileName);

// Installs the fatal-signal handler that writes the crash report from the trail and exits.
void InstallCrashSignalHandler();

float EaseInCos(float x);
float EaseSin(float x);
float EaseDoubleCos(float x);
