/*
 * The shared frame of the two copy windows. The operator types or picks a source and a target
 * number, and each box looks up its name. A target that is not stored shows a box for a new name,
 * and the ticked options form the selection. Copy checks the request, reads the target as it
 * stands and saves through the window's edit session. The session's one member compares the target
 * again inside the transaction and asks about any change before CopyData::Copy writes. FSetUp
 * marks a copy set up and is cleared on commit. The group and intersection kinds supply only the
 * name look-up, the existence check and the picker.
 */
#include "intersection/untCopyData.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/texts/KitTexts.h"
#include "core/db/LookupUnit.h"
#include "core/db/SchemaColumns.h"
#include "core/grid/GridBounds.h"
#include "core/grid/GridSave.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"
#include "core/pickers/untSA_S.h"
#include "core/pickers/untTCDV_S.h"
#include "foundation/QuorvalBase.h"

namespace {

// Check-box characters shown as each option's picture; ShowSelection switches between them.
const QString kChosen = QStringLiteral("\u2611");
const QString kNotChosen = QStringLiteral("\u2610");

} // namespace

// FSel is sized by the kind's option count, and one button and picture pair is built for each
// option.
TFormCopyBase::TFormCopyBase(QWidget *owner, const CopyData::TCopyKind &kind, const QString &table)
    : TfrmBase(owner, table), FKind(kind), FSel(kind.OptionCount())
{
    auto *layout = new QVBoxLayout(this);
    grpNumbers = new QGroupBox(this);
    auto *numbers = new QGridLayout(grpNumbers);
    // Builds one number box. Enter and Shift+Enter are handled by the window's event filter, the
    // trailing action opens the kind's picker, and every text change refreshes the name beside the
    // box.
    auto numberEdit = [this](const char *name) {
        auto *e = new QLineEdit(grpNumbers);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(80);
        e->installEventFilter(this);
        // Digits only, typed or pasted (a text that is not a number is refused with a
        // message), at most five of them.
        InstallDigitsOnly(e);
        e->setMaxLength(5);
        QAction *pick = e->addAction(QIcon(), QLineEdit::TrailingPosition);
        pick->setText(QStringLiteral("..."));
        connect(pick, &QAction::triggered, this, [this, e] {
            int n = 0;
            // A cancelled pick leaves the box as it was. A pick fills it through setText, which
            // fires textChanged but not textEdited.
            if (Pick(&n))
                e->setText(QString::number(n));
        });
        // Ctrl+Enter presses the picker button (before the window's Enter, which moves on).
        InstallPickerShortcut(e, [pick] { pick->trigger(); });
        connect(e, &QLineEdit::textChanged, this, [this, e] { SearchEditChange(e); });
        // Only typing into the target box marks a copy as set up; the source box never does.
        if (QString::fromLatin1(name) == QLatin1String("nedtDest"))
            connect(e, &QLineEdit::textEdited, this, [this] { FSetUp = true; });
        return e;
    };
    lblSrc = new QLabel(grpNumbers);
    lblDest = new QLabel(grpNumbers);
    nedtSrc = numberEdit("nedtSrc");
    nedtDest = numberEdit("nedtDest");
    lblSrcName = new QLabel(grpNumbers);
    lblSrcName->setTextFormat(Qt::PlainText); // a stored name shows as written
    lblDestName = new QLabel(grpNumbers);
    lblDestName->setTextFormat(Qt::PlainText); // a stored name shows as written
    edtNewName = new QLineEdit(grpNumbers);
    edtNewName->setObjectName(QStringLiteral("edtNewName"));
    // Hidden until the target box holds a number that is not stored (SearchEditChange).
    edtNewName->setVisible(false);
    edtNewName->installEventFilter(this);
    // the name of a new target: one line, no longer than the name column holds
    BoundTextBox(edtNewName, kind.MasterTable, kind.NameColumn, [this] { return Tx(QStringLiteral("strNewName")); });
    connect(edtNewName, &QLineEdit::textEdited, this, [this] { FSetUp = true; });
    numbers->addWidget(lblSrc, 0, 0);
    numbers->addWidget(nedtSrc, 0, 1);
    numbers->addWidget(lblSrcName, 0, 2);
    numbers->addWidget(lblDest, 1, 0);
    numbers->addWidget(nedtDest, 1, 1);
    numbers->addWidget(lblDestName, 1, 2);
    // The new-name box shares the cell of the target's name label.
    numbers->addWidget(edtNewName, 1, 2);
    layout->addWidget(grpNumbers);

    grpOptions = new QGroupBox(this);
    auto *options = new QGridLayout(grpOptions);
    for (int k = 1; k <= FSel.Count(); ++k) {
        auto *b = new QPushButton(grpOptions);
        b->setObjectName(QStringLiteral("btnSel%1").arg(k));
        auto *img = new QLabel(kNotChosen, grpOptions);
        img->setObjectName(QStringLiteral("imgSel%1").arg(k));
        // The filter turns a mouse release on the picture into the same toggle as the button.
        img->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, k] { SelectButtonClick(k); });
        // Three options per row, each picture in an even column with its button right of it. For
        // example, k = 4 gives row 1, column 0, and k = 3 gives row 0, columns 4 and 5.
        const int row = (k - 1) / 3, col = ((k - 1) % 3) * 2;
        options->addWidget(img, row, col);
        options->addWidget(b, row, col + 1);
        btnOptions << b;
        imgOptions << img;
    }
    layout->addWidget(grpOptions);

    auto *buttons = new QHBoxLayout;
    actCopy = new QAction(this);
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    // the captions are the window's own (Retranslate)
    btnCopy = NewActionButton(this, QStringLiteral("btnCopy"), actCopy, QString());
    // Close uses the base window's action, which is disabled together with Copy while a copy runs.
    btnCloseWindow = NewActionButton(this, QStringLiteral("btnCloseWindow"), actClose, QString());
    buttons->addStretch();
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnCloseWindow);
    layout->addLayout(buttons);
    ShowSelection();

    // The session counts the window as changed while FSetUp is set, and runs Write inside the
    // save's transaction.
    TEditMember copy;
    copy.Name = QStringLiteral("copy");
    copy.Dirty = [this] { return FSetUp; };
    copy.Write = [this](QSqlDatabase db) {
        // The target as it stood when the operator was asked, compared inside the
        // copy's transaction: one another console registered, changed or deleted
        // since is named in a question of its own before anything is written.
        CopyData::TRequest r = FCopying;
        const CopyData::TTargetMoved moved = CopyData::TargetMoved(db, FKind, r, FSel, FTargetAsAsked);
        if (moved != CopyData::TTargetMoved::None) {
            // Deleted maps to Deleted, Registered to Added, and any other movement to Changed.
            const TStaleKind kind = moved == CopyData::TTargetMoved::Deleted ? TStaleKind::Deleted
                : moved == CopyData::TTargetMoved::Registered                ? TStaleKind::Added
                                                                             : TStaleKind::Changed;
            // When NoteStaleRecord returns false, 0 is returned and nothing is copied.
            if (!NoteStaleRecord(&FTarget, 0, FTarget.KeyValue(0), kind))
                return 0;
            // (Yes: a target gone now is copied to as a new one, under the name it
            // had; without its master row it would be rows of no intersection
            // (group): nothing is written and the operator is told to look at it)
            if (moved == CopyData::TTargetMoved::Deleted) {
                if (!CopyData::CopiesMaster(FKind, FSel))
                    throw EGridSaveError(FTargetGone);
                r.TargetExists = false;
                r.NewName = FTargetName;
            }
        }
        // 1 when CopyData::Copy succeeds, 0 otherwise; FTarget goes with it.
        return CopyData::Copy(db, DM->DBInfo().DBType, FKind, r, FSel, FTargetAsAsked, &FTarget) ? 1 : 0;
    };
    // The one-row model that actCopyExecute rebuilds before each save, keyed by the target number.
    copy.Model = &FTarget;
    Session().Add(copy);
}

void TFormCopyBase::Retranslate()
{
    TfrmBase::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
    grpNumbers->setTitle(Tx(QStringLiteral("grpNumbers.Caption")));
    grpOptions->setTitle(Tx(QStringLiteral("grpOptions.Caption")));
    lblSrc->setText(Tx(QStringLiteral("lblSrc.Caption")));
    lblDest->setText(Tx(QStringLiteral("lblDest.Caption")));
    edtNewName->setPlaceholderText(Tx(QStringLiteral("edtNewName.Hint")));
    // Option captions are looked up by position, btnSel1 to btnSelN. The close button takes the
    // "btnClose" text.
    for (int k = 1; k <= btnOptions.size(); ++k)
        btnOptions[k - 1]->setText(Tx(QStringLiteral("btnSel%1.Caption").arg(k)));
    btnCopy->setText(Tx(QStringLiteral("btnCopy.Caption")));
    btnCloseWindow->setText(Tx(QStringLiteral("btnClose.Caption")));
}

void TFormCopyBase::SearchEditChange(QLineEdit *edit)
{
    // Any change to either number box drops a typed new name.
    edtNewName->clear();
    const QString text = edit->text().trimmed();
    QLabel *label = edit == nedtSrc ? lblSrcName : lblDestName;
    // An empty box clears its name; for the target, it also hides the new-name box.
    if (text.isEmpty()) {
        label->clear();
        if (edit == nedtDest)
            edtNewName->setVisible(false);
        return;
    }
    const QString name = LookupName(text.toInt());
    label->setText(name);
    if (edit == nedtDest)
        edtNewName->setVisible(!Exists(text.toInt()).Value);
}

void TFormCopyBase::SelectButtonClick(int k)
{
    FSetUp = true;
    FSel.Toggle(k);
    ShowSelection();
}

void TFormCopyBase::ShowSelection()
{
    for (int k = 1; k <= imgOptions.size(); ++k)
        imgOptions[k - 1]->setText(FSel.Chosen(k) ? kChosen : kNotChosen);
}

// Installed on the number boxes, the new-name box and the option pictures.
bool TFormCopyBase::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        const int k = imgOptions.indexOf(qobject_cast<QLabel *>(obj));
        // The list index is one below the option number, so index 0 toggles option 1.
        if (k >= 0) {
            SelectButtonClick(k + 1);
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Enter or Return moves focus forward, or back with Shift, and the key is consumed. All
        // other events go to the base filter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

CopyData::TRequest TFormCopyBase::Request(QSqlError *lookupError) const
{
    CopyData::TRequest r;
    r.Source = nedtSrc->text().trimmed().toInt();
    r.Target = nedtDest->text().trimmed().toInt();
    // An empty source box is not looked up and counts as not stored; Source is then 0.
    const TLookup<bool> source = nedtSrc->text().trimmed().isEmpty() ? TLookup<bool>::NoRow(false) : Exists(r.Source);
    // A database that did not answer is not asked again for the target.
    const TLookup<bool> target = r.Target == 0 || source.Failed() ? TLookup<bool>::NoRow(false) : Exists(r.Target);
    r.SourceExists = source.Value;
    r.TargetExists = target.Value;
    // The source's error wins when its look-up failed. Otherwise the target's error is passed on,
    // which is invalid when the target look-up succeeded or was skipped.
    if (lookupError)
        *lookupError = source.Failed() ? source.Error : target.Error;
    r.NewName = edtNewName->text().trimmed();
    return r;
}

// The steps run in order: the look-ups, CopyData's checks, the fit of the new name and the save
// options. Then the target is read as it stands, the one-row model is built, and the session save
// runs with Copy and Close disabled. Any failure before the save returns false without writing.
bool TFormCopyBase::actCopyExecute()
{
    using CopyData::TProblem;
    QSqlError lookupError;
    const CopyData::TRequest r = Request(&lookupError);
    if (lookupError.isValid()) {
        // Whether the intersections (groups) exist is not known: one box names the
        // database, nothing is copied.
        ShowLookupFailure(this, lookupError, DM ? DM->Text(QStringLiteral("strDbLostSaveMsg")) : QString());
        return false;
    }
    const TProblem problem = CopyData::Check(FKind, r, FSel);
    if (problem != TProblem::None) {
        QString key;
        switch (problem) {
        case TProblem::Source: key = QStringLiteral("IDS_Source"); break;
        case TProblem::TargetEmpty: key = QStringLiteral("IDS_Target"); break;
        case TProblem::TargetTooLarge: key = QStringLiteral("IDS_Max"); break;
        case TProblem::Same: key = QStringLiteral("IDS_Same"); break;
        case TProblem::NoName: key = QStringLiteral("IDS_Name"); break;
        case TProblem::NoOption: key = QStringLiteral("IDS_Option"); break;
        case TProblem::None: break;
        }
        ShowMsgDlg(this, KitAppTitle(), Tx(key), KIT_T(T_ValidationCaption), QString(), mkError);
        // Source problems focus the source box and a missing name focuses the new-name box. All
        // others, including no option chosen, focus the target box.
        QWidget *focus = problem == TProblem::Source ? nedtSrc : problem == TProblem::NoName ? edtNewName : nedtDest;
        focus->setFocus();
        return false;
    }
    // a name set past the box's bound (by code) is refused as a paste is
    if (!r.TargetExists && !TextFits(SchemaTextColumn(FKind.MasterTable, FKind.NameColumn), r.NewName)) {
        const TTextColumnWidth width = SchemaTextColumn(FKind.MasterTable, FKind.NameColumn);
        ShowMsgDlg(this, KitAppTitle(), TextBoundText(Tx(QStringLiteral("strNewName")), width.MaxChars, width.OneLine),
                   KIT_T(T_ValidationCaption), QString(), mkError);
        edtNewName->setFocus();
        return false;
    }
    TEditSaveOptions o;
    o.WriteClean = true;
    // For a new target numbered 12 with the name X, IDS_Create gets 12 for its first argument and
    // X for its second. An existing target is asked about with IDS_Replace.
    o.Question = r.TargetExists ? Tx(QStringLiteral("IDS_Replace"))
                                : Tx(QStringLiteral("IDS_Create")).arg(r.Target).arg(r.NewName);
    o.SuccessAlways = true;
    // After a commit, the window has no set-up copy, so closing no longer asks.
    o.OnCommitted = [this](const TEditWriteResult &) { FSetUp = false; };
    FCopying = r; // (what the save's worker writes)
    // The target as the question finds it, compared when the copy is written.
    QSqlError readError;
    // The target's rows are read on the read connection. If that fails, the failure is shown and
    // nothing is saved.
    if (!CopyData::ReadTarget(DM->ReadCon(), FKind, r.Target, FSel, false, &FTargetAsAsked, &readError)) {
        ShowLookupFailure(this, readError, DM->Text(QStringLiteral("strDbLostSaveMsg")));
        return false;
    }
    // Kept for the case where the target is deleted before the copy: a stored target keeps its
    // current name, and a new one keeps the typed name.
    FTargetName = r.TargetExists ? LookupName(r.Target) : r.NewName;
    FTargetGone = Tx(QStringLiteral("IDS_Target"));
    // FTarget is rebuilt as a single loaded row holding the target number, captioned like the
    // target label, so a stale-record question names it.
    FTarget.Clear();
    FTarget.SetColumns({TGridColumn(FKind.KeyColumn).Cap(Tx(QStringLiteral("lblDest.Caption")))});
    FTarget.SetPrimaryKeys({FKind.KeyColumn});
    FTarget.AddLoaded({r.Target}, TRowKey{r.Target});
    // Both actions are disabled so a second copy or a close cannot start while the session saves.
    actCopy->setEnabled(false);
    actClose->setEnabled(false);
    const bool ok = EditSessionSave(this, Session(), o);
    actCopy->setEnabled(true);
    actClose->setEnabled(true);
    // The names follow what is stored now; a failed copy keeps what was typed.
    if (ok)
        SearchEditChange(nedtDest);
    return ok;
}

TFormCopyGroup::TFormCopyGroup(QWidget *owner)
    : TFormCopyBase(owner, CopyData::GroupKind(), QStringLiteral("TFormCopyGroup"))
{
    InitLanguage();
}

QString TFormCopyGroup::LookupName(int number) const
{
    return GetSaName(number);
}

TLookup<bool> TFormCopyGroup::Exists(int number) const
{
    return LookUpSaExists(number);
}

bool TFormCopyGroup::Pick(int *number)
{
    TfrmSA_S dlg(this);
    dlg.setWindowTitle(KIT_T(T_SaSTitle));
    // A cancelled dialog leaves the number untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *number = dlg.SA_ID();
    return true;
}

TFormCopyInt::TFormCopyInt(QWidget *owner)
    : TFormCopyBase(owner, CopyData::IntersectionKind(), QStringLiteral("TFormCopyInt"))
{
    InitLanguage();
}

QString TFormCopyInt::LookupName(int number) const
{
    return GetLcName(number);
}

TLookup<bool> TFormCopyInt::Exists(int number) const
{
    return LookUpLcExists(number);
}

bool TFormCopyInt::Pick(int *number)
{
    const int lc = TfrmTCDV_S::PickSignalIntersection(this, 0);
    // A pick of 0 or less counts as none.
    if (lc <= 0)
        return false;
    *number = lc;
    return true;
}

