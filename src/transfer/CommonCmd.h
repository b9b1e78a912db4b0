#pragma once
// Common extended commands of a controller (request 206, reply 207), without
// windows: the catalogue rows of SCS_M_COMMON and SCS_M_COMMON_DETAIL, the frame
// (TCommonCmd: a 30-byte header and the items) and the showing of a reply.
//
//   0  6  Cmd       command name, UTF-8, zero-filled
//   6  20 Desc      description (COM_DESC), UTF-8, zero-filled
//   26 1  Action    2 Get, 3 Set (0 in a reply: refused by the controller)
//   27 1  ItemCnt
//   28 1  SizeEach
//   29 1  DataType  2 integer, 5 text; items of other types are sent as zeros
//   30 ItemCnt x SizeEach items
//
// The frame has to fit the packet after the controller head: a frame over 1,022
// bytes is refused before anything is sent.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace CommonCmd {

constexpr int HeaderSize = 30;
constexpr int CmdSize = 6;
constexpr int DescSize = 20;
constexpr int ActionAt = 26;
constexpr int MaxFrameSize = 1022;
constexpr int ActionGet = 2;
constexpr int ActionSet = 3;
constexpr int TypeInteger = 2;
constexpr int TypeText = 5;

// One catalogue row.
struct TDef
{
    QString Command;
    int Action = ActionGet;
    QString Description;
    QString ComDesc;
    int DataCount = 0;
    int DataSize = 0;
    int DataType = 0;
};

// "Get" for 2, "Set" for 3, else the number.
QString ActionText(int action);

// The UTF-8 bytes of a text, at most maxBytes, never ending inside a character.
QByteArray Utf8Left(const QString &text, int maxBytes);

// The frame of a command with the item values (row k the value of item k; missing
// rows count empty). False with *error (the frame stays empty) when the frame
// would exceed MaxFrameSize.
bool BuildFrame(const TDef &def, const QStringList &values, QByteArray *frame, QString *error = nullptr);

// The reply's minimum data size: 3 for "-VERS", else 2 + the frame's size.
int ReplyMinimum(const QString &command, int frameSize);

// The values a reply frame shows for the request's items: empty (nothing shown)
// for a reply shorter than the header; an item the reply does not reach stays
// an empty text.
QStringList ReplyValues(const QByteArray &reply, int itemCount, int sizeEach, int dataType);

// The catalogue ordered by command and action; the item names of one command and
// action ordered by COL_SEQ. False with *error on a database error.
bool LoadCatalogue(const QSqlDatabase &db, QList<TDef> *defs, QString *error = nullptr);
bool LoadItemNames(const QSqlDatabase &db, const QString &command, int action, QStringList *names,
                   QString *error = nullptr);

} // namespace CommonCmd
