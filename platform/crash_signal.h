// Fatal signals (memory faults, aborts, arithmetic faults): the handler is called once, then the
// process exits. The handler must be async-signal-safe.
#pragma once

using FatalSignalHandler = void (*)(int signal);
void InstallFatalSignalHandler(FatalSignalHandler handler);
