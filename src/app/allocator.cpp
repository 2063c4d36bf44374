/*
 * Applies the glibc allocator settings described in the header; on other C libraries settle does
 * nothing.
 */
#include "allocator.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace allocator {

void settle()
{
#ifdef __GLIBC__
    // 16 << 20 is 16,777,216 bytes.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace allocator
