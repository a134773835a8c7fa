/*
 * Wraps Linux page mappings and the C heap, turning failed allocations into std::bad_alloc.
 */
#include "catalog/RawBuffer.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace detail::RawMemory {

size_t pageRound(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 5000 becomes 8192; 0 stays 0.
    return (bytes + page - 1) / page * page;
}

void *map(size_t bytes)
{
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void *remap(void *block, size_t oldBytes, size_t newBytes)
{
    // On failure the old mapping remains, still the caller's to release.
    void *moved = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    return moved;
}

void unmap(void *block, size_t bytes)
{
    munmap(block, bytes);
}

void adviseHugePages(void *block, size_t bytes)
{
    madvise(block, bytes, MADV_HUGEPAGE);
}

void *heapResize(void *block, size_t bytes)
{
    // A null block makes this a plain allocation; after a failure the old block is still valid.
    void *grown = std::realloc(block, bytes);
    if (!grown)
        throw std::bad_alloc();
    return grown;
}

void heapFree(void *block)
{
    std::free(block);
}

} // namespace detail::RawMemory
