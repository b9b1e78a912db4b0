#pragma once
// The copy windows: TFormCopyGroup copies chosen data of one group to another
// group number, TFormCopyInt the same for an intersection. Both share this
// frame (source and target number boxes with their names, the name of a new
// target, the option buttons with their ticks, Copy and Close); the checks and
// the copy live in CopyData. A copy set up (target, new name or options
// chosen) and not yet run is the window's unsaved edit: closing asks first
// (its edit session); the copy runs through the session, in one transaction.
#include <QList>

#include "core/frames/EditSession.h"
#include "core/frames/untBase.h"
#include "foundation/LcLookupSql.h"
#include "core/grid/GridModel.h"
#include "intersection/CopyData.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormCopyBase : public TfrmBase
{
    Q_OBJECT
public:
    QLineEdit *nedtSrc = nullptr, *nedtDest = nullptr, *edtNewName = nullptr;
    QLabel *lblSrc = nullptr, *lblDest = nullptr, *lblSrcName = nullptr, *lblDestName = nullptr;
    QGroupBox *grpNumbers = nullptr, *grpOptions = nullptr;
    QList<QPushButton *> btnOptions;  // index 0 is option 1 ("전체")
    QList<QLabel *> imgOptions;
    QPushButton *btnCopy = nullptr, *btnCloseWindow = nullptr;
    QAction *actCopy = nullptr;

    const CopyData::TSelection &FSelection() const { return FSel; }
    // Unsaved edits of the session ask before they are dropped.
    // Option k (1 to N) as its button or picture toggles it.
    void SelectButtonClick(int k);

public slots:
    // The checks, the question and the copy; true when copied.
    bool actCopyExecute();

protected:
    TFormCopyBase(QWidget *owner, const CopyData::TCopyKind &kind, const QString &table);
    void Retranslate() override;
    virtual QString LookupName(int number) const = 0;
    // Whether the number is stored: an answer, "no row" (false) or the failure.
    virtual TLookup<bool> Exists(int number) const = 0;
    virtual bool Pick(int *number) = 0;

private:
    void SearchEditChange(QLineEdit *edit);
    void ShowSelection();
    bool eventFilter(QObject *obj, QEvent *e) override;
    // *lookupError (when given) holds the failure of a look-up of whether they exist.
    CopyData::TRequest Request(QSqlError *lookupError = nullptr) const;
    const CopyData::TCopyKind &FKind;
    CopyData::TSelection FSel;
    bool FSetUp = false; // a copy set up since the window opened or the last copy
    CopyData::TRequest FCopying; // the copy being written, as the window's boxes gave it
    // The target's rows when the question was asked; the target as the save's
    // question names it when another console registered, changed or deleted it since.
    CopyData::TTargetRows FTargetAsAsked;
    QString FTargetName; // its name as stored then
    QString FTargetGone; // the box's text when the target is gone and its master row is not copied
    TGridModel FTarget;
};

class TFormCopyGroup : public TFormCopyBase
{
    Q_OBJECT
public:
    explicit TFormCopyGroup(QWidget *owner = nullptr);

protected:
    QString LookupName(int number) const override;
    TLookup<bool> Exists(int number) const override;
    bool Pick(int *number) override;
};

class TFormCopyInt : public TFormCopyBase
{
    Q_OBJECT
public:
    explicit TFormCopyInt(QWidget *owner = nullptr);

protected:
    QString LookupName(int number) const override;
    TLookup<bool> Exists(int number) const override;
    bool Pick(int *number) override;
};
