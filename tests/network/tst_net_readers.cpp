// The network readers stop at the end of the bytes they are given. A file that
// ends inside a multi-byte character (a layer or controller file cut short) is
// refused as no JSON, and nothing past its last byte is read: under the
// sanitizer build (label netreaders) a read past the block fails the test. The
// readers' corpus (tests/network/data/net-corpus, the fuzz harness's seeds and
// findings) is replayed through every reader of network files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "network/NetJson.h"
#include "network/NetworkImport.h"

namespace {
// The bytes in a block of exactly their size, as a file read whole gives them.
QByteArray Exact(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

QString CorpusDir()
{
    return qEnvironmentVariable("SC_SOURCE_DIR") + QStringLiteral("/tests/network/data/net-corpus");
}
} // namespace

class TstNetReaders : public QObject
{
    Q_OBJECT
private slots:
    void cutCharacterRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("4-byte character, lead only") << QByteArray("\"\xF0", 2);
        QTest::newRow("4-byte character, 2 of 4") << QByteArray("\"\xF0\x9F", 3);
        QTest::newRow("4-byte character, 3 of 4") << QByteArray("\"\xF0\x9F\x98", 4);
        QTest::newRow("3-byte character, 2 of 3") << QByteArray("\"\xEA\xB0", 3);
        QTest::newRow("2-byte character, lead only") << QByteArray("\"\xC3", 2);
        QTest::newRow("member name cut") << QByteArray("{\"\xEA", 3);
        QTest::newRow("collection cut in a node name")
            << QByteArray("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                          "\"properties\":{\"NODE_NAME\":\"\xEA\xB0");
    }
    void cutCharacterRefused()
    {
        QFETCH(QByteArray, bytes);
        TNetJson tree;
        QString error;
        QVERIFY(!TNetJson::Parse(Exact(bytes), &tree, &error));
        QVERIFY(error.startsWith(QLatin1String("JSON: ")));
        TNetJson::TFeatureSpans spans;
        error.clear();
        QVERIFY(!TNetJson::ScanFeatures(Exact(bytes), "NODE_ID", &spans, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(spans.Items.empty());
    }

    // A character whose bytes are all there reads whole, at the very end too.
    void wholeCharacterRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("3-byte") << QByteArray("\"\xEA\xB0\x80\"") << QString(QChar(0xAC00));
        QTest::newRow("4-byte") << QByteArray("\"\xF0\x9F\x98\x80\"") << QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("2-byte") << QByteArray("\"\xC3\xA9\"") << QString(QChar(0xE9));
    }
    void wholeCharacterRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TNetJson tree;
        QString error;
        QVERIFY2(TNetJson::Parse(Exact(bytes), &tree, &error), qPrintable(error));
        QVERIFY(tree.IsString());
        QCOMPARE(tree.Text(), text);
    }

    // A \u escape stands for a character; half of a surrogate pair stands for
    // none and is refused with its reason, as a name or as a value, while a whole
    // pair reads as the one character it makes.
    void surrogateEscapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // empty: refused
        QTest::newRow("second half alone") << QByteArray("\"a\\uDC00b\"") << QString();
        QTest::newRow("second half at the end") << QByteArray("\"\\uDFFF\"") << QString();
        QTest::newRow("first half alone") << QByteArray("\"\\uD800\"") << QString();
        QTest::newRow("first half, then no second") << QByteArray("\"\\uD83D\\u0041\"") << QString();
        QTest::newRow("second half in a member name")
            << QByteArray("{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                          "\"properties\":{\"NODE_\\uDC00NAME\":\"x\"}}]}")
            << QString();
        QTest::newRow("whole pair") << QByteArray("\"\\uD83D\\uDE00\"") << QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("Korean escaped") << QByteArray("\"\\uAC00\"") << QString(QChar(0xAC00));
    }
    void surrogateEscapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TNetJson tree;
        QString error;
        const bool parsed = TNetJson::Parse(Exact(bytes), &tree, &error);
        TNetJson::TFeatureSpans spans;
        QString scanError;
        QCOMPARE(TNetJson::ScanFeatures(Exact(bytes), "NODE_ID", &spans, &scanError), parsed);
        if (text.isEmpty()) {
            QVERIFY(!parsed);
            QVERIFY2(error.startsWith(QLatin1String("JSON: ")) && error.contains(QLatin1String("surrogate")),
                     qPrintable(error));
            return;
        }
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(tree.Text(), text);
        const QByteArray written = tree.Write();
        TNetJson again;
        QVERIFY(TNetJson::Parse(written, &again, &error));
        QCOMPARE(again.Text(), text);
    }

    // Every file of the corpus through every reader of network files: the tree
    // (layer, controller and location files), the feature scan of the layer saves
    // and the link and node import. A file named "refused-..." is no JSON; a file
    // named "seed-..." reads as JSON once a ".js" file is cut to its literal.
    void corpusReplayed_data()
    {
        QTest::addColumn<QString>("file");
        const QDir dir(CorpusDir());
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!files.isEmpty(), qPrintable(dir.path()));
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
    void corpusReplayed()
    {
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = Exact(f.readAll());
        const QString name = QFileInfo(file).fileName();
        TNetJson tree;
        QString error;
        const bool parsed = TNetJson::Parse(bytes, &tree, &error);
        TNetJson::TFeatureSpans spans;
        QString scanError;
        QCOMPARE(TNetJson::ScanFeatures(bytes, "LINK_ID", &spans, &scanError), parsed);
        for (const bool utf8 : {true, false}) {
            const QString text = NetworkImport::CutScriptText(file, NetworkImport::DecodeFile(bytes, utf8));
            NetworkImport::TLinkConversion links;
            NetworkImport::TNodeConversion nodes;
            QString convertError;
            (void)NetworkImport::ConvertLinks(text.toUtf8(), &links, &convertError);
            (void)NetworkImport::ConvertNodes(text.toUtf8(), &nodes, &convertError);
        }
        if (name.startsWith(QLatin1String("refused-"))) {
            QVERIFY(!parsed);
        } else if (name.startsWith(QLatin1String("seed-"))) {
            const QString text = NetworkImport::CutScriptText(file, NetworkImport::DecodeFile(bytes, true));
            TNetJson literal;
            QVERIFY2(TNetJson::Parse(text.toUtf8(), &literal, &error), qPrintable(name + ": " + error));
            // Written out, the tree reads again as the same text.
            const QByteArray written = literal.Write();
            TNetJson again;
            QVERIFY(TNetJson::Parse(written, &again, &error));
            QCOMPARE(again.Write(), written);
        }
    }
};

QTEST_GUILESS_MAIN(TstNetReaders)
#include "tst_net_readers.moc"
