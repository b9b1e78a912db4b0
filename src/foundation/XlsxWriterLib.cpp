#include "foundation/XlsxWriterLib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

struct TLoadedXlsxWriter
{
    TXlsxWriterApi api{};
    // The C library of the library's own namespace sets up a thread's character
    // class tables only for the thread that loaded it; every other thread that
    // calls in must have them set up first (isalnum() and the like would read
    // through null pointers there).
    void (*ctypeInit)() = nullptr;
    bool ok = false;
    QString reason;
};

// The folder of the running program (its data folders lie beside it).
QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

TLoadedXlsxWriter LoadXlsxWriter()
{
    TLoadedXlsxWriter l;
    void *h = nullptr;
    // The library with the quick packing in front of it (XlsxZipLevel.c): loaded
    // first into the new namespace, its function comes before the packer's for the
    // library too. Without it the library packs at its own level.
    const QByteArray quick = QFile::encodeName(QDir(ProgramFolder()).filePath(QStringLiteral("lib/libxlsxziplevel.so")));
    for (const char *name : {quick.constData(), "libxlsxwriter.so.4", "libxlsxwriter.so"}) {
        h = dlmopen(LM_ID_NEWLM, name, RTLD_NOW | RTLD_LOCAL);
        if (h)
            break;
    }
    if (!h) {
        l.reason = QString::fromLocal8Bit(dlerror());
        return l;
    }
    l.ok = true;
    l.ctypeInit = reinterpret_cast<void (*)()>(dlsym(h, "__ctype_init"));
#define SC_XLSX_LOAD(name)                                                                     \
    l.api.name = reinterpret_cast<decltype(&::name)>(dlsym(h, #name));                         \
    if (!l.api.name) {                                                                         \
        l.ok = false;                                                                          \
        l.reason = QStringLiteral("libxlsxwriter lacks ") + QLatin1String(#name);              \
    }
    SC_XLSX_FUNCTIONS(SC_XLSX_LOAD)
#undef SC_XLSX_LOAD
    return l;
}

} // namespace

const TXlsxWriterApi *XlsxWriterApi(QString *error)
{
    // Loaded on the first call; the language makes that first call safe from any thread.
    static const TLoadedXlsxWriter loaded = LoadXlsxWriter();
    thread_local bool threadReady = false;
    if (loaded.ok && !threadReady) {
        if (loaded.ctypeInit)
            loaded.ctypeInit();
        threadReady = true;
    }
    if (!loaded.ok && error)
        *error = loaded.reason;
    return loaded.ok ? &loaded.api : nullptr;
}
