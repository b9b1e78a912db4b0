/*
 * Text helpers for the main window's panels: texts looked up in the text table, the application
 * title, a small printf-like formatter and a builder of page variable names.
 */
#include "mainwindow/PanelTextUnit.h"

#include "core/texts/siLang.h"
#include "core/db/untDM.h"

QString PanelText(const QString &key)
{
    return siText(QStringLiteral("TfrmMain"), key);
}

QString PanelAppTitle()
{
    if (DM && !DM->G_APP_TITLE.isEmpty())
        return DM->G_APP_TITLE;
    return siText(QStringLiteral("TDM"), QStringLiteral("strAPP_TITLE"));
}

QString PanelFormat(const QString &format, const QVariantList &args)
{
    QString out;
    out.reserve(format.size() + 16);
    // next walks args in order, and each %d or %s takes one. For example "%d of %s (%%)" with {3,
    // "x"} gives "3 of x (%)". An unknown letter, a trailing %, or a %d with no argument left is
    // copied unchanged, so "%d" with no args stays "%d".
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar f = format.at(i + 1);
        if (f == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if ((f == QLatin1Char('d') || f == QLatin1Char('s')) && next < args.size()) {
            const QVariant &v = args.at(next++);
            out += f == QLatin1Char('d') ? QString::number(v.toLongLong()) : v.toString();
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString PanelJsVar(const QString &prefix, const QString &id)
{
    // Letters and digits are kept and any other UTF-16 unit becomes _x plus four hex digits, so
    // "bus_" with "A-1" gives "bus_A_x002d1".
    QString v = prefix;
    for (const QChar c : id) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            v += c;
        else
            v += QStringLiteral("_x%1").arg(u, 4, 16, QLatin1Char('0'));
    }
    return v;
}
