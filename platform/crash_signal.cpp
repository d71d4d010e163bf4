#include "platform/crash_signal.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
FatalSignalHandler TheHandler = nullptr;
volatile sig_atomic_t InHandler = 0;
// The thread that installed the handler: the game's main thread, whose steps the crash report's trail
// records. A fault taken by another thread (the sound library's, the renderer's, a worker) is said so, with
// that thread's own name.
pid_t MainThread = 0;
constexpr int MostFrames = 48;

pid_t ThisThread() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The calling thread's name (at most 15 bytes and a 0), as the library that made the thread set it, else
// the program's: a plain system call, as a signal handler may make. Empty when it cannot be read.
void ThisThreadName(char (&name)[16]) {
    name[0] = 0;
    if (prctl(PR_GET_NAME, name, 0, 0, 0) != 0)
        name[0] = 0;
    name[15] = 0;
}

void WriteAll(const char *text, size_t size) {
    while (size > 0) {
        const ssize_t n = write(2, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

void OnFatalSignal(int sig, siginfo_t *info, void * /*context*/) {
    if (!InHandler) {
        InHandler = 1;
        char why[160] = "";
        const bool written = TheHandler != nullptr && TheHandler(sig, why, sizeof why);
        // A synchronous fault is taken by the thread that caused it, so the name read here is that thread's.
        char name[16];
        ThisThreadName(name);
        char line[FatalSignalLineSize];
        // A signal another program sent (kill, sigqueue, tgkill) has no faulting address: its sender is said.
        const bool sent = info != nullptr && info->si_code <= 0;
        const size_t n = FormatFatalSignalLine(
            line, sizeof(line), sig,
            reinterpret_cast<uintptr_t>(info != nullptr && !sent ? info->si_addr : nullptr), ThisThread(),
            MainThread, name, sent ? static_cast<long>(info->si_pid) : -1, getpid());
        WriteAll(line, n);
        // The frames of the faulting thread, as module and offset: enough to tell whose code it was.
        void *frames[MostFrames];
        const int count = backtrace(frames, MostFrames);
        backtrace_symbols_fd(frames, count, 2);
        static const char msg[] = "Fatal error: the crash report was written to \"Error Map.txt\".\n";
        static const char failed[] =
            "Fatal error: the crash report could not be written to \"Error Map.txt\"";
        if (written) {
            WriteAll(msg, sizeof(msg) - 1);
        } else {
            WriteAll(failed, sizeof(failed) - 1);
            if (why[0] != 0) {
                WriteAll(" (", 2);
                WriteAll(why, std::strlen(why));
                WriteAll(")", 1);
            }
            WriteAll(".\n", 2);
        }
    }
    _exit(128 + sig);
}

size_t Put(char *out, size_t size, size_t at, const char *text) {
    while (*text && at + 1 < size)
        out[at++] = *text++;
    return at;
}

// A name as the terminal shows it: a control byte or one beyond ASCII (a name is bytes, set by whoever
// made the thread) as "?".
size_t PutShown(char *out, size_t size, size_t at, const char *text) {
    for (; *text && at + 1 < size; ++text)
        out[at++] = *text >= 0x20 && *text < 0x7f ? *text : '?';
    return at;
}

size_t PutNumber(char *out, size_t size, size_t at, uint64_t value, unsigned base) {
    char digits[24];
    int k = 0;
    do {
        digits[k++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && k < 24);
    while (k > 0 && at + 1 < size)
        out[at++] = digits[--k];
    return at;
}
} // namespace

size_t FormatFatalSignalLine(char *out, size_t size, int signal, uintptr_t address, long thread,
                             long mainThread, const char *threadName, long sender, long ownProcess) {
    if (size == 0)
        return 0;
    size_t at = Put(out, size, 0, "Fatal signal ");
    at = PutNumber(out, size, at, static_cast<uint64_t>(signal), 10);
    if (sender < 0) {
        at = Put(out, size, at, " at address 0x");
        at = PutNumber(out, size, at, address, 16);
    } else if (sender == ownProcess) {
        at = Put(out, size, at, " raised by the game itself");
    } else {
        at = Put(out, size, at, " sent by process ");
        at = PutNumber(out, size, at, static_cast<uint64_t>(sender), 10);
    }
    if (thread == mainThread) {
        at = Put(out, size, at, " in the main thread");
    } else {
        at = Put(out, size, at, " in thread ");
        at = PutNumber(out, size, at, static_cast<uint64_t>(thread), 10);
        if (threadName != nullptr && threadName[0] != 0) {
            at = Put(out, size, at, " (");
            at = PutShown(out, size, at, threadName);
            at = Put(out, size, at, ")");
        }
        at = Put(out, size, at, ", not the main thread ");
        at = PutNumber(out, size, at, static_cast<uint64_t>(mainThread), 10);
        at = Put(out, size, at, ": the crash report's sites are the main thread's");
    }
    at = Put(out, size, at, "\n");
    out[at] = 0;
    return at;
}

void InstallFatalSignalHandler(FatalSignalHandler handler) {
    TheHandler = handler;
    MainThread = ThisThread();
    // The first call loads what the frame walk needs, which the handler must not do.
    void *frames[2];
    (void)backtrace(frames, 2);
    // Run on an alternate stack so that a stack overflow can still be reported.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof(altStack);
    sigaltstack(&ss, nullptr);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = &OnFatalSignal;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
}

void IgnoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
