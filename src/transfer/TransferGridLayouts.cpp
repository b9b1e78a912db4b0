/*
 * Builds the row and band captions of the conflict-map grid from the controller type. The 3L type
 * cycles through two kinds and the 4L type through four; any other type gets empty lists.
 */
#include "transfer/TransferGridLayouts.h"

#include "core/texts/siLang.h"

namespace {

QStringList Kinds(TLcTypeEx type)
{
    if (type == lct2010_3L)
        return {QStringLiteral("G1"), QStringLiteral("G2")};
    if (type == lct2010_4L)
        return {QStringLiteral("PG"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("-")};
    return {};
}

} // namespace

QList<TConflictRow> ConflictLayoutRows(TLcTypeEx type)
{
    const QStringList kinds = Kinds(type);
    QList<TConflictRow> rows;
    if (kinds.isEmpty())
        return rows;
    const QString group = siText(QStringLiteral("TfrmTCDV_C_DBUpDn"), QStringLiteral("IDS_1162"));
    // Thirty-two rows. On a 4L controller, rows 0-3 are LSU #1 with PG, A, G and -. On a 3L
    // controller, rows 0-1 are LSU #1 with G1 and G2.
    for (int r = 0; r < 32; ++r)
        rows << TConflictRow{group, QStringLiteral("LSU #%1").arg(r / kinds.size() + 1), kinds.at(r % kinds.size())};
    return rows;
}

QStringList ConflictBandCaptions(TLcTypeEx type)
{
    const QStringList kinds = Kinds(type);
    QStringList captions;
    if (kinds.isEmpty())
        return captions;
    // Eight bands repeating the kinds, so a 3L controller shows G1 and G2 alternately.
    for (int b = 0; b < 8; ++b)
        captions << kinds.at(b % kinds.size());
    return captions;
}
