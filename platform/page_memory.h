// Memory mapped straight from the system in whole pages, every byte zero: a large block that holds
// little costs only the pages written, and making and freeing it never goes over its bytes.
#pragma once

#include <cstddef>

// The system's page size in bytes.
size_t SystemPageSize();
// `length` bytes (a multiple of the page size) of fresh zero pages, readable and writable; nullptr when
// the system has no room.
void *MapZeroPages(size_t length);
// Gives pages from MapZeroPages back, all `length` bytes of them.
void UnmapPages(void *pages, size_t length);
