#include "platform/crash_signal.h"

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {
FatalSignalHandler TheHandler = nullptr;
volatile sig_atomic_t InHandler = 0;

void OnFatalSignal(int sig) {
    if (!InHandler) {
        InHandler = 1;
        if (TheHandler != nullptr)
            TheHandler(sig);
        static const char msg[] = "Fatal error: the crash report was written to \"Error Map.txt\".\n";
        ssize_t ignored = write(2, msg, sizeof(msg) - 1);
        (void)ignored;
    }
    _exit(128 + sig);
}
} // namespace

void InstallFatalSignalHandler(FatalSignalHandler handler) {
    TheHandler = handler;
    // Run on an alternate stack so that a stack overflow can still be reported.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof(altStack);
    sigaltstack(&ss, nullptr);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = &OnFatalSignal;
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
}
