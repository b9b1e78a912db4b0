// Texts written into page scripts and JSON texts (foundation/JsEscape.h): one
// literal of each text is at once a valid JSON string and a JavaScript string
// that reads back the same text, and never ends the script element it sits in.
#include <QJSEngine>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>
#include <QTest>

#include "foundation/JsEscape.h"

class TstJsText : public QObject
{
    Q_OBJECT
private slots:
    void literal_data();
    void literal();
};

void TstJsText::literal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("double quote") << QStringLiteral("A \"B\"") << QStringLiteral(R"("A \"B\"")");
    QTest::newRow("single quote") << QStringLiteral("O'Neil") << QStringLiteral(R"("O\u0027Neil")");
    QTest::newRow("backslash") << QStringLiteral("C:\\maps\\") << QStringLiteral(R"("C:\\maps\\")");
    QTest::newRow("line breaks") << QStringLiteral("a\nb\r\n") << QStringLiteral(R"("a\nb\r\n")");
    QTest::newRow("tab, backspace, form feed") << QStringLiteral("\t\b\f") << QStringLiteral(R"("\t\b\f")");
    QTest::newRow("vertical tab") << QStringLiteral("a\vb") << QStringLiteral(R"("a\u000bb")");
    QTest::newRow("other controls") << QString::fromUtf16(u"\u0001\u001f\u007f")
                                    << QStringLiteral(R"("\u0001\u001f\u007f")");
    QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("x") << QStringLiteral(R"("\u0000x")");
    QTest::newRow("line separators") << QString::fromUtf16(u"a\u2028b\u2029c")
                                     << QStringLiteral(R"("a\u2028b\u2029c")");
    QTest::newRow("script end") << QStringLiteral("</script>") << QStringLiteral(R"("\u003C/script\u003E")");
    QTest::newRow("html comment") << QStringLiteral("<!--") << QStringLiteral(R"("\u003C!--")");
    QTest::newRow("korean") << QStringLiteral("신사역사거리 1") << QStringLiteral("\"신사역사거리 1\"");
    QTest::newRow("outside the BMP") << QString::fromUtf16(u"\U0001F6A6 \U00020BB7")
                                     << QString::fromUtf16(u"\"\U0001F6A6 \U00020BB7\"");
    QTest::newRow("empty") << QString() << QStringLiteral(R"("")");
}

void TstJsText::literal()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString literal = JsStr(text);
    QCOMPARE(literal, expected);
    QCOMPARE(JsEscape(text), expected.mid(1, expected.size() - 2));

    // A JSON string: a strict parser reads the text back.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson((QStringLiteral("[") + literal + QStringLiteral("]")).toUtf8(), &err);
    QVERIFY2(err.error == QJsonParseError::NoError, qPrintable(err.errorString()));
    QCOMPARE(doc.array().at(0).toString(), text);

    // A script string, in double and in single quotes.
    QJSEngine js;
    const QJSValue dq = js.evaluate(QStringLiteral("(") + literal + QStringLiteral(")"));
    QVERIFY2(!dq.isError(), qPrintable(dq.toString()));
    QCOMPARE(dq.toString(), text);
    const QJSValue sq = js.evaluate(QStringLiteral("('") + JsEscape(text) + QStringLiteral("')"));
    QVERIFY2(!sq.isError(), qPrintable(sq.toString()));
    QCOMPARE(sq.toString(), text);
}

QTEST_GUILESS_MAIN(TstJsText)
#include "tst_js_text.moc"
