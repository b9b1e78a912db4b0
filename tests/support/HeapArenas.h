#pragma once
// The allocator's arenas (glibc): the main one and one for each group of threads
// that allocated at the same time, as malloc_info lists them; -1 when it cannot
// be read.
#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

inline int HeapArenas()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    if (!f)
        return -1;
    malloc_info(0, f);
    std::fclose(f);
    const int n = int(QByteArray(text, qsizetype(size)).count("<heap nr="));
    std::free(text);
    return n;
}
