#pragma once
// File dialogs of the console behind one replaceable service, so that tests
// answer them from a script and no dialog ever waits for a person.
//
//     QString file = AskSaveFile(this, caption, name, DM->T_SAVEDIALOG_FILTER, "xlsx");
//     if (file.isEmpty()) return;   // cancelled
//
// The operator's files are asked for with AskSaveFile, AskOpenFile and AskFolder:
// they open in the folder where the last one was chosen and keep the folder of
// the new choice, so no window keeps a folder of its own. ShowSaveDialog and its
// kin take a folder of the caller's and keep nothing.
//
// Filters are given in the "description|pattern|description|pattern" form of
// the language texts ("Excel File(*.xlsx)|*.xlsx"); Qt's form is accepted too.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

struct TFileDialogRequest
{
    enum Kind { Save, Open, Folder };
    Kind kind = Save;
    QWidget *owner = nullptr;
    QString caption;
    QString folder;           // initial folder
    QString fileName;         // proposed file name (without folder)
    QString filter;           // as given by the caller
    QString defaultExtension; // without dot ("xlsx")
    int filterIndex = 0;      // the filter entry chosen when the dialog opens (from 0)
};

class TFileDialogService
{
public:
    virtual ~TFileDialogService() = default;
    // The chosen file (absolute path), empty when cancelled.
    virtual QString Execute(const TFileDialogRequest &request) = 0;
};

// Installs a service (nullptr: the default QFileDialog); returns the previous one.
TFileDialogService *SetFileDialogService(TFileDialogService *service);

QString ShowSaveDialog(QWidget *owner, const QString &caption, const QString &folder,
                       const QString &fileName, const QString &filter,
                       const QString &defaultExtension = QString());
// filterIndex: the entry of the filter chosen when the dialog opens (from 0; an
// index past the entries leaves the first).
QString ShowOpenDialog(QWidget *owner, const QString &caption, const QString &folder,
                       const QString &filter, int filterIndex = 0);
// A folder (existing folders only); empty when cancelled.
QString ShowFolderDialog(QWidget *owner, const QString &caption, const QString &folder);

// The folder the operator's file dialogs open in: where the last file or folder
// was chosen through AskSaveFile, AskOpenFile or AskFolder; at first the desktop
// (the home folder where there is none). An absolute path without a trailing
// separator (the root folder excepted).
QString DialogFolder();
// Sets that folder; a trailing separator is dropped, a relative path is taken
// from the current folder; an empty text starts again from the desktop.
void SetDialogFolder(const QString &folder);
// The dialogs of the operator's files: shown at DialogFolder(); a choice keeps its
// folder (AskFolder: the folder itself) for the next one. Empty when cancelled.
QString AskSaveFile(QWidget *owner, const QString &caption, const QString &fileName, const QString &filter,
                    const QString &defaultExtension = QString());
QString AskOpenFile(QWidget *owner, const QString &caption, const QString &filter);
QString AskFolder(QWidget *owner, const QString &caption);

// "desc|pat|desc|pat" -> "desc (pat);;desc (pat)" (a Qt filter stays as it is).
QString ToQtFileFilter(const QString &filter);

// Scripted answers for tests: each request takes the next queued answer (a full
// path, or an empty text for cancel); with an empty queue the dialog is cancelled.
class ScriptedFileDialog : public TFileDialogService
{
public:
    explicit ScriptedFileDialog(bool installNow = true);
    ~ScriptedFileDialog() override;
    void enqueue(const QString &answer);
    QList<TFileDialogRequest> requests() const { return m_requests; }
    TFileDialogRequest last() const { return m_requests.isEmpty() ? TFileDialogRequest() : m_requests.last(); }
    QString Execute(const TFileDialogRequest &request) override;

private:
    QList<TFileDialogRequest> m_requests;
    QStringList m_answers;
    TFileDialogService *m_previous = nullptr;
    bool m_installed = false;
};
