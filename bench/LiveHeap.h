#pragma once
// Included by one source file of a bench program: it replaces the program's
// allocator entry points.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>

// The heap's live bytes: every block the program holds, counted as it is allocated
// and freed. The bench replaces the allocator's entry points as glibc allows (its
// manual's "Replacing malloc"), each passing the call on to glibc's own and adding
// or taking off the block's usable size. The allocator's own figure of bytes in use
// (mallinfo2) also counts blocks freed into each thread's cache, which fill and
// empty with the threads' work: it moves by a few hundred KB from round to round
// while the live blocks stay as they were.
inline std::atomic<long long> gLiveBytes{0};

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);
void __libc_free(void *block);

static void *Counted(void *block)
{
    if (block)
        gLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void *malloc(size_t size)
{
    return Counted(__libc_malloc(size));
}

void *calloc(size_t count, size_t size)
{
    return Counted(__libc_calloc(count, size));
}

void free(void *block)
{
    if (!block)
        return;
    gLiveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
    __libc_free(block);
}

void *realloc(void *block, size_t size)
{
    const long long before = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void *moved = __libc_realloc(block, size);
    if (moved)
        gLiveBytes.fetch_add(static_cast<long long>(malloc_usable_size(moved)) - before, std::memory_order_relaxed);
    else if (block && size == 0)
        gLiveBytes.fetch_sub(before, std::memory_order_relaxed); // freed
    return moved;
}

void *reallocarray(void *block, size_t count, size_t size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void *memalign(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = Counted(block);
    return 0;
}

void *valloc(size_t size)
{
    return Counted(__libc_valloc(size));
}

void *pvalloc(size_t size)
{
    return Counted(__libc_pvalloc(size));
}
}
