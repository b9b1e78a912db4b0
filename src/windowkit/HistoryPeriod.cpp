/*
 * Builds the date and time boxes that set a history search's period, places them in a row, reads
 * the period back, checks it and words the search's status line. Each time box gets a key filter
 * that takes over digit typing. The filter keeps one pending first digit for the section last
 * typed into and writes each digit straight into the time. When a number is complete it moves the
 * cursor to the next section. A dynamic property on the box makes sure only one filter is ever
 * attached.
 */
#include "windowkit/HistoryPeriod.h"

#include <QStringList>

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "foundation/QuorvalBase.h"

namespace {

// The typing of one time box; a child of the box, filtering its key events.
class TTypedTimeDigits : public QObject
{
public:
    // Parented to the box, so the filter is deleted with it.
    explicit TTypedTimeDigits(QTimeEdit *edit) : QObject(edit), FEdit(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Checked before the watched object, because the filter also sits on the inner line edit,
        // where clicks arrive; either event drops a pending first digit.
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress) {
            FFirst = -1; // a click or another box starts the section afresh
            return false;
        }
        if (watched != FEdit) return false;
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys other than a single plain or keypad digit, or any digit in a read-only box, get the
        // box's own handling and cancel the pending digit.
        if ((key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) || text.size() != 1 || !text.at(0).isDigit()
            || FEdit->isReadOnly()) {
            FFirst = -1;
            return false;
        }
        const QDateTimeEdit::Section section = FEdit->currentSection();
        const int highest = section == QDateTimeEdit::HourSection                                      ? 23
                            : section == QDateTimeEdit::MinuteSection || section == QDateTimeEdit::SecondSection ? 59
                                                                                                   : -1;
        // Sections other than hour, minute or second pass through and leave FFirst as it was.
        if (highest < 0) return false; // not a section of digits this knows
        const int digit = text.at(0).digitValue();
        int value = digit;
        bool next = false;
        // For example, in the hour section with FFirst 1, the digit 2 gives 12 and moves on. With
        // FFirst 2, the digit 5 would make 25 > 23, so 5 starts the section afresh through the
        // else branch.
        if (section == FSection && FFirst >= 0 && FFirst * 10 + digit <= highest) {
            value = FFirst * 10 + digit;
            FFirst = -1;
            next = true;
        } else {
            FFirst = digit;
            // For example, hour 3 gives 30 > 23 and minute 6 gives 60 > 59, so the digit alone is
            // final and the cursor moves on.
            if (digit * 10 > highest) { // no second digit could follow
                FFirst = -1;
                next = true;
            }
        }
        FSection = section;
        const QTime t = FEdit->time();
        // Only the typed section changes; the other two keep the box's current values.
        const QTime typed(section == QDateTimeEdit::HourSection ? value : t.hour(),
                          section == QDateTimeEdit::MinuteSection ? value : t.minute(),
                          section == QDateTimeEdit::SecondSection ? value : t.second());
        if (typed.isValid()) FEdit->setTime(typed);
        const int index = SectionIndex(section);
        // In the last section the cursor stays, and the same section is selected again for further
        // typing.
        if (next && index + 1 < FEdit->sectionCount()) {
            FEdit->setCurrentSectionIndex(index + 1);
            FEdit->setSelectedSection(FEdit->currentSection());
            FSection = FEdit->currentSection();
        } else {
            FEdit->setCurrentSectionIndex(index);
            FEdit->setSelectedSection(section);
        }
        return true; // the box's own typing would drop or shift the digit
    }

private:
    // Returns 0 when the section is not in the display format.
    int SectionIndex(QDateTimeEdit::Section section) const
    {
        for (int i = 0; i < FEdit->sectionCount(); ++i)
            if (FEdit->sectionAt(i) == section) return i;
        return 0;
    }
    QTimeEdit *FEdit;
    QDateTimeEdit::Section FSection = QDateTimeEdit::NoSection;
    int FFirst = -1; // the first digit typed into FSection, waiting for a second
};

} // namespace

void AcceptTypedDigits(QTimeEdit *edit)
{
    // A null box, or one already marked, gets no second filter.
    if (!edit || edit->property("typedDigits").toBool()) return;
    edit->setProperty("typedDigits", true);
    auto *typing = new TTypedTimeDigits(edit);
    edit->installEventFilter(typing);
    // A click lands on the box's line edit.
    if (auto *line = edit->findChild<QLineEdit *>()) line->installEventFilter(typing);
}

// Every box is parented to `owner`, and `suffix` is appended to each fixed object name.
THistoryPeriodBoxes THistoryPeriodBoxes::Make(QWidget *owner, const QDate &fromDay, const QTime &fromTime,
                                              const QDate &toDay, const QTime &toTime, const QString &suffix)
{
    auto day = [&](const QString &name, const QDate &d) {
        auto *e = new QDateEdit(d, owner);
        e->setObjectName(name + suffix);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
        return e;
    };
    auto time = [&](const QString &name, const QTime &t) {
        auto *e = new QTimeEdit(t, owner);
        e->setObjectName(name + suffix);
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        AcceptTypedDigits(e);
        return e;
    };
    THistoryPeriodBoxes b;
    b.FromYmd = day(QStringLiteral("edtFromYmd"), fromDay);
    b.FromHms = time(QStringLiteral("edtFromHms"), fromTime);
    b.ToYmd = day(QStringLiteral("edtToYmd"), toDay);
    b.ToHms = time(QStringLiteral("edtToHms"), toTime);
    return b;
}

void THistoryPeriodBoxes::AddTo(QHBoxLayout *row) const
{
    row->addWidget(FromYmd);
    row->addWidget(FromHms);
    // The label takes FromYmd's parent, which is the `owner` given to Make, so the boxes must
    // already exist.
    row->addWidget(new QLabel(QStringLiteral("~"), FromYmd->parentWidget()));
    row->addWidget(ToYmd);
    row->addWidget(ToHms);
}

void THistoryPeriodBoxes::Give(QDateEdit *&fromYmd, QTimeEdit *&fromHms, QDateEdit *&toYmd, QTimeEdit *&toHms) const
{
    fromYmd = FromYmd;
    fromHms = FromHms;
    toYmd = ToYmd;
    toHms = ToHms;
}

QDateTime THistoryPeriodBoxes::From() const
{
    // Joins the date box and the time box into one instant; To does the same for the end.
    return QDateTime(FromYmd->date(), FromHms->time());
}

QDateTime THistoryPeriodBoxes::To() const
{
    return QDateTime(ToYmd->date(), ToHms->time());
}

bool THistoryPeriodBoxes::Check(QWidget *owner) const
{
    // If the period fails the check, an information dialog is shown over `owner` and false is
    // returned.
    if (ValidateSearchDate(FromYmd->date(), ToYmd->date(), FromHms->time(), ToHms->time()))
        return true;
    ShowMsgDlg(owner, KitAppTitle(), KIT_T(T_SearchPeriodMsg), KIT_T(T_SearchPeriodCaption), QString(),
               mkInformation);
    return false;
}

QString SearchResultText(qint64 rows)
{
    // A count of 0 or less gives the no-result text; 42 gives "42" followed by the result text.
    return rows > 0 ? QString::number(rows) + KIT_T(T_SearchResultMsg) : KIT_T(T_SearchNoResultMsg);
}
