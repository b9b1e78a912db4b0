/*
 * Sends every file dialog through one replaceable service. The Show functions fill a
 * TFileDialogRequest and hand it to the installed service, or to a QFileDialog-based default when
 * none is installed. The Ask functions wrap them with one shared kept folder: each dialog opens at
 * DialogFolder(), and a non-empty choice stores its folder for the next dialog. ScriptedFileDialog
 * installs itself and records each request, answering from a queue.
 */
#include "core/services/FileDialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "foundation/QuorvalBase.h"

namespace {

class TDefaultFileDialog : public TFileDialogService
{
public:
    QString Execute(const TFileDialogRequest &r) override
    {
        // The filter is converted first, so the nameFilters() used below are Qt entries. Index 0
        // is already selected, so only indexes 1 to size-1 pick another entry.
        QFileDialog dlg(r.owner, r.caption, r.folder, ToQtFileFilter(r.filter));
        dlg.setAcceptMode(r.kind == TFileDialogRequest::Save ? QFileDialog::AcceptSave
                                                             : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.kind == TFileDialogRequest::Save     ? QFileDialog::AnyFile
                        : r.kind == TFileDialogRequest::Folder ? QFileDialog::Directory
                                                               : QFileDialog::ExistingFile);
        if (r.kind == TFileDialogRequest::Folder)
            dlg.setOption(QFileDialog::ShowDirsOnly);
        if (!r.defaultExtension.isEmpty())
            dlg.setDefaultSuffix(r.defaultExtension);
        if (r.filterIndex > 0 && r.filterIndex < dlg.nameFilters().size())
            dlg.selectNameFilter(dlg.nameFilters().at(r.filterIndex));
        if (!r.fileName.isEmpty())
            dlg.selectFile(QDir(r.folder).filePath(r.fileName));
        // A cancel, or an accept with nothing selected, gives an empty string.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    }
};

TFileDialogService *g_service = nullptr;

TFileDialogService *Service()
{
    // The default is built on first use. A null g_service means the default is used.
    static TDefaultFileDialog def;
    return g_service ? g_service : &def;
}

} // namespace

TFileDialogService *SetFileDialogService(TFileDialogService *service)
{
    TFileDialogService *prev = g_service;
    g_service = service;
    return prev;
}

// Pairs alternate description and pattern. For example, "Excel File(*.xlsx)|*.xlsx;*.xls" becomes
// "Excel File(*.xlsx) (*.xlsx *.xls)". A trailing description with no pattern is dropped, because
// the loop needs i+1 in range.
QString ToQtFileFilter(const QString &filter)
{
    if (!filter.contains('|'))
        return filter;
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return out.join(QStringLiteral(";;"));
}

QString ShowSaveDialog(QWidget *owner, const QString &caption, const QString &folder,
                       const QString &fileName, const QString &filter,
                       const QString &defaultExtension)
{
    TFileDialogRequest r;
    r.kind = TFileDialogRequest::Save;
    r.owner = owner;
    r.caption = caption;
    r.folder = folder;
    r.fileName = fileName;
    r.filter = filter;
    r.defaultExtension = defaultExtension;
    QString file = Service()->Execute(r);
    // The suffix is added here too, because the service's answer (for example a scripted one) may
    // lack it. "report" with "xlsx" gives "report.xlsx", while "report.txt" stays as it is.
    if (!file.isEmpty() && !defaultExtension.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += '.' + defaultExtension;
    return file;
}

QString ShowOpenDialog(QWidget *owner, const QString &caption, const QString &folder,
                       const QString &filter, int filterIndex)
{
    TFileDialogRequest r;
    r.kind = TFileDialogRequest::Open;
    r.owner = owner;
    r.caption = caption;
    r.folder = folder;
    r.filter = filter;
    r.filterIndex = filterIndex;
    return Service()->Execute(r);
}

QString ShowFolderDialog(QWidget *owner, const QString &caption, const QString &folder)
{
    TFileDialogRequest r;
    r.kind = TFileDialogRequest::Folder;
    r.owner = owner;
    r.caption = caption;
    r.folder = folder;
    return Service()->Execute(r);
}

namespace {
QString &KeptFolder()
{
    static QString folder;
    return folder;
}

QString CleanFolder(const QString &folder)
{
    // A relative folder resolves against the current directory, and cleanPath drops a trailing
    // separator. Empty stays empty, so DialogFolder() fills it again.
    return folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}
} // namespace

QString DialogFolder()
{
    QString &kept = KeptFolder();
    // The kept folder is filled lazily: the desktop when it exists as a folder, else the home
    // folder.
    if (kept.isEmpty()) {
        const QString desktop = GetDeskTopPath();
        kept = CleanFolder(!desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath());
    }
    return kept;
}

void SetDialogFolder(const QString &folder)
{
    KeptFolder() = CleanFolder(folder);
}

QString AskSaveFile(QWidget *owner, const QString &caption, const QString &fileName, const QString &filter,
                    const QString &defaultExtension)
{
    const QString file = ShowSaveDialog(owner, caption, DialogFolder(), fileName, filter, defaultExtension);
    if (!file.isEmpty())
        SetDialogFolder(QFileInfo(file).absolutePath());
    return file;
}

QString AskOpenFile(QWidget *owner, const QString &caption, const QString &filter)
{
    const QString file = ShowOpenDialog(owner, caption, DialogFolder(), filter);
    if (!file.isEmpty())
        SetDialogFolder(QFileInfo(file).absolutePath());
    return file;
}

QString AskFolder(QWidget *owner, const QString &caption)
{
    const QString folder = ShowFolderDialog(owner, caption, DialogFolder());
    if (folder.isEmpty())
        return folder;
    SetDialogFolder(folder);
    // This returns the cleaned absolute form that was stored, not the raw answer.
    return DialogFolder();
}

ScriptedFileDialog::ScriptedFileDialog(bool installNow)
{
    if (installNow) {
        m_previous = SetFileDialogService(this);
        m_installed = true;
    }
}

ScriptedFileDialog::~ScriptedFileDialog()
{
    // The previous service is put back only while this one is still the installed one. Otherwise a
    // later installation stays in place.
    if (m_installed && g_service == this)
        SetFileDialogService(m_previous);
}

void ScriptedFileDialog::enqueue(const QString &answer)
{
    m_answers.append(answer);
}

QString ScriptedFileDialog::Execute(const TFileDialogRequest &request)
{
    // Each request is recorded even when no answer is queued. An empty queue cancels.
    m_requests.append(request);
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}
