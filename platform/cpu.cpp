#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define DUSKVORTH_X86 1
#endif

bool CpuIdAvailable() {
#ifdef DUSKVORTH_X86
    // On 32-bit x86 this tests whether bit 21 of the flags register can be toggled.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

uint32_t CpuIdMaxFunction(uint32_t base) {
#ifdef DUSKVORTH_X86
    uint32_t maxFn = __get_cpuid_max(base, nullptr);
    // Processors without the extended range answer with anything below its base.
    return maxFn >= base ? maxFn : 0;
#else
    (void)base;
    return 0;
#endif
}

bool CpuId(uint32_t leaf, CpuIdRegs &regs) {
    regs = CpuIdRegs{};
#ifdef DUSKVORTH_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(leaf, &a, &b, &c, &d) == 0)
        return false;
    regs.Eax = a;
    regs.Ebx = b;
    regs.Ecx = c;
    regs.Edx = d;
    return true;
#else
    (void)leaf;
    return false;
#endif
}

bool CycleCounterSupported() {
#ifdef DUSKVORTH_X86
    return true;
#else
    return false;
#endif
}

uint64_t ReadCycleCounter() {
#ifdef DUSKVORTH_X86
    return __rdtsc();
#else
    return 0;
#endif
}
