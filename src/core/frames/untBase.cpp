/*
 * Every way of closing this dialog (Esc or Cancel via reject, the close button via closeEvent,
 * actClose) asks the window core's MayClose, which calls the virtual CanClose at most once until
 * the window shows again. The core is made first in the constructor and owns the language link and
 * edit session. InitLanguage links the text table and retranslates. Tx looks up texts in the
 * window's table, then the TfrmBase table. The first show centres the window.
 */
#include "core/frames/untBase.h"
#include "core/db/LookupAside.h"
#include "core/services/Quorval.h"

#include <QAction>
#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>

#include "core/texts/siLang.h"
#include "core/db/untDM.h"

TfrmBase::TfrmBase(QWidget *owner, const QString &table)
    : QDialog(owner), FCore(new TWindowCore(this)), FTable(table)
{
    // The lambda calls the virtual CanClose at close time, so a derived override is the one used.
    FCore->SetCanClose([this] { return CanClose(); });
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    auto make = [this](QAction *&a, const char *name) {
        a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
    };
    make(actSearch, "actSearch");
    make(actAdd, "actAdd");
    make(actDel, "actDel");
    make(actSave, "actSave");
    make(actOK, "actOK");
    make(actCancel, "actCancel");
    make(actExport, "actExport");
    make(actClose, "actClose");
    make(actSelect, "actSelect");
    connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });
    // During base construction metaObject() is TfrmBase's, so an unnamed table links as
    // "TfrmBase". A derived constructor's later InitLanguage then sees its own class name, and
    // Link builds a new link.
    InitLanguage();
}

TfrmBase::~TfrmBase()
{
    // This runs before QDialog's destructor hides the window, so no handler reaches the derived
    // parts already destroyed.
    TWindowCore::EndHandlers(this);
}

QString TfrmBase::TextTable() const
{
    return FTable.isEmpty() ? QString::fromLatin1(metaObject()->className()) : FTable;
}

QString TfrmBase::Tx(const QString &key) const
{
    auto *d = TsiLangDispatcher::instance();
    const int lang = d->ActiveLanguage();
    const QString table = TextTable();
    // Example: "actSave.Caption" missing from the window's table in the active language but
    // present in TfrmBase's is taken from TfrmBase.
    if (d->HasText(table, key, lang))
        return d->Text(table, key);
    if (d->HasText(QStringLiteral("TfrmBase"), key, lang))
        return d->Text(QStringLiteral("TfrmBase"), key);
    return d->Text(table, key); // [TDM], else the key
}

void TfrmBase::InitLanguage()
{
    FCore->Link(TextTable(), [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
}

void TfrmBase::Retranslate()
{
    const QList<QAction *> acts{actSearch, actAdd, actDel, actSave, actOK,
                                actCancel, actExport, actClose, actSelect};
    for (QAction *a : acts)
        a->setText(Tx(a->objectName() + QStringLiteral(".Caption")));
}

int TfrmBase::ShowModal()
{
    FIsModal = true;
    return exec();
}

QSqlQuery TfrmBase::NewQuery() const
{
    return DM ? DM->NewQuery() : QSqlQuery();
}

bool TfrmBase::ConfirmDiscard(const QList<int> &members)
{
    return FCore->ConfirmDiscard(members);
}

void TfrmBase::SetDiscardTextKeys(const QString &textKey, const QString &captionKey)
{
    // The lambdas read Tx when the question is asked, so it appears in the current language.
    if (textKey.isEmpty()) {
        FCore->SetDiscardTexts({}, {});
        return;
    }
    FCore->SetDiscardTexts([this, textKey] { return Tx(textKey); },
                           [this, captionKey] { return Tx(captionKey); });
}

bool TfrmBase::MayClose()
{
    return FCore->MayClose();
}

void TfrmBase::reject()
{
    // An agreed answer is kept, so the close that follows does not ask again.
    if (MayClose())
        QDialog::reject();
}

void TfrmBase::closeEvent(QCloseEvent *e)
{
    if (!MayClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmBase::actCloseExecute()
{
    if (!MayClose())
        return;
    // A modal run ends with result 1. Otherwise close() reaches closeEvent, which reuses the kept
    // answer.
    if (FIsModal)
        done(mrOK);
    else
        close();
}

void TfrmBase::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (FCentred)
        return;
    // Only the first show centres the window. Later shows keep the position the operator left.
    FCentred = true;
    QRect area;
    if (QWidget *o = parentWidget())
        area = o->window()->frameGeometry();
    else if (QScreen *s = screen())
        area = s->availableGeometry();
    // With no owner and no screen the area stays invalid, and the window is not moved.
    if (area.isValid()) {
        QRect g = frameGeometry();
        g.moveCenter(area.center());
        move(g.topLeft());
    }
    // Centred on a large owner, a window may reach past the screen's edges.
    EnsureValidDisplay(this);
}
