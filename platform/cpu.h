// The processor's identification instruction and its time-stamp counter, where the processor has them.
#pragma once

#include <cstdint>

struct CpuIdRegs {
    uint32_t Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
};

// True when the identification instruction exists (always on x86-64, probed on 32-bit x86, never elsewhere).
bool CpuIdAvailable();
// The highest function of the standard (base 0) or extended (base 0x80000000) range; 0 when there is none.
uint32_t CpuIdMaxFunction(uint32_t base);
// Runs function `leaf`; false (and `regs` cleared) when the function does not exist.
bool CpuId(uint32_t leaf, CpuIdRegs &regs);
// True when this build can read a cycle counter at all (the processor must still report one).
bool CycleCounterSupported();
// The time-stamp counter; 0 where it cannot be read.
uint64_t ReadCycleCounter();
