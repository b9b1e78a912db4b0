#pragma once
// Small routines that windows of every subsystem call: one-row look-ups of an
// intersection's or group's name, type and group in the centre database; the
// signal-map cell converter, file-name cleaning and packet time conversion; the
// shared key handlers of the number edits with which operators pick an
// intersection or group by number; and three grid/focus routines.
//
// The look-ups run one statement each on the data module's connection (a lost
// connection is opened again and the read runs once more, DM->RunRead). Those of
// three outcomes (LookUp...) show nothing: an answer, "no row" with the Part's
// default, or the failure; a command, record or save that depends on one acts only
// on an answer or "no row" and, on a failure, stops and shows one box
// (ShowLookupFailure). The Get... forms are for what is only shown (names, labels):
// a failure is shown as a database error and gives the default. Nothing is cached.
// User-interface thread only.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

#include "foundation/LcLookupSql.h"
#include "foundation/PacketTime.h"
#include "foundation/TypeUnit.h"

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;
class TGridView;

// ---------------------------------------------------------------- look-ups

// Three outcomes. "No row" (a number below 1 too) gives: type 1, group 0, lct2004,
// an empty name; "exists" answers true or false.
TLookup<int> LookUpLcType(int lcNo);          // INT_LCTYPE (NULL 0)
TLookup<int> LookUpLcSaNo(int lcNo);          // group (inner join with the groups)
TLookup<TLcTypeEx> LookUpLcTypeEx(int lcNo);
TLookup<QString> LookUpLcName(int lcNo);      // the number as text when NULL
TLookup<bool> LookUpLcExists(int lcNo);
TLookup<bool> LookUpSaExists(int saNo);
// The name of an intersection for a log or result line: the stored name, "없음"
// (T_NotExist) for no row, the number as text when the database did not answer.
// Shows nothing.
QString LcNameShown(int lcNo);
// The same of a name read already.
QString LcNameShown(int lcNo, const TLookup<QString> &name);
// A group's name read already, for a log or result line: the stored name, "없음"
// for no row, the number as text when the database did not answer.
QString SaNameShown(int saNo, const TLookup<QString> &name);
// The one box of an action stopped by a failed look-up: a lost connection (a
// server that does not answer) names the database as the cause with `lostText`
// (default: the command was not sent), caption "connection lost"; any other error
// the data module's statement error. Shown once per outage like any box of one.
void ShowLookupFailure(QWidget *owner, const QSqlError &error, const QString &lostText = QString());
// The text of a log line for what a failed look-up stopped (the database did not
// answer, or the statement failed), without the intersection or the command.
QString LookupFailureText(const QSqlError &error);

QString GetLcName(int lcNo);        // name; the number as text when NULL; DM->T_NotExist
bool LcExists(int lcNo);            // an intersection of this number is stored
bool SaExists(int saNo);            // a group of this number is stored
int GetLcType(int lcNo);            // INT_LCTYPE (NULL 0); default 1
int GetLcImporFlag(int lcNo);       // 0 MI, 1 CI, 2 SCI, 3 RAMP; default 0
QString GetSaName(int saNo);        // group name or number as text; DM->T_NotExist
QString GetLcSaName(int lcNo);      // name of the intersection's group; DM->T_NotExist
int GetLcSaNo(int lcNo);            // group number (inner join with the groups); default 0
TLcTypeEx GetLcTypeEx(int lcNo);    // default lct2004

// ---------------------------------------------------------------- converters

// The code of one signal-map cell typed as decimal digits (see the signal-map
// editors): kind = TLcTypeEx ordinal, flag = parity of the map row (1 odd).
// A value outside the allowed set gives 0; an allowed value other than 0 is the
// text read as hexadecimal ("41" gives 65). Negative numbers give 0.
int StrToSignalCode(const QString &text, quint8 kind, quint8 flag);
// The text without " * / < > ? \ | (the colon stays).
QString RemoveInvalidFileChars(const QString &text);

// ---------------------------------------------------------------- number edits

constexpr int IdEditKindLc = 0; // the edit holds an intersection number
constexpr int IdEditKindSa = 1; // a group number

// Key-down handler of a number edit (call from an event filter or keyPressEvent):
// Up adds 1 (no upper limit), Down subtracts 1 while above 0; both refresh the
// edit and the labels (either may be null) and are swallowed; Ctrl+V, Ctrl+C,
// Ctrl+X paste, copy, cut (cut empties the whole edit). True when swallowed.
bool IdEditKeyDown(QLineEdit *edit, QKeyEvent *event, QLabel *nameLabel, int kind,
                   QLabel *groupLabel = nullptr);
// Key-press handler: Enter is swallowed and calls setter(number, 0 when not a
// number), focuses the edit when setFocusAfter, then runs afterProc; Backspace
// and digits pass; every other character is swallowed. True when swallowed.
bool IdEditKeyPress(QLineEdit *edit, QKeyEvent *event, const std::function<void()> &afterProc,
                    const std::function<void(int)> &setter, bool setFocusAfter);
// The number Up (up) or Down shows after `number`: no step above 2147483647, Down
// not below 0.
int SteppedNumber(int number, bool up);
// Pastes the clipboard into a number box when it holds digits only (blanks around
// them dropped) and the box's number stays within 2147483647; any other text is
// refused with a message and the box keeps its text. True when pasted.
bool PasteIdEditNumber(QLineEdit *edit);
// The same for `text` (a text dropped on the box, or pasted by the middle button).
bool InsertIdEditNumber(QLineEdit *edit, const QString &text);
// Enter is swallowed and the action (when given) triggered. True when swallowed.
bool EnterKeyExecute(QKeyEvent *event, QAction *action);
// The refresh step: text = number, caret kept, labels updated.
void UpdateIdEditLabels(QLineEdit *edit, int number, QLabel *nameLabel, int kind, QLabel *groupLabel);
// How Up and Down step a number edit.
enum class TIdEditStep {
    // Up and Down only show the next number (IdEditKeyDown); Enter applies it.
    Show,
    // The number boxes of the editors that apply each change of their text: Up
    // applies the number plus one; Down applies the number minus one when the
    // current number names an existing intersection (group), else the number itself
    // again; nothing is applied unless the result is above 0. Only decimal digits
    // may be typed. Enter applies the number as well.
    Apply,
};
// The one key filter of the number edits: installs both handlers on an edit
// (Enter never reaches the window's default button).
void InstallIdEditKeys(QLineEdit *edit, int kind, QLabel *nameLabel, QLabel *groupLabel,
                       std::function<void(int)> setter, std::function<void()> afterProc = {},
                       bool setFocusAfter = false, TIdEditStep step = TIdEditStep::Show);
// The same, the stepping asked of `step` at each key (a window that decides later
// whether its box applies each number).
void InstallIdEditKeys(QLineEdit *edit, int kind, QLabel *nameLabel, QLabel *groupLabel,
                       std::function<void(int)> setter, std::function<void()> afterProc, bool setFocusAfter,
                       std::function<TIdEditStep()> step);
// Installs EnterKeyExecute on a search edit.
void InstallEnterKeyExecute(QLineEdit *edit, QAction *action);
// A number box of a window's own keys: digits only, typed, pasted or dropped (a text
// that is not a number, or takes the number past the box's bound, refused with the
// message of a paste, InsertIdEditNumber). The number
// edits of InstallIdEditKeys have it.
void InstallDigitsOnly(QLineEdit *edit);
// A text box that writes `column` of `table`: no more characters than the schema's
// column holds and no line break where it holds one line, typed, pasted (Ctrl+V,
// Shift+Insert, the box's menu: a text that would not fit is refused whole with a
// message naming `caption`) or dropped.
void BoundTextBox(QLineEdit *edit, const QString &table, const QString &column, std::function<QString()> caption);
// The picker button's shortcut of a button edit: Ctrl+Enter runs `pick` and goes no
// further (no search). Install it after the edit's other key filters, which it then
// sees the key before.
void InstallPickerShortcut(QLineEdit *edit, std::function<void()> pick);

// ---------------------------------------------------------------- grid and focus

// True when the widget that has the keyboard focus lies inside the container.
bool IsFocusInside(const QWidget *container);
// When the text is a non-zero integer: focuses the first displayed row whose
// value in column `itemIndex` equals the text exactly, and scrolls to it.
void LocateGridRow(TGridView *view, int itemIndex, const QString &text);
// Numbers the tags consecutively from startValue: the bands (bands true) or the
// columns in order.
void SetGridItemTags(TGridView *view, bool bands, int startValue);
