// What an operator meets beside the number boxes: the plan sheet proposes the
// export name of the intersection it holds, whatever the box shows.
#include <QLineEdit>
#include <QTest>

#include "EditorFixture.h"
#include "core/services/FileDialogService.h"
#include "core/services/Quorval.h"
#include "intersection/untTCDV_Conf.h"

using EditorFixture::Column;

namespace {

const char *const kDb = "tst_stored_again";

} // namespace

class TestStoredAgain : public QObject
{
    Q_OBJECT
    EditorFixture::TEditorDb FDb;

private slots:
    void initTestCase() { QVERIFY(FDb.Open(kDb)); }
    void cleanupTestCase() { FDb.Close(); }

    // "2" typed over intersection 3 without Enter: the export proposes the name
    // of intersection 3, which the sheet holds.
    void planSheetExportName()
    {
        QCOMPARE(Column("SELECT INT_NAME FROM SCS_M_INTLC WHERE INT_LCNO = 3"), QStringList{"도산공원사거리"});
        QCOMPARE(Column("SELECT S.SA_NAME FROM SCS_M_INTLC L JOIN SCS_M_SAOPERATE S ON S.SA_NO = L.INT_SANO "
                        "WHERE L.INT_LCNO = 3"),
                 QStringList{"도산대로 축"});
        ScriptedMsgDlg boxes;
        ScriptedFileDialog files;
        TfrmTCDV_Conf w(nullptr);
        w.show();
        w.SetTCDV_ID(3);
        w.edtTCDV->setFocus();
        w.edtTCDV->selectAll();
        QTest::keyClicks(w.edtTCDV, QStringLiteral("2"));
        QCOMPARE(w.lblTcdvName->text(), QStringLiteral("을지병원사거리"));
        QCOMPARE(w.TCDV_ID(), 3);
        w.actExportExecute(); // no file chosen: nothing written
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.last().fileName, QStringLiteral("0003 도산공원사거리 도산대로 축"));
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestStoredAgain)
#include "tst_stored_again.moc"
