#pragma once
// The SD extended command block (TExtendCommand, 17 bytes) as the page's controls
// hold it, and the event-history walk over the controller's ring of 2,048 entries,
// without windows.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace ExtCmd {

constexpr int BlockSize = 17;

// The values of the page's controls: ExtCmdNN_k holds the field of cmdNN that
// begins at bit k - 1.
struct TControls
{
    int Spin[8] = {};          // cmd01..cmd08, 0..255
    bool Cmd09[4] = {};        // bits 0..3
    quint8 Cmd09Kept = 0;      // bits 4..7 as read: no control edits them, they go back unchanged
    bool Cmd10[8] = {}, Cmd11[8] = {}, Cmd14[8] = {}, Cmd16[8] = {}, Cmd17[8] = {};
    int Cmd12_1 = 0, Cmd12_5 = 0;            // bits 0-3, 4-7 (0..8)
    int Cmd13_1 = 0, Cmd13_4 = 0, Cmd13_7 = 0; // bits 0-2, 3-5, 6-7
    QString Cmd15Text;                        // the combo's text ("10", "20", "30" or empty)
};

// What the cmd12 edits offer the operator.
constexpr int Cmd12EditMax = 8;

// The items of cbxExtCmd15.
QStringList Cmd15Items();

// The first control whose value does not fit its field ("ExtCmd13_7" ...), empty
// when all fit: spins 0..255, cmd12 0..8 (or up to the number read, when its edit
// was widened to show it: `cmd12Max`), ExtCmd13_7 0..3, ExtCmd13_4 and ExtCmd13_1 0..7.
QString OutOfRange(const TControls &c, int cmd12_1Max = Cmd12EditMax, int cmd12_5Max = Cmd12EditMax);

// BuildExtCmd: the block from the controls (cmd15 the combo's number, 10 when its
// text is not a number). The caller refuses controls that OutOfRange names.
QByteArray BuildExtCmd(const TControls &c);
// The maximum of a cmd12 edit that shows the number `read` from the controller:
// the edit's own 8, or the number itself when it is larger (up to its four bits),
// so that the operator sees what the controller holds and a download sends only
// what the edit shows.
int Cmd12EditMaximum(int read);
// DisplayExtCmd: the controls from a block; *cmd15Item the combo's item whose text
// is cmd15 in decimal, -1 when none matches.
TControls DisplayExtCmd(const QByteArray &block, int *cmd15Item);

} // namespace ExtCmd

namespace DumpHistory {

constexpr int RingSize = 2048;

// The start index after a state upload with current index c (the newest ten).
int StartAfterState(int c);
// The start index after a part of n entries from start s.
int StartAfterPart(int s, int n);
// The requests (start, count) of the all-history upload from current index C and
// total T, newest part first.
QList<QPair<int, int>> AllHistoryRequests(int C, int T);
// The request data of a part: 9, 192, 5, 4, 18, start and count low byte first.
QByteArray PartRequest(int start, int count);
// The proposed name of the history workbook: "DumpData_" and the date as
// YYYYMMDD in Korean, DDMMYYYY otherwise.
QString WorkbookName(const QDate &date, bool korean);

} // namespace DumpHistory
