/*
 * Wraps the foundation's one-row look-ups so they run on the data module's connection through
 * DM->RunRead. Each gives a TLookup with an answer, a "no row" or a failure, and the Get... forms
 * show a failure as a database error and return the fallback. Then come the signal-code and
 * file-name converters. Last are the number and text boxes, whose keys, pastes, drops and menu are
 * checked by validators and event filters parented to the edit. Filters installed later see each
 * event first, so TIdEditFilter, then TPasteFilter, and TPickerShortcut, when installed last, sees
 * keys before both.
 */
#include "core/db/LookupUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QMimeData>
#include <QDropEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTimeZone>
#include <cstring>
#include <limits>

#include "core/db/SchemaColumns.h"
#include "core/grid/GridBounds.h"
#include "core/grid/GridView.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/LcLookupSql.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "foundation/DbConnection.h"

// ---------------------------------------------------------------- look-ups

namespace {

QString NotExist()
{
    // With a data module the kit text is used; without one, the text comes from the TDM section of
    // the language texts, so it still works before the module exists.
    if (DM)
        return KIT_T(T_NotExist);
    return siText(QStringLiteral("TDM"), QStringLiteral("strNotExist"));
}

// Runs `sql` with one integer parameter; true with the query on its first row.
bool OpenOne(QSqlQuery &q, const QString &sql, const QString &param, int value)
{
    // Without a data module nothing runs and q stays a default query, so callers must not read it
    // on false.
    if (!DM)
        return false;
    // A new query on the read connection replaces whatever q held before.
    q = QSqlQuery(DM->ReadCon());
    // Bound even when the prepare failed: a read that found the connection lost
    // runs once more on a new one with the same statement and value.
    q.prepare(sql);
    q.bindValue(':' + param, value);
    return DM->QueryOpen(q); // shows the error
}

// Runs a look-up of the foundation on the data module's connection.
template <typename T>
TLookup<T> OnDm(const std::function<TLookup<T>(const QSqlDatabase &)> &lookUp, const T &fallback)
{
    // Without a data module lookUp is never called; the failure carries NotOpenError and the
    // fallback.
    if (!DM)
        return TLookup<T>::Failure(NotOpenError(), fallback);
    // Starts as a failure, so a read that never calls the callback still reports one.
    TLookup<T> r = TLookup<T>::Failure(NotOpenError(), fallback);
    QSqlError error;
    const bool ok = DM->RunRead(
        [&](QSqlDatabase db, QSqlError *e) {
            // Each call overwrites r, so after a repeated read r holds only the last attempt.
            r = lookUp(db);
            if (!r.Failed())
                return true;
            *e = r.Error;
            // Returning false with the error set tells RunRead this attempt failed.
            return false;
        },
        &error);
    // When RunRead reports failure, r is forced to Failed with the fallback, because r may still
    // hold an earlier attempt's value; an invalid QSqlError is replaced by NotOpenError.
    if (!ok) {
        r.Outcome = TLookupOutcome::Failed;
        r.Value = fallback;
        r.Error = error.isValid() ? error : NotOpenError();
    }
    return r;
}

// One row of `sql` (one parameter): whether it exists.
TLookup<bool> Exists(const QString &sql, const QString &param, int value)
{
    // Numbers below 1 are "no row" at once and never reach the database.
    if (value < 1)
        return TLookup<bool>::NoRow(false);
    return OnDm<bool>(
        [&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            if (!q.prepare(sql))
                return TLookup<bool>::Failure(StatementError(q), false);
            q.bindValue(':' + param, value);
            if (!q.exec())
                return TLookup<bool>::Failure(StatementError(q), false);
            // A statement that returns no row is an answer of false here, not "no row"; any first
            // row answers true.
            return TLookup<bool>::Answered(q.next());
        },
        false);
}

// A look-up's value for what is only shown: a failure is shown as a database error.
template <typename T>
T Shown(const TLookup<T> &r)
{
    // Only a failure shows a box; "no row" and an answer show nothing. After OnDm, a failure's
    // Value is the fallback, so callers get the default.
    if (r.Failed() && DM)
        DM->ShowDbError(nullptr, r.Error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
    return r.Value;
}

} // namespace

TLookup<int> LookUpLcType(int lcNo)
{
    // The fallback 1 is what a failure carries; the foundation look-up decides the value for no
    // row.
    return OnDm<int>([lcNo](const QSqlDatabase &db) { return LookUpLcType(db, lcNo); }, 1);
}

TLookup<int> LookUpLcSaNo(int lcNo)
{
    // A failure gives group 0.
    return OnDm<int>([lcNo](const QSqlDatabase &db) { return LookUpLcSaNo(db, lcNo); }, 0);
}

TLookup<TLcTypeEx> LookUpLcTypeEx(int lcNo)
{
    // A failure gives lct2004.
    return OnDm<TLcTypeEx>([lcNo](const QSqlDatabase &db) { return LookUpLcTypeEx(db, lcNo); }, lct2004);
}

TLookup<QString> LookUpLcName(int lcNo)
{
    return OnDm<QString>([lcNo](const QSqlDatabase &db) { return LookUpLcName(db, lcNo); }, QString());
}

TLookup<bool> LookUpLcExists(int lcNo)
{
    return Exists(QStringLiteral("SELECT 1 FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO"), QStringLiteral("INT_LCNO"),
                  lcNo);
}

TLookup<bool> LookUpSaExists(int saNo)
{
    return Exists(QStringLiteral("SELECT 1 FROM SCS_M_SAOPERATE WHERE SA_NO = :SA_NO"), QStringLiteral("SA_NO"), saNo);
}

QString LcNameShown(int lcNo) { return LcNameShown(lcNo, LookUpLcName(lcNo)); }

QString LcNameShown(int lcNo, const TLookup<QString> &name)
{
    // Failure, for example lcNo 17 unanswered, gives "17"; a found row gives the stored name; "no
    // row" gives the NotExist text.
    if (name.Failed())
        return QString::number(lcNo);
    return name.Found() ? name.Value : NotExist();
}

// The same three cases apply to groups, so the intersection rule is reused with the group number.
QString SaNameShown(int saNo, const TLookup<QString> &name) { return LcNameShown(saNo, name); }

void ShowLookupFailure(QWidget *owner, const QSqlError &error, const QString &lostText)
{
    // Without a data module nothing is shown.
    if (!DM)
        return;
    // An empty lostText is replaced by the "command not sent" text.
    DM->ShowOperationError(owner, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")),
                           lostText.isEmpty() ? DM->Text(QStringLiteral("strDbNoAnswerCommandMsg")) : lostText);
}

QString LookupFailureText(const QSqlError &error)
{
    // A lost connection and any other statement error get different log texts.
    const QString key = IsConnectionLost(error) ? QStringLiteral("strDbNoAnswerNotSent")
                                                : QStringLiteral("strDbLookupFailedNotSent");
    // Without a data module the text is read from the TDM language section.
    return DM ? DM->Text(key) : siText(QStringLiteral("TDM"), key);
}

QString GetLcName(int lcNo)
{
    // Numbers below 1 give the NotExist text without a query.
    if (lcNo < 1)
        return NotExist();
    const TLookup<QString> r = LookUpLcName(lcNo);
    // The comma operator calls Shown only for its box (shown when the look-up failed), then gives
    // NotExist; so both failure and "no row" show NotExist.
    return r.Found() ? r.Value : (Shown(r), NotExist());
}

// Shown gives the look-up's value: false on failure or "no row".
bool LcExists(int lcNo) { return Shown(LookUpLcExists(lcNo)); }

bool SaExists(int saNo) { return Shown(LookUpSaExists(saNo)); }

// A failure gives 1 through OnDm's fallback.
int GetLcType(int lcNo) { return Shown(LookUpLcType(lcNo)); }

int GetLcImporFlag(int lcNo)
{
    if (lcNo < 1)
        return 0;
    // Uses OpenOne on DM->ReadCon instead of OnDm, so this read reports through QueryOpen and has
    // no three-outcome result.
    QSqlQuery q;
    if (!OpenOne(q, QStringLiteral("SELECT INT_IMPORFLAG FROM SCS_M_INTLC WHERE INT_LCNO = :INT_LCNO"),
                 QStringLiteral("INT_LCNO"), lcNo))
        return 0;
    // A NULL flag reads as 0 through toInt.
    return q.value(0).toInt();
}

QString GetSaName(int saNo)
{
    if (saNo < 1)
        return NotExist();
    const TLookup<QString> r
        = OnDm<QString>([saNo](const QSqlDatabase &db) { return LookUpSaName(db, saNo); }, QString());
    return r.Found() ? r.Value : (Shown(r), NotExist());
}

QString GetLcSaName(int lcNo)
{
    if (lcNo < 1)
        return NotExist();
    QSqlQuery q;
    // COALESCE gives the group number as text when the name is NULL; the LEFT JOIN keeps the
    // intersection's row even when its group is not stored.
    if (!OpenOne(q, QStringLiteral("SELECT COALESCE(SA_NAME, CONCAT(SA_NO,'')) AS SA_NAME "
                                   "FROM SCS_M_INTLC A LEFT JOIN SCS_M_SAOPERATE B ON A.INT_SANO = B.SA_NO "
                                   "WHERE INT_LCNO = :INT_LCNO"),
                 QStringLiteral("INT_LCNO"), lcNo))
        return NotExist();
    return q.value(0).toString();
}

int GetLcSaNo(int lcNo) { return Shown(LookUpLcSaNo(lcNo)); }

TLcTypeEx GetLcTypeEx(int lcNo) { return Shown(LookUpLcTypeEx(lcNo)); }

// ---------------------------------------------------------------- converters

int StrToSignalCode(const QString &text, quint8 kind, quint8 flag)
{
    bool ok = false;
    // The text is read as decimal first, only to check it against the allowed set; text that is
    // not a number counts as 0.
    int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        v = 0;
    // Kinds 1 and 3 check against set ped when flag is 0 and set veh when flag is 1; any other
    // flag value passes unchecked.
    if (kind == 1 || kind == 3) {
        static const QList<int> ped{0, 10, 20, 30};
        static const QList<int> veh{0, 1, 2, 3, 4, 8, 10, 20, 30, 40, 80};
        if (flag == 0 && !ped.contains(v))
            v = 0;
        else if (flag == 1 && !veh.contains(v))
            v = 0;
    } else if (kind == 2) {
        // Kind 2 takes 0..95 when each decimal digit is 0 to 5 or 8: 58 and 85 pass, 56 and 96
        // give 0.
        auto okDigit = [](int d) { return d <= 5 || d == 8; };
        if (v < 0 || v > 95 || !okDigit(v / 10) || !okDigit(v % 10))
            v = 0;
    }
    if (v <= 0) // a negative value that passed unchecked counts as no code
        return 0;
    // The allowed decimal text is re-read as hexadecimal: kind 2 "41" passes the digit check and
    // returns 0x41 = 65; kind 1, flag 1, "80" returns 128.
    const int hex = text.trimmed().toInt(&ok, 16);
    return ok ? hex : 0;
}

QString RemoveInvalidFileChars(const QString &text)
{
    QString s;
    s.reserve(text.size());
    // Builds a new string, skipping each of the seven listed characters; every other character,
    // colon included, is kept.
    for (const QChar c : text)
        if (!QStringLiteral("\"*/<>?\\|").contains(c))
            s.append(c);
    return s;
}

// ---------------------------------------------------------------- number edits

void UpdateIdEditLabels(QLineEdit *edit, int number, QLabel *nameLabel, int kind, QLabel *groupLabel)
{
    if (!edit)
        return;
    // The caret is saved because setText moves it to the end; it is put back, capped at the new
    // length. Caret 3 in "123" becomes 2 after "99".
    const int caret = edit->cursorPosition();
    edit->setText(QString::number(number));
    edit->setCursorPosition(qMin(caret, int(edit->text().size())));
    // Stored names show as written, markup included.
    for (QLabel *label : {nameLabel, groupLabel})
        if (label)
            label->setTextFormat(Qt::PlainText);
    // An intersection fills the name from GetLcName and the group label from the group's name; a
    // group number fills only the name label and leaves groupLabel untouched.
    if (kind == IdEditKindLc) {
        if (nameLabel)
            nameLabel->setText(GetLcName(number));
        if (groupLabel)
            groupLabel->setText(GetSaName(GetLcSaNo(number)));
    } else if (kind == IdEditKindSa) {
        if (nameLabel)
            nameLabel->setText(GetSaName(number));
    }
}

int SteppedNumber(int number, bool up)
{
    if (up)
        return number < std::numeric_limits<int>::max() ? number + 1 : number;
    // Down stops at 0: 0 stays 0, and a negative number stays as it is.
    return number > 0 ? number - 1 : number;
}

namespace {

// A number box's text: digits only, and no number past the largest whole number
// the console reads (2147483647), so that no step or read wraps around.
class TNumberBoxValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Any character other than '0'..'9', a sign or blank included, makes the whole text
        // Invalid; no Intermediate state is ever returned.
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        bool ok = false;
        // Empty text is acceptable so the box can be cleared. Text too long for toLongLong sets ok
        // false and is refused.
        return input.isEmpty() || (input.toLongLong(&ok) <= std::numeric_limits<int>::max() && ok) ? Acceptable
                                                                                                     : Invalid;
    }
};

// The largest number a number box takes: 2147483647, or less where the box holds
// fewer digits or its own validator stops lower.
qint64 NumberBoxBound(const QLineEdit *edit)
{
    // Starts at INT_MAX and is lowered only when the edit's validator is a QIntValidator.
    qint64 bound = std::numeric_limits<int>::max();
    if (const auto *v = qobject_cast<const QIntValidator *>(edit->validator()))
        bound = qMin<qint64>(bound, v->top());
    // A maxLength below 10 caps the bound at 10^maxLength - 1: maxLength 4 gives 9999, and
    // maxLength 0 gives 0.
    if (edit->maxLength() < 10) {
        qint64 digits = 1;
        for (int i = 0; i < edit->maxLength(); ++i)
            digits *= 10;
        bound = qMin(bound, digits - 1);
    }
    return bound;
}

// Whether the digits of `after` make a number the box takes.
bool NumberBoxTakes(const QLineEdit *edit, const QString &after)
{
    bool ok = false;
    const qint64 n = after.toLongLong(&ok);
    // Empty text is taken; otherwise the text must parse and respect both the box's maxLength and
    // its bound.
    return after.isEmpty() || (ok && after.size() <= edit->maxLength() && n <= NumberBoxBound(edit));
}

// The box's text as an insert of `text` at its cursor would leave it (the selection replaced).
QString TextAfterInsert(const QLineEdit *edit, const QString &text)
{
    QString after = edit->text();
    // A selection is replaced from its start; otherwise the text goes in at the caret. "1234" with
    // "23" selected and "9" inserted gives "194".
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    after.replace(at, edit->hasSelectedText() ? edit->selectedText().size() : 0, text);
    return after;
}

void SayNumberTooLarge(QLineEdit *edit, const QString &shown)
{
    // The message takes the refused text first and the box's bound second.
    ShowMsgDlg(edit->window(), KitAppTitle(),
               siText(QStringLiteral("TDM"), QStringLiteral("strNumberTooLarge")).arg(shown).arg(NumberBoxBound(edit)),
               KIT_T(T_ValidationCaption), QString(), mkWarning);
}

} // namespace

bool PasteIdEditNumber(QLineEdit *edit)
{
    // A null edit returns false without reading the clipboard.
    return edit && InsertIdEditNumber(edit, QApplication::clipboard()->text());
}

bool InsertIdEditNumber(QLineEdit *edit, const QString &text)
{
    if (!edit)
        return false;
    // Surrounding blanks are dropped, so " 42\n" inserts "42"; a sign or an inner blank fails the
    // regular expression.
    const QString digits = text.trimmed();
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
    const bool number = !digits.isEmpty() && digitsOnly.match(digits).hasMatch();
    if (!number || !NumberBoxTakes(edit, TextAfterInsert(edit, digits))) {
        // Refused whole: the box keeps its text and nothing is applied.
        QString shown = text.simplified();
        if (shown.size() > 20)
            shown = shown.left(20) + QStringLiteral("...");
        // Digits that only overflow the bound get the too-large message; anything else gets the
        // digits-only message.
        if (number)
            SayNumberTooLarge(edit, shown);
        else
            ShowMsgDlg(edit->window(), KitAppTitle(),
                       siText(QStringLiteral("TDM"), QStringLiteral("strDigitsOnly")).arg(shown),
                       KIT_T(T_ValidationCaption), QString(), mkWarning);
        return false;
    }
    // QLineEdit::insert replaces the selection just as TextAfterInsert assumed, and the validator
    // still runs on the result.
    edit->insert(digits);
    return true;
}

bool IdEditKeyDown(QLineEdit *edit, QKeyEvent *event, QLabel *nameLabel, int kind, QLabel *groupLabel)
{
    if (!edit || !event)
        return false;
    // toInt gives 0 for text that is not a number, so Up on an empty box shows 1.
    const int number = edit->text().trimmed().toInt();
    // Ctrl+Up and Ctrl+Down are not stepped; they fall through to the Ctrl handling below and are
    // not swallowed.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !(event->modifiers() & Qt::ControlModifier)) {
        UpdateIdEditLabels(edit, SteppedNumber(number, event->key() == Qt::Key_Up), nameLabel, kind, groupLabel);
        return true;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_V:
            // Swallowed even when the paste is refused, so the edit's own paste never runs.
            PasteIdEditNumber(edit);
            return true;
        case Qt::Key_C:
            edit->copy();
            return true;
        case Qt::Key_X:
            // Copy takes only the selection, but clear then empties the whole edit.
            edit->copy();
            edit->clear();
            return true;
        default:
            break;
        }
    }
    return false;
}

bool IdEditKeyPress(QLineEdit *edit, QKeyEvent *event, const std::function<void()> &afterProc,
                    const std::function<void(int)> &setter, bool setFocusAfter)
{
    if (!edit || !event)
        return false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The order is setter with the number (0 when not a number), then focus, then afterProc.
        if (setter)
            setter(edit->text().trimmed().toInt());
        if (setFocusAfter)
            edit->setFocus();
        if (afterProc)
            afterProc();
        return true;
    }
    // Backspace is passed so the edit can delete.
    if (event->key() == Qt::Key_Backspace)
        return false;
    const QString t = event->text();
    // Keys with no printable text, such as arrows and Delete, are passed to the edit.
    if (t.isEmpty() || !t.at(0).isPrint())
        return false; // navigation and editing keys are not characters
    if (t.size() == 1 && t.at(0) >= '0' && t.at(0) <= '9')
        return false;
    return true; // digits only: a number read from "2." or "2a" would be 0
}

bool EnterKeyExecute(QKeyEvent *event, QAction *action)
{
    // Any key but Enter is passed on; Enter is swallowed even when no action is given.
    if (!event || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    if (action)
        action->trigger();
    return true;
}

namespace {

// The box's menu Paste, however this Qt makes it: by its name where it has one, by
// the edit's paste slot it is connected to (taken off here), or by the paste key
// its text shows.
bool IsPasteAction(QLineEdit *edit, QAction *a)
{
    if (a->objectName() == QLatin1String("edit-paste"))
        return true;
    // disconnect returns true only when that connection existed, and it removes that connection,
    // so QLineEdit::paste no longer runs from this action. The new-style form and both string
    // signatures are tried.
    if (QObject::disconnect(a, &QAction::triggered, edit, &QLineEdit::paste)
        || QObject::disconnect(a, SIGNAL(triggered()), edit, SLOT(paste()))
        || QObject::disconnect(a, SIGNAL(triggered(bool)), edit, SLOT(paste())))
        return true;
    // The shortcut text follows the tab in the action's text: "&Paste\tCtrl+V" gives "Ctrl+V",
    // which is compared with the native text of each paste binding.
    const QString key = a->text().section(QLatin1Char('\t'), 1);
    if (key.isEmpty())
        return false;
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::Paste))
        if (key == k.toString(QKeySequence::NativeText))
            return true;
    return false;
}

// The box's own menu, its Paste going through `paste`.
void ShowMenuPastingThrough(QLineEdit *edit, const QPoint &at, const std::function<void()> &paste)
{
    QMenu *menu = edit->createStandardContextMenu();
    for (QAction *a : menu->actions()) {
        if (!IsPasteAction(edit, a))
            continue;
        // Every remaining receiver of triggered is removed, so only `paste` runs.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        // The edit is the context object, so the connection ends when the edit is destroyed.
        QObject::connect(a, &QAction::triggered, edit, paste);
    }
    // popup does not block, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// A box's text checked whatever way it comes in: the paste keys and the box's
// menu go through `paste`, typed characters through `typed` (true: refused).
class TPasteFilter : public QObject
{
public:
    TPasteFilter(QLineEdit *edit, std::function<void()> paste, std::function<bool(const QString &)> typed = {},
                 std::function<void(const QString &)> insert = {})
        : QObject(edit), FEdit(edit), FPaste(std::move(paste)), FTyped(std::move(typed)), FInsert(std::move(insert))
    {
    }

    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (obj != FEdit)
            return false;
        // Mouse inserts are taken over only when an insert function is given and the edit is
        // writable.
        if (FInsert && !FEdit->isReadOnly() && InsertedByMouse(e))
            return true;
        if (e->type() == QEvent::ContextMenu) {
            ShowMenuPastingThrough(FEdit, static_cast<QContextMenuEvent *>(e)->globalPos(), FPaste);
            return true;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // matches covers every platform paste key, for example Ctrl+V and Shift+Insert.
        if (k->matches(QKeySequence::Paste)) {
            FPaste();
            return true;
        }
        const QString t = k->text();
        // Ctrl chords and non-printable keys pass; FTyped returning true swallows the character.
        if (!FTyped || t.isEmpty() || !t.at(0).isPrint() || (k->modifiers() & Qt::ControlModifier))
            return false;
        return FTyped(t);
    }

private:
    // A text dropped on the box, or pasted by the middle button from the selection
    // (where the system has one), goes where a paste goes: refused with its message.
    bool InsertedByMouse(QEvent *e)
    {
        if (e->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(e);
            // A drop without text is left to the edit's own handling.
            if (!drop->mimeData() || !drop->mimeData()->hasText())
                return false;
            // The caret is moved to the drop point so the insert lands where the text was dropped.
            FEdit->setCursorPosition(FEdit->cursorPositionAt(drop->position().toPoint()));
            drop->acceptProposedAction();
            FInsert(drop->mimeData()->text());
            return true;
        }
        if (e->type() != QEvent::MouseButtonRelease
            || static_cast<QMouseEvent *>(e)->button() != Qt::MiddleButton
            || !QApplication::clipboard()->supportsSelection())
            return false;
        // Deselecting makes the insert go in at the caret instead of replacing a selected text.
        FEdit->deselect();
        FInsert(QApplication::clipboard()->text(QClipboard::Selection));
        return true;
    }

    QLineEdit *FEdit;
    std::function<void()> FPaste;
    std::function<bool(const QString &)> FTyped;
    std::function<void(const QString &)> FInsert;
};

// A text box's text: within its column's width.
class TTextWidthValidator : public QValidator
{
public:
    TTextWidthValidator(const TTextColumnWidth &width, QObject *parent) : QValidator(parent), FWidth(width) {}
    // Only TextFits decides; there is no Intermediate state, so a text that is too long can never
    // be typed.
    State validate(QString &input, int &) const override { return TextFits(FWidth, input) ? Acceptable : Invalid; }

private:
    TTextColumnWidth FWidth;
};

class TIdEditFilter : public QObject
{
public:
    TIdEditFilter(QLineEdit *edit, int kind, QLabel *name, QLabel *group, std::function<void(int)> setter,
                  std::function<void()> after, bool focus, std::function<TIdEditStep()> step)
        : QObject(edit), FEdit(edit), FKind(kind), FName(name), FGroup(group), FSetter(std::move(setter)),
          FAfter(std::move(after)), FFocus(focus), FStep(std::move(step))
    {
        // Digits only, typed, pasted or dropped (installed first: this filter sees a key before it).
        InstallDigitsOnly(edit);
    }

    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (obj != FEdit)
            return false;
        // Enter is this edit's: a dialog must not hand it to its default button.
        // Ctrl+Enter is the picker's (a shortcut of the box or its own key filter),
        // never an Enter that applies the number.
        if (e->type() == QEvent::ShortcutOverride) {
            auto *k = static_cast<QKeyEvent *>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ControlModifier)) {
                e->accept();
                return true;
            }
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        // Ctrl+Enter is swallowed here; a TPickerShortcut installed later sees it first and runs
        // the picker.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier))
            return true;
        // The stepping is asked at each key; with no function it is Show.
        const TIdEditStep step = FStep ? FStep() : TIdEditStep::Show;
        if (step == TIdEditStep::Apply && !(k->modifiers() & Qt::ControlModifier)
            && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            StepAndApply(k->key() == Qt::Key_Up);
            return true;
        }
        // In Show mode, and for the Ctrl keys in either mode, the shared handler steps or pastes.
        if (IdEditKeyDown(FEdit, k, FName, FKind, FGroup))
            return true;
        if (step == TIdEditStep::Apply && k->text() == QLatin1String("."))
            return true; // digits only
        // Enter applies the number; any character that is not a digit is swallowed.
        return IdEditKeyPress(FEdit, k, FAfter, FSetter, FFocus);
    }

private:
    void StepAndApply(bool up)
    {
        const int number = FEdit->text().trimmed().toInt();
        // Up applies the number plus one, capped at INT_MAX.
        int next = SteppedNumber(number, true);
        if (!up) {
            // On Down, stored number 12 gives 11; unstored 12 gives 12 again. A failed existence
            // check shows its box and counts as not stored.
            const bool exists = FKind == IdEditKindLc ? LcExists(number) : SaExists(number);
            next = exists ? number - 1 : number;
        }
        // Nothing is applied at or below 0; for example Down from a stored 1 gives 0 and nothing
        // happens.
        if (next <= 0)
            return;
        {
            // None of the edit's signals fire while its text is set, so the number is applied only
            // once, by FSetter.
            const QSignalBlocker block(FEdit);
            UpdateIdEditLabels(FEdit, next, FName, FKind, FGroup);
        }
        if (FSetter)
            FSetter(next);
    }

    QLineEdit *FEdit;
    int FKind;
    QLabel *FName;
    QLabel *FGroup;
    std::function<void(int)> FSetter;
    std::function<void()> FAfter;
    bool FFocus;
    std::function<TIdEditStep()> FStep;
};

class TEnterFilter : public QObject
{
public:
    TEnterFilter(QLineEdit *edit, QAction *action) : QObject(edit), FAction(action) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The watched object is not checked; the filter is installed on one edit only.
        if (e->type() == QEvent::KeyPress)
            return EnterKeyExecute(static_cast<QKeyEvent *>(e), FAction);
        return false;
    }

private:
    QAction *FAction;
};

class TPickerShortcut : public QObject
{
public:
    TPickerShortcut(QLineEdit *edit, std::function<void()> pick) : QObject(edit), FPick(std::move(pick)) {}
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || !(k->modifiers() & Qt::ControlModifier))
            return false;
        // Ctrl+Enter is swallowed even when the edit is disabled or no pick is given.
        if (static_cast<QWidget *>(watched)->isEnabled() && FPick)
            FPick();
        return true;
    }

private:
    std::function<void()> FPick;
};

} // namespace

void InstallDigitsOnly(QLineEdit *edit)
{
    if (!edit)
        return;
    // The validator is parented to the edit and replaces any validator it had.
    edit->setValidator(new TNumberBoxValidator(edit));
    // digits typed, a paste checked (PasteIdEditNumber, also from the box's menu); a
    // digit that would take the number past the largest the box takes is said, and
    // refused by the box (its owner may show its number again on inputRejected)
    edit->installEventFilter(new TPasteFilter(
        edit, [edit] { PasteIdEditNumber(edit); },
        [edit](const QString &t) {
            // A printable character that is not a single digit is swallowed.
            if (!(t.size() == 1 && t.at(0) >= '0' && t.at(0) <= '9'))
                return true;
            const QString after = TextAfterInsert(edit, t);
            if (!NumberBoxTakes(edit, after))
                SayNumberTooLarge(edit, after);
            // A digit over the bound gets its message but is passed on, so the validator refuses
            // it.
            return false;
        },
        [edit](const QString &t) { InsertIdEditNumber(edit, t); }));
}

void BoundTextBox(QLineEdit *edit, const QString &table, const QString &column, std::function<QString()> caption)
{
    // The width is read before the null check; a null edit or an unknown width installs nothing.
    const TTextColumnWidth width = SchemaTextColumn(table, column);
    if (!edit || !width.Known())
        return;
    edit->setValidator(new TTextWidthValidator(width, edit));
    const auto paste = [edit, width, caption] {
        const QString text = QApplication::clipboard()->text();
        QString after = edit->text();
        const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        after.replace(at, edit->hasSelectedText() ? edit->selectedText().size() : 0, text);
        // The whole resulting text is checked, not just the pasted part.
        if (!TextFits(width, after)) {
            // refused whole: the box keeps its text
            ShowMsgDlg(edit->window(), KitAppTitle(),
                       TextBoundText(caption ? caption() : QString(), width.MaxChars, width.OneLine),
                       KIT_T(T_ValidationCaption), QString(), mkWarning);
            return;
        }
        edit->insert(text);
    };
    // No typed or insert function is given, so typed characters and drops are checked only by the
    // validator.
    edit->installEventFilter(new TPasteFilter(edit, paste));
}

void InstallPickerShortcut(QLineEdit *edit, std::function<void()> pick)
{
    // The last filter installed sees keys first, so this one gets Ctrl+Enter before the
    // number-edit filters.
    if (edit)
        edit->installEventFilter(new TPickerShortcut(edit, std::move(pick)));
}

void InstallIdEditKeys(QLineEdit *edit, int kind, QLabel *nameLabel, QLabel *groupLabel,
                       std::function<void(int)> setter, std::function<void()> afterProc,
                       bool setFocusAfter, TIdEditStep step)
{
    // The fixed step is wrapped in a function that returns it at every key.
    InstallIdEditKeys(edit, kind, nameLabel, groupLabel, std::move(setter), std::move(afterProc), setFocusAfter,
                      std::function<TIdEditStep()>([step] { return step; }));
}

void InstallIdEditKeys(QLineEdit *edit, int kind, QLabel *nameLabel, QLabel *groupLabel,
                       std::function<void(int)> setter, std::function<void()> afterProc, bool setFocusAfter,
                       std::function<TIdEditStep()> step)
{
    if (edit)
        edit->installEventFilter(new TIdEditFilter(edit, kind, nameLabel, groupLabel, std::move(setter),
                                                   std::move(afterProc), setFocusAfter, std::move(step)));
}

void InstallEnterKeyExecute(QLineEdit *edit, QAction *action)
{
    if (edit)
        edit->installEventFilter(new TEnterFilter(edit, action));
}

// ---------------------------------------------------------------- grid and focus

bool IsFocusInside(const QWidget *container)
{
    const QWidget *f = QApplication::focusWidget();
    // The container itself holding the focus counts as inside.
    return container && f && (f == container || container->isAncestorOf(f));
}

void LocateGridRow(TGridView *view, int itemIndex, const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The text must parse as a non-zero integer, but rows are matched against the untrimmed text
    // exactly.
    if (!view || !ok || n == 0 || !view->GridModel() || view->DisplayCount() == 0)
        return;
    for (int r = 0; r < view->DisplayCount(); ++r) {
        // Display rows are walked in order, each mapped to its record; the first row that matches
        // gets the focus.
        const int rec = view->RecordAtDisplay(r);
        if (view->GridModel()->Text(rec, itemIndex) == text) {
            view->FocusDisplayRow(r);
            return;
        }
    }
}

void SetGridItemTags(TGridView *view, bool bands, int startValue)
{
    if (!view || !view->GridModel())
        return;
    if (bands) {
        // The bands are copied, numbered, then set back whole: startValue 100 with three bands
        // gives 100, 101, 102.
        QList<TGridBand> list = view->Header()->Bands();
        for (int i = 0; i < list.size(); ++i)
            list[i].Tag = startValue + i;
        view->Header()->SetBands(list);
        return;
    }
    TGridModel *m = view->GridModel();
    for (int c = 0; c < m->ColumnCount(); ++c)
        m->ColumnRef(c).Tag = startValue + c;
}
