/* Loaded into libxlsxwriter's link namespace ahead of the library itself (see
 * XlsxWriterLib.cpp): the parts of a workbook are packed at the quickest
 * compression level instead of the library's default. A workbook of a hundred
 * thousand rows is some 30 to 40 MB of sheet XML, which the default level packs
 * in about half a second, the quickest in a third of that, for a file about a
 * quarter larger. Every other argument is passed on as given. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <zlib.h>
#include <xlsxwriter/third_party/zip.h>

typedef int (*TOpenEntry)(zipFile, const char *, const zip_fileinfo *, const void *, uInt, const void *, uInt,
                          const char *, int, int, int, int, int, int, const char *, uLong, uLong, uLong, int);

int zipOpenNewFileInZip4_64(zipFile file, const char *filename, const zip_fileinfo *zipfi,
                            const void *extrafield_local, uInt size_extrafield_local,
                            const void *extrafield_global, uInt size_extrafield_global, const char *comment,
                            int method, int level, int raw, int windowBits, int memLevel, int strategy,
                            const char *password, uLong crcForCrypting, uLong versionMadeBy, uLong flagBase,
                            int zip64)
{
    /* The packer's own function: the next of its name after this library. */
    static TOpenEntry next;
    if (!next)
        next = (TOpenEntry)dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64");
    if (!next)
        return ZIP_INTERNALERROR;
    if (method == Z_DEFLATED && !raw)
        level = Z_BEST_SPEED;
    return next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy, password,
                crcForCrypting, versionMadeBy, flagBase, zip64);
}
