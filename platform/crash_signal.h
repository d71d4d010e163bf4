// Fatal signals (memory faults, aborts, arithmetic faults): the handler is called once, then the
// process exits. The handler must be async-signal-safe. On the terminal the program then says which
// signal, at which address and in which thread (the main one, or another), and the faulting thread's
// frames.
#pragma once

#include <cstddef>
#include <cstdint>

// A write past the file-size limit (ulimit -f) then fails as any failed write does, and is said so,
// instead of ending the program by SIGXFSZ.
void IgnoreFileSizeLimitSignal();

// The handler returns whether the crash report it writes is there: the terminal is told which, and when it
// is not, why (the handler puts the reason in `why`, of `whySize` bytes, 0-ended).
using FatalSignalHandler = bool (*)(int signal, char *why, size_t whySize);
void InstallFatalSignalHandler(FatalSignalHandler handler);

// The line said on a fatal signal, without allocation: at most size - 1 characters and a terminating 0;
// returns the length. `threadName` (may be null or empty) names a thread other than the main one. A fault
// has `sender` -1 and is said with its address; a signal sent by a process (another program with kill, or
// the game itself when it is `ownProcess`) is said with who sent it, as it has no address.
constexpr size_t FatalSignalLineSize = 256;
size_t FormatFatalSignalLine(char *out, size_t size, int signal, uintptr_t address, long thread,
                             long mainThread, const char *threadName, long sender = -1, long ownProcess = 0);
