/*
 * Wraps anonymous private mmap: MapZeroPages turns MAP_FAILED into nullptr, UnmapPages needs the
 * same length back, and the page size is queried once.
 */
#include "platform/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

size_t SystemPageSize() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void *MapZeroPages(size_t length) {
    void *p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void UnmapPages(void *pages, size_t length) {
    munmap(pages, length);
}
