#pragma once
// What every history search shows and checks of its period, and how it reports
// what it found: the four period boxes (from day and time "~" to day and time,
// named edtFromYmd, edtFromHms, edtToYmd and edtToHms, days as yyyy-MM-dd with a
// calendar, times as HH:mm:ss), the period check with its message, and the
// status line of a search. The history panel and the history windows of the
// feature libraries that keep their own search bar build theirs with these.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariantMap>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QTimeEdit;
class QWidget;

struct THistoryPeriodBoxes
{
    QDateEdit *FromYmd = nullptr;
    QTimeEdit *FromHms = nullptr;
    QDateEdit *ToYmd = nullptr;
    QTimeEdit *ToHms = nullptr;

    // The four boxes in `owner`, showing the days and times given; `suffix` follows
    // each box's name (a window of two lists names the second list's boxes apart).
    static THistoryPeriodBoxes Make(QWidget *owner, const QDate &fromDay, const QTime &fromTime, const QDate &toDay,
                                    const QTime &toTime, const QString &suffix = QString());
    // Adds the boxes to `row` in their order, with the "~" between the two instants.
    void AddTo(QHBoxLayout *row) const;
    // Hands the boxes to the window's members of the same names.
    void Give(QDateEdit *&fromYmd, QTimeEdit *&fromHms, QDateEdit *&toYmd, QTimeEdit *&toHms) const;
    // The period as the boxes show it.
    QDateTime From() const;
    QDateTime To() const;
    // The period check of a search: the start strictly before the end. Otherwise
    // the period message is shown over `owner` and the search stops (false).
    bool Check(QWidget *owner) const;
};

// Typed digits in a time box: each digit goes into the hour, minute or second under
// the cursor wherever a click put it (the box's own typing drops a digit typed in
// front of or between the digits of a section). A first digit stands alone ("1" is
// 01) and a second completes the number when it fits ("1", "2" is 12) and moves on to
// the next section; a digit that no second could follow ("3" for the hour) moves on
// at once, and a second that does not fit starts the section again. The arrow keys
// and everything else keep the box's own handling.
void AcceptTypedDigits(QTimeEdit *edit);

// The status line after a search: the row count and the result text, or the text
// of no result.
QString SearchResultText(qint64 rows);
