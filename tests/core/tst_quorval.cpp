// The utility library without network or database: message boxes, values, bit
// fields, colours, CRC-32, SQL dialect texts, the password cipher, CP949 texts,
// periods, workbook opening and drawing helpers.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include "foundation/Cp949.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowPlaces.h"

Q_DECLARE_METATYPE(TDBType)

// A box's answer by its role: the buttons' texts follow the operator's language.
static QAbstractButton *AnswerButton(QMessageBox *box, QMessageBox::ButtonRole role)
{
    // Scans the box's buttons and returns the first one with the wanted role, so a test can press
    // Yes or No whatever text the current language puts on it; it returns null when no button has
    // that role.
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == role)
            return b;
    return nullptr;
}

// Each slot exercises one helper of the utility library. Boxes are answered in one of two ways: by
// a ScriptedMsgDlg that records every request, or by a timer that finds the real modal box and
// clicks it.
class TestQuorval : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function. It drops any password key a test set, the key file named
    // through the environment and any file opener, so no test inherits another's key or opener.
    void cleanup()
    {
        ResetPasswordKeyForTest();
        qunsetenv("SC_PASSWORD_KEY_FILE");
        SetFileOpenerForTest(nullptr);
    }

    // -------------------------------------------------------------- message boxes

    void scriptedAnswersAndRecords()
    {
        // While this ScriptedMsgDlg is installed, ShowMsgDlg returns queued answers instead of
        // showing a box, and every request is recorded in order.
        ScriptedMsgDlg dlg;
        dlg.enqueue({mrYes, mrNo});
        // The first question takes mrYes from the front of the queue, which leaves mrNo for the
        // next question.
        QCOMPARE(ShowMsgDlg(nullptr, "App", "Delete?", "Confirm", "", mkQuestion), mrYes);
        // Boxes that are not questions take no answer from the queue.
        QCOMPARE(ShowMsgDlg(nullptr, "App", "Saved.", "Save", "", mkInformation), mrOk);
        // The detail text is kept in the record; requests().at(2) checks it below.
        QCOMPARE(ShowMsgDlg(nullptr, "App", "Failed", "Save", "ORA-00001", mkError), mrOk);
        // Two boxes that are not questions came in between, yet this question still gets the
        // queued mrNo.
        QCOMPARE(ShowMsgDlg(nullptr, "App", "Again?", "Confirm", "", mkQuestion), mrNo);
        // Empty queue: the careful default.
        QCOMPARE(ShowMsgDlg(nullptr, "App", "Third?", "Confirm", "", mkQuestion), mrNo);
        // Once it is changed, this answer replaces mrNo for questions asked while the queue is
        // empty.
        dlg.setDefaultAnswerForTest(mrCancel);
        QCOMPARE(ShowMsgDlg(nullptr, "App", "Fourth?", "Confirm", "", mkQuestion), mrCancel);

        // Six requests were recorded: all four questions and both non-question boxes, whether they
        // took an answer or not.
        QCOMPARE(dlg.count(), 6);
        // Index 2 is the error box, the third call.
        const TMsgDlgRequest err = dlg.requests().at(2);
        QCOMPARE(err.kind, mkError);
        QCOMPARE(err.text, QString("Failed"));
        QCOMPARE(err.caption, QString("Save"));
        QCOMPARE(err.detail, QString("ORA-00001"));
        QCOMPARE(err.title, QString("App"));
        QCOMPARE(dlg.last().text, QString("Fourth?"));
    }

    void scriptedResponderAndNesting()
    {
        // The outer queue holds one answer, which must still be there after the inner scope.
        ScriptedMsgDlg outer;
        outer.enqueue(mrYes);
        {
            ScriptedMsgDlg inner;
            // The responder answers "x" with mrYes and returns -1 for anything else. On -1 the
            // question falls through to the inner queue, which is empty, so "y" gets the default
            // mrNo.
            inner.setResponderForTest([](const TMsgDlgRequest &r) { return r.text == "x" ? mrYes : -1; });
            QCOMPARE(ShowMsgDlg(nullptr, "App", "x", "Confirm", "", mkQuestion), mrYes);
            QCOMPARE(ShowMsgDlg(nullptr, "App", "y", "Confirm", "", mkQuestion), mrNo);
            // The inner answerer recorded both questions, so neither reached the outer one.
            QCOMPARE(inner.count(), 2);
        }
        // The outer answerer is back after the inner one is gone.
        QCOMPARE(CurrentMsgDlgService(), static_cast<TMsgDlgService *>(&outer));
        // The mrYes queued before the inner scope is still at the front, so the inner answerer
        // took nothing from the outer queue.
        QCOMPARE(ShowMsgDlg(nullptr, "App", "z", "Confirm", "", mkQuestion), mrYes);
        QCOMPARE(outer.count(), 1);
        // uninstall removes the answerer before its destructor runs, so a different service
        // becomes current.
        outer.uninstall();
        QVERIFY(CurrentMsgDlgService() != static_cast<TMsgDlgService *>(&outer));
    }

    void answerOutsideTheQuestionSetIsClosed()
    {
        ScriptedMsgDlg dlg;
        // 42 is none of the question results, and the service turns it into mrCancel, the same
        // answer a closed box gives.
        dlg.enqueue(42);
        QCOMPARE(ShowMsgDlg(nullptr, "App", "q", "Confirm", "", mkQuestion), mrCancel);
    }

    void defaultServiceShowsAMessageBox_data()
    {
        // kind is stored as an int so it can index the icon table in the test. click names the
        // button the timer presses; "close" means the box is rejected without pressing a button.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("answer");
        QTest::newRow("question yes") << int(mkQuestion) << "yes" << mrYes;
        QTest::newRow("question no") << int(mkQuestion) << "no" << mrNo;
        QTest::newRow("question closed") << int(mkQuestion) << "close" << mrCancel;
        QTest::newRow("warning") << int(mkWarning) << "ok" << mrOk;
        QTest::newRow("error") << int(mkError) << "ok" << mrOk;
    }

    void defaultServiceShowsAMessageBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, click);
        QFETCH(int, answer);
        // The scripted answerers of earlier tests are gone by now, so the current service shows a
        // real QMessageBox.
        QVERIFY(CurrentMsgDlgService() != nullptr);
        QString seenTitle, seenText, seenInfo, seenDetail;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        // ShowMsgDlg blocks in the box's own event loop. A 20 ms timer polls for the active modal
        // widget and answers from inside that loop.
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopping the timer first keeps later ticks from touching the box while it closes.
            timer.stop();
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenInfo = box->informativeText();
            seenDetail = box->detailedText();
            seenIcon = box->icon();
            QAbstractButton *target = click == "yes" ? AnswerButton(box, QMessageBox::YesRole)
                                    : click == "no"  ? AnswerButton(box, QMessageBox::NoRole)
                                    : click == "ok"  ? AnswerButton(box, QMessageBox::AcceptRole)
                                                     : nullptr;
            // If the expected button is missing, the box is still rejected. The test then fails on
            // the answer instead of hanging on an open box.
            if (click != "close" && !target) {
                box->reject();
                return;
            }
            if (target)
                target->click();
            else
                box->reject();
        });
        timer.start();
        // Each argument lands in a different part of the box, as the comparisons below show. The
        // title goes to the window title, the caption to the main text, the message to the
        // informative text and the detail to the detailed text.
        const int r = ShowMsgDlg(nullptr, "Console", "The message", "The caption", "The detail",
                                 TMsgDlgKind(kind));
        QCOMPARE(r, answer);
        QCOMPARE(seenTitle, QString("Console"));
        QCOMPARE(seenText, QString("The caption"));
        QCOMPARE(seenInfo, QString("The message"));
        QCOMPARE(seenDetail, QString("The detail"));
        // The table is indexed by kind. The test therefore holds only while mkQuestion, mkWarning,
        // mkError and mkInformation are 0, 1, 2 and 3.
        const QMessageBox::Icon icons[] = {QMessageBox::Question, QMessageBox::Warning,
                                           QMessageBox::Critical, QMessageBox::Information};
        QCOMPARE(seenIcon, icons[kind]);
    }

    void defaultServiceFromAWorkerThread()
    {
        // A worker thread's box is shown on the user-interface thread and its answer returned.
        QTimer timer;
        timer.setInterval(20);
        // The timer slot sets this to the thread that ran it when the box was found.
        Qt::HANDLE shownOn = nullptr;
        connect(&timer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer.stop();
            shownOn = QThread::currentThreadId();
            if (QAbstractButton *yes = AnswerButton(box, QMessageBox::YesRole))
                yes->click();
            else
                box->reject();
        });
        timer.start();
        // The answer is atomic because the worker writes it while the main thread polls it.
        std::atomic<int> answer{-1};
        QThread *worker = QThread::create([&answer] {
            answer = ShowMsgDlg(nullptr, "Console", "From a worker", "Caption", "", mkQuestion);
        });
        worker->start();
        // QTRY_COMPARE_WITH_TIMEOUT keeps the main event loop running. That lets the timer fire
        // and the box be answered while the worker waits, and the check gives up after 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(answer.load(), mrYes, 30000);
        // The worker must have finished before it is deleted.
        worker->wait();
        delete worker;
        QCOMPARE(shownOn, QThread::currentThreadId());
    }

    // ------------------------------------------------------------------ values

    void varToIntDef_data()
    {
        // Every row whose value is not a whole number in int range expects the default -1: null
        // values, blank, decimal or word text, fractional doubles and numbers beyond int.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("invalid") << QVariant() << -1;
        QTest::newRow("null int") << QVariant(QMetaType(QMetaType::Int)) << -1;
        QTest::newRow("empty text") << QVariant(QString()) << -1;
        QTest::newRow("blank text") << QVariant(QString("   ")) << -1;
        QTest::newRow("int") << QVariant(42) << 42;
        QTest::newRow("negative text") << QVariant(QString("-7")) << -7;
        // Surrounding blanks are trimmed before the text is read, so " 12 " gives 12.
        QTest::newRow("padded text") << QVariant(QString(" 12 ")) << 12;
        QTest::newRow("decimal text") << QVariant(QString("12.5")) << -1;
        QTest::newRow("word") << QVariant(QString("abc")) << -1;
        QTest::newRow("whole double") << QVariant(3.0) << 3;
        QTest::newRow("fraction double") << QVariant(3.5) << -1;
        // 1 << 40 is 1099511627776, far past the int range, so the default comes back rather than
        // a truncated value.
        QTest::newRow("too big") << QVariant(qlonglong(1) << 40) << -1;
        QTest::newRow("too big text") << QVariant(QString("99999999999")) << -1;
        // true counts as 1, and the byte array "15" is read as text.
        QTest::newRow("bool") << QVariant(true) << 1;
        QTest::newRow("bytes") << QVariant(QByteArray("15")) << 15;
    }

    void varToIntDef()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QCOMPARE(VarToIntDef(value, -1), expected);
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QStringList>("parts");
        // Empty text gives an empty list, not a list holding one empty part.
        QTest::newRow("empty") << "" << "," << QStringList();
        QTest::newRow("no separator") << "abc" << "," << QStringList{"abc"};
        // Empty parts between, before and after separators are kept. In these rows that gives one
        // part more than there are separators.
        QTest::newRow("inner empty kept") << "a,,b" << "," << QStringList{"a", "", "b"};
        QTest::newRow("trailing") << "a," << "," << QStringList{"a", ""};
        QTest::newRow("leading") << ",a" << "," << QStringList{"", "a"};
        QTest::newRow("multi-char") << "1::2::3" << "::" << QStringList{"1", "2", "3"};
        QTest::newRow("korean") << "가;나" << ";" << QStringList{"가", "나"};
    }

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, sep);
        QFETCH(QStringList, parts);
        QCOMPARE(Split(text, sep), parts);
        // A one-character separator is also passed as a QChar, and that overload must split the
        // same way.
        if (sep.size() == 1)
            QCOMPARE(Split(text, sep.at(0)), parts);
    }

    void iifAndByteText()
    {
        QCOMPARE(IIF(true, 1, 2), 1);
        QCOMPARE(IIF(false, QString("a"), QString("b")), QString("b"));
        QCOMPARE(IIF(true, "Y", "N"), QString("Y"));
        // The second argument is a minimum width filled with leading zeros. Wider numbers are not
        // cut, as 255 with width 1 shows.
        QCOMPARE(GetByteToStr(5, 1), QString("5"));
        QCOMPARE(GetByteToStr(12, 1), QString("12"));
        QCOMPARE(GetByteToStr(5, 2), QString("05"));
        QCOMPARE(GetByteToStr(255, 1), QString("255"));
    }

    // -------------------------------------------------------------- bit fields

    void byteBitFields_data()
    {
        // The row names read each index as a start bit in the high byte and a width in the low
        // byte; for example, 1028 = 4 * 256 + 4 covers bits 4..7. read is the field taken from
        // byte, write is the value put into it, and after is the resulting byte.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("after");
        QTest::newRow("1793 bit 7 set") << 1793 << 0x80 << 1 << 0 << 0x00;
        QTest::newRow("1793 keeps others") << 1793 << 0x7F << 0 << 1 << 0xFF;
        // 0xD5 is 1101 0101, and its low seven bits are 0x55. Writing 0x2A there keeps bit 7, so
        // the result is 0x80 | 0x2A = 0xAA.
        QTest::newRow("7 bits 0..6") << 7 << 0xD5 << 0x55 << 0x2A << 0xAA;
        QTest::newRow("4 bits 0..3") << 4 << 0xAB << 0x0B << 0x05 << 0xA5;
        // The high nibble of 0xAB is 0xA. Writing 3 there keeps the low nibble B, which gives
        // 0x3B.
        QTest::newRow("1028 bits 4..7") << 1028 << 0xAB << 0x0A << 0x03 << 0x3B;
        QTest::newRow("1027 bits 4..6") << 1027 << 0xF0 << 0x07 << 0x00 << 0x80;
        QTest::newRow("258 bits 1..2") << 258 << 0x06 << 3 << 1 << 0x02;
        QTest::newRow("1 bit 0") << 1 << 0x01 << 1 << 0 << 0x00;
        // 0x1F is wider than the four-bit field, so only 0xF is written.
        QTest::newRow("value cut to width") << 4 << 0x00 << 0 << 0x1F << 0x0F;
        // Start 6 with width 4 (6 * 256 + 4) runs past bit 7, so only bits 6 and 7 are read or
        // written.
        QTest::newRow("width past top") << 1540 << 0xC0 << 3 << 0 << 0x00; // bits 6..7 only
        // A zero width reads 0 and leaves the byte unchanged.
        QTest::newRow("width 0") << 512 << 0xFF << 0 << 0 << 0xFF;
    }

    void byteBitFields()
    {
        QFETCH(int, index);
        QFETCH(int, byte);
        QFETCH(int, read);
        QFETCH(int, write);
        QFETCH(int, after);
        QCOMPARE(int(GetBitsByOneByte(quint8(byte), index)), read);
        QCOMPARE(int(SetBitsToOneByte(quint8(byte), index, quint8(write))), after);
    }

    void wordBitFields()
    {
        // BitFieldIndex builds the same kind of index, from a start bit and a width, for 16-bit
        // words.
        QCOMPARE(GetBitsByOneWord(0x8000, BitFieldIndex(15, 1)), quint16(1));
        // Bits 4..11 of 0xABCD are 0xBC. The next line writes 0x12 there, which gives 0xA12D.
        QCOMPARE(GetBitsByOneWord(0xABCD, BitFieldIndex(4, 8)), quint16(0xBC));
        QCOMPARE(SetBitsToOneWord(0xABCD, BitFieldIndex(4, 8), 0x12), quint16(0xA12D));
        // The value is cut to the four-bit width, so only 0xF lands in bits 12..15.
        QCOMPARE(SetBitsToOneWord(0x0000, BitFieldIndex(12, 4), 0xFFFF), quint16(0xF000));
        QCOMPARE(GetBitsByOneWord(0xFFFF, BitFieldIndex(0, 16)), quint16(0xFFFF));
    }

    // ------------------------------------------------------------------ colours

    void colours()
    {
        // The hex text is six upper-case digits, red first, with leading zeros kept.
        QCOMPARE(TColorToHex(QColor(255, 0, 0)), QString("FF0000"));
        QCOMPARE(TColorToHex(QColor(0x5B, 0x9B, 0x5B)), QString("5B9B5B"));
        QCOMPARE(TColorToHex(QColor(1, 2, 3)), QString("010203"));
        QCOMPARE(HexToTColor("FF8000"), QColor(255, 128, 0));
        // A leading '#' and lower-case digits are accepted.
        QCOMPARE(HexToTColor("#00ff7f"), QColor(0, 255, 127));
        // Non-hex digits, only five digits or a sign all give an invalid colour, or the fallback
        // passed as the second argument.
        QVERIFY(!HexToTColor("------").isValid());
        QVERIFY(!HexToTColor("12345").isValid());
        QVERIFY(!HexToTColor("+12345").isValid());
        QCOMPARE(HexToTColor("zz", Qt::black), QColor(Qt::black));
        // The integer form keeps red in the lowest byte and blue in the highest, the reverse of
        // the hex text. So 0x0000FF is pure red, and red 0x12, green 0x34, blue 0x56 becomes
        // 0x563412.
        QCOMPARE(TColorToQColor(0x0000FF), QColor(255, 0, 0)); // blue-high byte order
        QCOMPARE(TColorToQColor(6003547), QColor(0x5B, 0x9B, 0x5B));
        QCOMPARE(QColorToTColor(QColor(0x12, 0x34, 0x56)), quint32(0x563412));
    }

    // ------------------------------------------------------------------- CRC-32

    void crc32OfKnownInputs_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("hex");
        QTest::newRow("check value") << QByteArray("123456789") << "CBF43926";
        QTest::newRow("empty") << QByteArray() << "00000000";
        QTest::newRow("fox") << QByteArray("The quick brown fox jumps over the lazy dog") << "414FA339";
    }

    // The hex text is eight upper-case digits with leading zeros, as 00000000 for the empty input
    // shows.
    void crc32OfKnownInputs()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, hex);
        // The firmware register reads the file and keeps the CRC of the bytes it read
        // (its own test covers a file that cannot be read).
        QCOMPARE(CRC32ToHex(GetCRC32Value(data)), hex);
    }

    // -------------------------------------------------------------- SQL dialect

    void dialectText_data()
    {
        // The oracle text is expected from both Oracle and Tibero, the maria text from MariaDB.
        // which selects the fixed call made in dialectText.
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("maria");
        QTest::addColumn<int>("which");

        // 0: GetToCharStr select item with alias
        QTest::newRow("to_char item alias")
            << " TO_CHAR(T2.TFDT_CREDATE, 'YY-MM-DD, HH24:MI:SS') AS TFDT_CREDATE, "
            << " DATE_FORMAT(T2.TFDT_CREDATE, '%y-%m-%d, %H:%i:%s') AS TFDT_CREDATE, " << 0;
        // With no alias given, the alias is the column name after its table prefix, here
        // INT_CREDATE.
        QTest::newRow("to_char item column name")
            << " TO_CHAR(T2.INT_CREDATE, 'HH24') AS INT_CREDATE, "
            << " DATE_FORMAT(T2.INT_CREDATE, '%H') AS INT_CREDATE, " << 1;
        // Mask tokens are mapped to MariaDB ones: YYYY to %Y, MM to %m, DD to %d, HH24 to %H, MI
        // to %i, SS to %s and FF to %f.
        QTest::newRow("to_char bare")
            << " TO_CHAR(CREATE_DATE, 'YYYYMMDDHH24MISSFF') "
            << " DATE_FORMAT(CREATE_DATE, '%Y%m%d%H%i%s%f') " << 2;
        // TO_DATE and TO_TIMESTAMP both become STR_TO_DATE. The boolean argument decides whether
        // AND follows.
        QTest::newRow("to_date with and")
            << " TO_DATE(:FROM_DATE, 'YYYYMMDDHH24MISS') AND "
            << " STR_TO_DATE(:FROM_DATE, '%Y%m%d%H%i%s') AND " << 3;
        QTest::newRow("to_timestamp without and")
            << " TO_TIMESTAMP(:YYMMDD2, 'YYYYMMDDHH24MISSFF') "
            << " STR_TO_DATE(:YYMMDD2, '%Y%m%d%H%i%s%f') " << 4;
        // The || operator becomes CONCAT_WS with an empty separator, keeping the parts in order.
        QTest::newRow("concat alias")
            << " ('[' || N.NODE_LAT || ',' || N.NODE_LNG || ']') AS LATLNG "
            << " CONCAT_WS('', '[', N.NODE_LAT, ',', N.NODE_LNG, ']') AS LATLNG " << 5;
        QTest::newRow("concat comma no alias")
            << " (A || B), " << " CONCAT_WS('', A, B), " << 6;
        // VARCHAR2 becomes CHAR with the same length.
        QTest::newRow("cast bare")
            << " CAST(T2.TFDT_SMT AS VARCHAR2(20)) " << " CAST(T2.TFDT_SMT AS CHAR(20)) " << 7;
        // The bare ROWNUM becomes a call on MariaDB. The flag argument chooses whether it follows
        // AND or WHERE.
        QTest::newRow("rownum and")
            << " AND ROWNUM <= 1 " << " AND ROWNUM() <= 1 " << 8;
        QTest::newRow("rownum where")
            << " WHERE ROWNUM <= 100 " << " WHERE ROWNUM() <= 100 " << 9;
        // On MariaDB each dotted part is quoted in backticks; the Oracle text is returned as
        // given.
        QTest::newRow("column name") << "SSL" << "`SSL`" << 10;
        QTest::newRow("dotted column name") << "T2.SSL" << "`T2`.`SSL`" << 11;
        QTest::newRow("cast item") << " CAST(X AS VARCHAR2(8)) AS XS, " << " CAST(X AS CHAR(8)) AS XS, " << 12;
        // A quoted "%" in the mask is a literal, so it is doubled to %% and DATE_FORMAT does not
        // read it as a specifier.
        QTest::newRow("percent in mask") << " TO_CHAR(D, 'DD\"%\"') " << " DATE_FORMAT(D, '%d%%') " << 13;
        // Lower case, and a last letter that only begins a token (no token is read
        // past the mask's end).
        QTest::newRow("lower-case mask ending inside a token")
            << " TO_CHAR(D, 'yyyy-mm-dd hh24:mi:ss M') " << " DATE_FORMAT(D, '%Y-%m-%d %H:%i:%s M') " << 14;
    }

    void dialectText()
    {
        QFETCH(QString, oracle);
        QFETCH(QString, maria);
        QFETCH(int, which);
        // which selects one fixed call, so all three dialects get the same arguments. An unknown
        // which gives an empty text.
        auto build = [which](TDBType t) -> QString {
            switch (which) {
            case 0: return GetToCharStr(t, "T2.TFDT_CREDATE", false, "TFDT_CREDATE", "YY-MM-DD, HH24:MI:SS");
            case 1: return GetToCharStr(t, "T2.INT_CREDATE", false, "", "HH24");
            case 2: return GetToCharStr(t, "CREATE_DATE", true, "", "YYYYMMDDHH24MISSFF");
            case 3: return GetToDateStr(t, ":FROM_DATE", true, "YYYYMMDDHH24MISS");
            case 4: return GetToDateStr(t, ":YYMMDD2", false, "YYYYMMDDHH24MISSFF");
            case 5: return GetConcat(t, {"'['", "N.NODE_LAT", "','", "N.NODE_LNG", "']'"}, "LATLNG");
            case 6: return GetConcat(t, {"A", "B"}, "", true);
            case 7: return GetCastStr(t, "T2.TFDT_SMT", true, "TFDT_SMT", false, 20);
            case 8: return GetRowNumStr(t, 1, 0);
            case 9: return GetRowNumStr(t, 100, rnfWhere);
            case 10: return GetMariaDBColumName(t, "SSL");
            case 11: return GetMariaDBColumName(t, "T2.SSL");
            case 12: return GetCastStr(t, "X", false, "XS", true, 8);
            case 13: return GetToCharStr(t, "D", true, "", "DD\"%\"");
            case 14: return GetToCharStr(t, "D", true, "", "yyyy-mm-dd hh24:mi:ss M");
            }
            return QString();
        };
        QCOMPARE(build(dtOracle), oracle);
        // Tibero must give exactly the Oracle text.
        QCOMPARE(build(dtTibero), oracle);
        QCOMPARE(build(dtMariaDB), maria);
    }

    void numbersInSqlIgnoreTheLocale()
    {
        // The default locale is restored before the comparisons, so a failing comparison does not
        // leave Arabic locale settings for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        // Numbers must come out in ASCII digits without grouping, whatever the default locale.
        const QString s = GetRowNumStr(dtMariaDB, 1000, 0);
        const QString c = GetCastStr(dtOracle, "X", true, "", false, 1234);
        QLocale::setDefault(saved);
        QCOMPARE(s, QString(" AND ROWNUM() <= 1000 "));
        QCOMPARE(c, QString(" CAST(X AS VARCHAR2(1234)) "));
    }

    // ------------------------------------------------------------ password cipher

    void cipherRoundTrip_data()
    {
        // The empty password and the 32-character one are the edge cases, and blanks inside and
        // around a password must survive.
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << "admin1234";
        QTest::newRow("korean") << "비밀번호!";
        QTest::newRow("empty") << "";
        QTest::newRow("32 characters") << QString(32, 'x');
        QTest::newRow("blanks kept") << "  pass word ";
    }

    void cipherRoundTrip()
    {
        QFETCH(QString, password);
        // Each row gets a fresh generated key, so no two rows share a key.
        SetPasswordKeyForTest(GeneratePasswordKey());
        const QString a = Encrypt("admin", password);
        const QString b = Encrypt("admin", password);
        // The stored text is "SC2:" followed by base64 data, which the tampering test below
        // decodes.
        QVERIFY(a.startsWith("SC2:"));
        // Two encryptions of the same password must differ, so equal passwords cannot be spotted
        // by equal stored texts.
        QVERIFY(a != b); // a fresh nonce each time
        // An empty string is contained in every text, which is why an empty password is exempt
        // from this check.
        QVERIFY(!a.contains(password) || password.isEmpty());
        QVERIFY(a.size() <= 200); // fits the USER_PW column
        QCOMPARE(Decrypt("admin", a), password);
        // DecryptByLockBox opens a stored text just as Decrypt does.
        QCOMPARE(DecryptByLockBox("admin", b), password);
    }

    void cipherRefusesTamperedText()
    {
        SetPasswordKeyForTest(GeneratePasswordKey());
        const QString stored = Encrypt("u1", QString("secret"));
        // mid(4) drops the "SC2:" prefix, leaving the base64 part.
        QByteArray box = QByteArray::fromBase64(stored.mid(4).toLatin1());
        // The lowest bit of each byte is flipped in turn, and each single change must be refused.
        // On failure, the message names the byte index that got through.
        for (int i = 0; i < box.size(); ++i) {
            QByteArray t = box;
            t[i] = char(t[i] ^ 0x01);
            const QString tampered = "SC2:" + QString::fromLatin1(t.toBase64());
            QString pw, err;
            // TryDecrypt reports a refusal by returning false, leaving the password empty and
            // filling in an error text, instead of throwing.
            QVERIFY2(!TryDecrypt("u1", tampered, &pw, &err), qPrintable(QString::number(i)));
            QVERIFY(pw.isEmpty());
            QVERIFY(!err.isEmpty());
        }
        // A cut end, a short fragment, text without the prefix, bad base64 and an empty string
        // must all throw from Decrypt or DecryptByLockBox.
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, Decrypt("u1", stored.left(stored.size() - 4)));
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, Decrypt("u1", "SC2:" + stored.mid(4, 20)));
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, Decrypt("u1", "secret"));      // plain text
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, Decrypt("u1", "SC2:!!!!"));    // not base64
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, DecryptByLockBox("u1", ""));
    }

    void cipherRefusesWrongKey()
    {
        SetPasswordKeyForTest(GeneratePasswordKey());
        const QString stored = Encrypt("u1", QString("secret"));
        // A second fresh key replaces the first, so the text sealed under the first key must no
        // longer open.
        SetPasswordKeyForTest(GeneratePasswordKey());
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, Decrypt("u1", stored));
    }

    void keyFilesAndTheirErrors()
    {
        QTemporaryDir dir;
        const QByteArray key = GeneratePasswordKey();
        const QString hexFile = dir.filePath("hex.key");
        const QString rawFile = dir.filePath("raw.key");
        const QString badFile = dir.filePath("bad.key");
        // Writes the given bytes to a file in the temporary folder.
        auto write = [](const QString &p, const QByteArray &b) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(b);
        };
        // The same key is written twice, once in the text form PasswordKeyFileText returns and
        // once as raw bytes. Both files must give the same key.
        write(hexFile, PasswordKeyFileText(key));
        write(rawFile, key);
        // Sixteen hex digits and a newline are not read as a valid key, so decrypting with this
        // file throws.
        write(badFile, "0123456789abcdef\n");

        // The text is sealed with the key read from the hex file and then opened with the key read
        // from the raw file.
        SetPasswordKeyFile(hexFile);
        QCOMPARE(PasswordKeyFile(), hexFile);
        const QString stored = Encrypt("u1", QString("pw"));
        SetPasswordKeyFile(rawFile);
        QCOMPARE(Decrypt("u1", stored), QString("pw"));

        SetPasswordKeyFile(badFile);
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, Decrypt("u1", stored));

        // A missing key file is a clear error, for enciphering too.
        SetPasswordKeyFile(dir.filePath("missing.key"));
        QString err;
        QVERIFY(!TryDecrypt("u1", stored, nullptr, &err));
        QVERIFY2(err.contains("missing.key"), qPrintable(err));
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, Encrypt("u1", QString("pw")));

        // The environment names the file when code does not.
        ResetPasswordKeyForTest();
        qputenv("SC_PASSWORD_KEY_FILE", hexFile.toLocal8Bit());
        QCOMPARE(PasswordKeyFile(), hexFile);
        QCOMPARE(Decrypt("u1", stored), QString("pw"));
        qunsetenv("SC_PASSWORD_KEY_FILE");
        // Default: beside the program.
        QCOMPARE(PasswordKeyFile(),
                 QDir(QCoreApplication::applicationDirPath()).filePath("signal-console.key"));

        // A 16-byte key is refused with the same exception.
        QVERIFY_THROWS_EXCEPTION(EPasswordCipherError, SetPasswordKeyForTest(QByteArray(16, 'k')));
    }

    void demoPasswordsOpenWithTheDemoKey()
    {
        // SC_SOURCE_DIR gives the source folder. When it is unset the path begins at
        // "/db/mariadb/" and the open below fails.
        const QString db = QString::fromLocal8Bit(qgetenv("SC_SOURCE_DIR")) + "/db/mariadb/";
        SetPasswordKeyFile(db + "demo.key");
        QFile f(db + "demo-passwords.sql");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString sql = QString::fromUtf8(f.readAll());
        // Each match captures a stored password and the user id it belongs to. Decrypt then gets
        // that user id as its first argument.
        const QRegularExpression re("USER_PW = '([^']+)' WHERE USER_ID = '([^']+)'");
        QMap<QString, QString> found;
        // Every stored password found must carry the SC2 prefix and open with the demo key.
        for (auto it = re.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            QVERIFY(m.captured(1).startsWith("SC2:"));
            found[m.captured(2)] = Decrypt(m.captured(2), m.captured(1));
        }
        // All four demo accounts must open to these passwords. An account the script lacks gives
        // an empty value and fails the comparison.
        QCOMPARE(found.value("admin"), QString("admin1234"));
        QCOMPARE(found.value("operator"), QString("oper1234"));
        QCOMPARE(found.value("manager"), QString("mgr1234"));
        QCOMPARE(found.value("police"), QString("police1234"));
    }

    // -------------------------------------------------------------------- CP949

    void cp949ByteCounts_data()
    {
        // bytes is the length of the CP949 text. A character CP949 cannot hold still counts as one
        // byte and clears representable, as the emoji, jamo and en dash rows show.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("representable");
        QTest::newRow("empty") << "" << 0 << true;
        QTest::newRow("ascii") << "VMS 01" << 6 << true;
        // Each Hangul syllable and each Hanja character takes two bytes; ASCII takes one.
        QTest::newRow("hangul") << "교차로" << 6 << true;
        QTest::newRow("mixed") << "가a나b" << 6 << true;
        QTest::newRow("extended hangul") << "똠방각하" << 8 << true; // outside KS X 1001, in CP949
        // 'a' gives one byte, and the emoji, a surrogate pair in UTF-16, gives one more, for 2 in
        // all.
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80") << 2 << false;
        QTest::newRow("hanja") << "丁字路" << 6 << true;
        QTest::newRow("compatibility jamo") << "ㄱ자" << 4 << true;
        QTest::newRow("conjoining jamo") << "\u1100" << 1 << false;
        // The two syllables give 4 bytes and the en dash one replaced byte, 5 in all.
        QTest::newRow("en dash after hangul") << "시청\u2013" << 5 << false;
        // U+D7A3 is the last Hangul syllable and still takes two bytes; the code point after it
        // does not fit.
        QTest::newRow("last hangul syllable") << "\uD7A3" << 2 << true;
        QTest::newRow("after the last syllable") << "\uD7A4" << 1 << false;
    }

    void cp949ByteCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(bool, representable);
        bool ok = false;
        const QByteArray b = ToCp949(text, &ok);
        QCOMPARE(int(b.size()), bytes);
        // Cp949ByteLength must agree with the real conversion, even for texts that do not fit.
        QCOMPARE(Cp949ByteLength(text), bytes);
        QCOMPARE(ok, representable);
        QCOMPARE(Cp949Fits(text), representable);
        // Only texts that fit are required to convert back unchanged.
        if (representable)
            QCOMPARE(FromCp949(b), text);
    }

    // CP949 holds every Hangul syllable in two bytes (the checks of many names take
    // them as fitting without converting).
    void cp949HoldsEveryHangulSyllable()
    {
        // Collects every syllable from U+AC00 to U+D7A3, which is 0xD7A3 - 0xAC00 + 1 = 11172 of
        // them.
        QString all;
        for (char16_t c = 0xAC00; c <= 0xD7A3; ++c)
            all += QChar(c);
        bool ok = false;
        // 11172 syllables at two bytes each is 22344 bytes, and ok shows none were replaced.
        QCOMPARE(ToCp949(all, &ok).size(), 11172 * 2);
        QVERIFY(ok);
    }

    void cp949BytesAndCuts()
    {
        QCOMPARE(ToCp949("가"), QByteArray::fromHex("B0A1"));
        QCOMPARE(FromCp949(QByteArray::fromHex("C7D1B1DB")), QString("한글"));
        bool ok = true;
        // A lead byte with no second byte at the end decodes to U+FFFD and clears ok, while the
        // ASCII byte before it is kept.
        QCOMPARE(FromCp949(QByteArray::fromHex("41B0"), &ok), QString("A") + QChar(0xFFFD));
        QVERIFY(!ok);
        // Cp949Left keeps as many whole characters as fit in the byte limit. With 5 bytes, two
        // syllables (4 bytes) fit, and a third would need 6.
        QCOMPARE(Cp949Left("가나다", 5), QString("가나"));
        QCOMPARE(Cp949Left("가나다", 6), QString("가나다"));
        // 'a' takes byte 0, and the syllable would need bytes 1 and 2, so only "a" fits in 2
        // bytes.
        QCOMPARE(Cp949Left("a가", 2), QString("a"));
        QCOMPARE(Cp949Left("abc", 0), QString());
        // A 48-byte VMS text: 24 hangul fit, the 25th does not.
        const QString vms(25, QChar(0xAC00));
        // 24 syllables fill the 48 bytes exactly; a 25th would make 50.
        QCOMPARE(Cp949Left(vms, 48).size(), 24);
    }

    // ------------------------------------------------------------------ periods

    void searchPeriod_data()
    {
        // In these rows a period passes only when every part is valid and its start, date plus
        // time, is strictly before its end.
        QTest::addColumn<QDate>("d1");
        QTest::addColumn<QTime>("t1");
        QTest::addColumn<QDate>("d2");
        QTest::addColumn<QTime>("t2");
        QTest::addColumn<bool>("ok");
        const QDate d(2024, 3, 1);
        QTest::newRow("ordinary") << d << QTime(0, 0) << d << QTime(23, 59, 59) << true;
        QTest::newRow("equal refused") << d << QTime(10, 0) << d << QTime(10, 0) << false;
        QTest::newRow("reversed") << d.addDays(1) << QTime(0, 0) << d << QTime(23, 0) << false;
        // A later time on an earlier day passes, because the dates already put the start first.
        QTest::newRow("earlier day later time") << d << QTime(23, 0) << d.addDays(1) << QTime(1, 0) << true;
        QTest::newRow("invalid date") << QDate() << QTime(0, 0) << d << QTime(1, 0) << false;
        QTest::newRow("invalid time") << d << QTime(25, 0) << d << QTime(1, 0) << false;
    }

    void searchPeriod()
    {
        QFETCH(QDate, d1);
        QFETCH(QTime, t1);
        QFETCH(QDate, d2);
        QFETCH(QTime, t2);
        QFETCH(bool, ok);
        // The arguments are both dates and then both times, not the order of the row's columns.
        QCOMPARE(ValidateSearchDate(d1, d2, t1, t2), ok);
    }

    // ------------------------------------------------------------ open workbook

    void openExcelAsksFirst()
    {
        QStringList opened;
        // Stands in for the desktop: the opener records the file and program joined by '|' and
        // reports success.
        SetFileOpenerForTest([&opened](const QString &file, const QString &program) {
            opened << file + "|" + program;
            return true;
        });
        ScriptedMsgDlg dlg;
        dlg.enqueue({mrNo, mrYes});
        // The first question takes mrNo, so nothing is opened and false comes back.
        QVERIFY(!OpenExcel(nullptr, "/tmp/a.xlsx", "", "Open the file?", "Open"));
        QVERIFY(opened.isEmpty());
        QVERIFY(OpenExcel(nullptr, "/tmp/a.xlsx", "", "Open the file?", "Open"));
        // The program argument was empty, so nothing follows the '|'.
        QCOMPARE(opened, QStringList{"/tmp/a.xlsx|"});
        // Both answers came from question boxes, each recorded with the text and caption passed to
        // OpenExcel.
        QCOMPARE(dlg.count(), 2);
        QCOMPARE(dlg.last().kind, mkQuestion);
        QCOMPARE(dlg.last().text, QString("Open the file?"));
        QCOMPARE(dlg.last().caption, QString("Open"));
    }

    // ------------------------------------------------------------ folders, hosts

    void foldersAndHosts()
    {
        // The application data path must end with '/', exist and be writable, which is checked by
        // creating and removing a probe file.
        const QString app = GetAppDataPath();
        QVERIFY(app.endsWith('/'));
        QVERIFY(QDir(app).exists());
        QFile probe(app + "probe.tmp");
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.remove();

        const QString desk = GetDeskTopPath();
        QVERIFY(QDir(desk).exists());

        // Host texts are trimmed and localhost resolves to 127.0.0.1. An empty name gives an empty
        // result.
        QCOMPARE(GetIPFromHost("127.0.0.1"), QString("127.0.0.1"));
        QCOMPARE(GetIPFromHost(" 10.1.2.3 "), QString("10.1.2.3"));
        QCOMPARE(GetIPFromHost("localhost"), QString("127.0.0.1"));
        QCOMPARE(GetIPFromHost(""), QString());
    }

    // A screen of 1920 x 1040 (a task bar below) and a frame of a 30-pixel title bar
    // and 4-pixel borders: the whole frame lands on the screen, moved as little as
    // possible; a window larger than the screen takes all of it.
    void fitOnScreen_data()
    {
        // frame holds the frame's margins around the content, available is the screen area, and
        // expected is the content rectangle after fitting.
        QTest::addColumn<QRect>("content");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QMargins frame(4, 30, 4, 4);
        const QRect screen(0, 0, 1920, 1040);
        QTest::newRow("on the screen") << QRect(100, 100, 800, 600) << frame << screen << QRect(100, 100, 800, 600);
        // The title bar starts 30 px above the content, so content at y 10 puts the frame top at
        // -20. Moving the content to y 30 brings the frame top to 0.
        QTest::newRow("title bar above the top") << QRect(100, 10, 800, 600) << frame << screen
                                                 << QRect(100, 30, 800, 600);
        QTest::newRow("left of the screen") << QRect(-25, 200, 1650, 700) << frame << screen
                                            << QRect(4, 200, 1650, 700);
        // The frame's right edge would be at 1500 + 800 + 4 = 2304. The content moves to x 1920 -
        // 4 - 800 = 1116 so the frame ends at the screen edge.
        QTest::newRow("past the right edge") << QRect(1500, 100, 800, 600) << frame << screen
                                             << QRect(1116, 100, 800, 600);
        // In the same way, y 1040 - 4 - 600 = 436 brings the bottom border onto the screen.
        QTest::newRow("past the bottom edge") << QRect(100, 900, 800, 600) << frame << screen
                                              << QRect(100, 436, 800, 600);
        // A window far off the screen is pulled in on both axes and lands in the bottom right
        // corner.
        QTest::newRow("off every screen") << QRect(5000, 4000, 800, 600) << frame << screen
                                          << QRect(1116, 436, 800, 600);
        // A window larger than the screen is cut to 1920 - 8 = 1912 wide and 1040 - 34 = 1006 high
        // and placed at (4, 30), so its frame fills the screen.
        QTest::newRow("larger than the screen") << QRect(-100, -100, 3000, 2000) << frame << screen
                                                << QRect(4, 30, 1912, 1006);
        // Only the side that is too large is cut; height and y stay as they were.
        QTest::newRow("wider only") << QRect(300, 100, 2500, 500) << frame << screen << QRect(4, 100, 1912, 500);
        // The second screen's left edge is at x 1920, so the content goes to 1920 + 4.
        QTest::newRow("second screen, left of it") << QRect(1800, 50, 800, 600) << frame
                                                   << QRect(1920, 0, 1280, 1024) << QRect(1924, 50, 800, 600);
        // Without a frame, the content itself is moved to (0, 0).
        QTest::newRow("no frame") << QRect(-10, -10, 300, 200) << QMargins() << screen << QRect(0, 0, 300, 200);
    }
    void fitOnScreen()
    {
        QFETCH(QRect, content);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(FitOnScreen(content, frame, available), expected);
    }

    // Any window shown off the screen comes onto it, with no call of its own.
    void shownWindowsComeOntoTheScreen_data()
    {
        QTest::addColumn<QRect>("placed");
        QTest::newRow("above and left") << QRect(-300, -200, 400, 300);
        QTest::newRow("past the right and bottom edges") << QRect(900, 700, 400, 300);
        QTest::newRow("larger than the screen") << QRect(0, 0, 5000, 4000);
    }
    void shownWindowsComeOntoTheScreen()
    {
        QFETCH(QRect, placed);
        // The check runs once with a plain widget and once with a dialog.
        for (const bool dialog : {false, true}) {
            // unique_ptr deletes each window at the end of its pass.
            std::unique_ptr<QWidget> w(dialog ? new QDialog : new QWidget);
            w->setGeometry(placed);
            w->show();
            // The whole frame must lie inside the available area of the screen the window ended up
            // on.
            const QRect screen = w->screen()->availableGeometry();
            QVERIFY2(screen.contains(w->frameGeometry()),
                     qPrintable(QString("%1 %2,%3 %4x%5 on %6x%7")
                                    .arg(dialog ? "dialog" : "window")
                                    .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                                    .arg(screen.width()).arg(screen.height())));
        }
    }

    // The free area under the main window's menu bar and tool bar (1920 x 1040
    // available, the bars 60 px high across the top).
    void freeScreenArea_data()
    {
        // commands is the rectangle of the main window's menu and tool bars, and expected is the
        // area left free.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("commands");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1920, 1040);
        // Bars 60 px high across the top leave 1040 - 60 = 980 px below them.
        QTest::newRow("bars across the top") << screen << QRect(0, 0, 1920, 60) << QRect(0, 60, 1920, 980);
        // The bars end at y 40 + 58 = 98, so the free area starts there, is 1040 - 98 = 942 px
        // high and keeps the full width.
        QTest::newRow("bars of a window lower down") << screen << QRect(10, 40, 1580, 58) << QRect(0, 98, 1920, 942);
        // A null rectangle, as when there is no main window, leaves the whole area free.
        QTest::newRow("no main window") << screen << QRect() << screen;
        QTest::newRow("bars on another screen") << screen << QRect(1920, 0, 1280, 60) << screen;
        // Bars near the bottom leave the whole area free, just as bars on another screen do.
        QTest::newRow("bars near the bottom") << screen << QRect(0, 900, 1920, 60) << screen;
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 50)
                                       << QRect(1920, 50, 1280, 974);
    }
    void freeScreenArea()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, commands);
        QFETCH(QRect, expected);
        QCOMPARE(FreeScreenArea(available, commands), expected);
    }

    // Windows with no place of their own: the nth steps 30 px right and down from the
    // free area's corner and starts again at the corner before it would reach past it.
    void cascadePlace_data()
    {
        // index is the window's place in the cascade, and expected is its content rectangle.
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("expected");
        const QMargins frame(4, 30, 4, 4);
        // Free area (0, 60) 1920 x 980.
        QTest::newRow("first, no frame") << QSize(800, 600) << QMargins() << 0 << QRect(0, 60, 800, 600);
        // The frame's 4 px border and 30 px title bar put the first content at (0 + 4, 60 + 30).
        QTest::newRow("first, framed") << QSize(800, 600) << frame << 0 << QRect(4, 90, 800, 600);
        // Index 2 sits 2 * 30 = 60 px further right and down, at (64, 150).
        QTest::newRow("third, framed") << QSize(800, 600) << frame << 2 << QRect(64, 150, 800, 600);
        // 980 - 634 = 346 px of height: steps 0 to 11 fit, the 13th window is back at 0.
        QTest::newRow("last step that fits") << QSize(800, 600) << frame << 11 << QRect(334, 420, 800, 600);
        // Index 12 would put the frame 360 px down, past the 346 px of room, so it starts again at
        // the corner; index 13 is one step from there.
        QTest::newRow("back at the corner") << QSize(800, 600) << frame << 12 << QRect(4, 90, 800, 600);
        QTest::newRow("one step further") << QSize(800, 600) << frame << 13 << QRect(34, 120, 800, 600);
        // 946 px of content plus the 34 px frame fill the 980 px area exactly. With no room for
        // any step, index 5 also sits at the corner.
        QTest::newRow("exactly as high as the area") << QSize(400, 946) << frame << 5 << QRect(4, 90, 400, 946);
        // Content higher than the area is cut to 946 px, the most that keeps the frame inside.
        QTest::newRow("higher than the area") << QSize(400, 1200) << frame << 3 << QRect(4, 90, 400, 946);
    }
    void cascadePlace()
    {
        QFETCH(QSize, content);
        QFETCH(QMargins, frame);
        QFETCH(int, index);
        QFETCH(QRect, expected);
        // Every row uses the free area from the first row of freeScreenArea: (0, 60), 1920 x 980.
        QCOMPARE(CascadePlace(content, frame, QRect(0, 60, 1920, 980), index), expected);
    }

    void ensureValidDisplayBringsAWindowBack()
    {
        QWidget w;
        w.resize(300, 200);
        // The window starts far above and to the left of any screen.
        w.move(-5000, -5000);
        w.show();
        // Afterwards its frame must overlap the primary screen's available area.
        EnsureValidDisplay(&w);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.intersects(w.frameGeometry()),
                 qPrintable(QString("%1,%2").arg(w.x()).arg(w.y())));
        // A window already on the screen must be left exactly where it is.
        const QPoint kept(screen.left() + 10, screen.top() + 10);
        w.move(kept);
        EnsureValidDisplay(&w);
        QCOMPARE(w.pos(), kept);
    }

    // ----------------------------------------------------------------- drawing

    void flashMapHalves()
    {
        // For a 41 px cell, GetP1Bounds takes the first 20 px and GetP2Bounds the other 21 from x
        // 30, so the odd pixel goes to the second part.
        const QRect cell(10, 20, 41, 18);
        QCOMPARE(GetP1Bounds(cell), QRect(10, 20, 20, 18));
        QCOMPARE(GetP2Bounds(cell), QRect(30, 20, 21, 18));
        QString a, b;
        // The text is split at ';' into a first and a second part. With no ';' everything goes to
        // the first part, and a leading ';' leaves the first part empty.
        GetP1P2Str("RF;X", a, b);
        QCOMPARE(a, QString("RF"));
        QCOMPARE(b, QString("X"));
        GetP1P2Str("G0", a, b);
        QCOMPARE(a, QString("G0"));
        QCOMPARE(b, QString());
        GetP1P2Str(";Y0", a, b);
        QCOMPARE(a, QString());
        QCOMPARE(b, QString("Y0"));
    }

    void movementArrowStaysInItsCell_data()
    {
        // head and end are the two angles passed to DrawSmoothMvmt; 1000 and -45 try values
        // outside 0..360.
        QTest::addColumn<bool>("pedestrian");
        QTest::addColumn<double>("head");
        QTest::addColumn<double>("end");
        QTest::newRow("straight north") << false << 0.0 << 0.0;
        QTest::newRow("left turn") << false << 0.0 << 270.0;
        QTest::newRow("odd angles") << false << 1000.0 << -45.0;
        QTest::newRow("pedestrian") << true << 0.0 << 90.0;
    }

    void movementArrowStaysInItsCell()
    {
        QFETCH(bool, pedestrian);
        QFETCH(double, head);
        QFETCH(double, end);
        // The image starts black, so any pixel drawn outside the cell shows up.
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(Qt::black);
        const QRect cell(10, 5, 30, 30);
        const QColor bg(Qt::white), arrow(0x5B, 0x9B, 0x5B);
        QPainter p(&img);
        DrawSmoothMvmt(&p, cell, pedestrian, head, end, bg, arrow);
        p.end();
        int arrowPixels = 0;
        // Every pixel outside the cell must stay black. Inside, each pixel that differs from the
        // white background counts as part of the arrow.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (!cell.contains(x, y))
                    QCOMPARE(c, QColor(Qt::black)); // nothing outside the cell
                else if (c != bg)
                    ++arrowPixels;
            }
        // More than 20 such pixels shows that an arrow was actually drawn.
        QVERIFY(arrowPixels > 20);
    }

    void gradientRuns()
    {
        QImage img(10, 100, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        // The gradient runs from white in the top row to blue in the bottom row.
        DrawGradientRect(&p, QRect(0, 0, 10, 100), Qt::white, QColor(0, 0, 255));
        p.end();
        // The top row must be nearly white (red above 240) and the bottom nearly pure blue.
        QVERIFY(img.pixelColor(5, 0).red() > 240);
        QVERIFY(img.pixelColor(5, 99).red() < 15);
        QCOMPARE(img.pixelColor(5, 99).blue(), 255);
    }
};

// QTEST_MAIN creates a full QApplication, which the message boxes and windows shown here need.
QTEST_MAIN(TestQuorval)
#include "tst_quorval.moc"
