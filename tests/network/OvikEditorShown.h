#pragma once
// What the network editor shows, as text to compare: every row of its node, link
// and detector layers (each field, the row's print as read among them) and every
// record of their grids (each column, a null told from an empty text).
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/grid/GridModel.h"
#include "core/grid/RowKey.h"
#include "network/OvikEditor.h"
#include "network/OvikEditorForm.h"

inline QString OvikShownValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<null>");
    if (v.userType() == qMetaTypeId<TRowKey>())
        return QStringLiteral("key ") + v.value<TRowKey>().Text();
    return v.toString();
}

inline QStringList OvikShownRows(TFormOvikEditor *w)
{
    QStringList out;
    for (const int layer : {int(OvikLayer::Node), int(OvikLayer::Link), int(OvikLayer::Tfdt)}) {
        for (const TNetRow &r : w->Model().Rows(layer))
            out << QStringList{QString::number(layer),
                               r.ID,
                               r.Name,
                               r.Lat,
                               r.Lng,
                               r.FNode,
                               r.TNode,
                               OvikShownValue(r.Length),
                               r.Detail,
                               QString::number(r.KeyValue),
                               r.State,
                               r.TmpID,
                               r.TmpState,
                               r.Loaded,
                               OvikShownValue(r.Road)}
                       .join(QLatin1Char('|'));
        const TGridModel *m = w->GridModel(layer);
        for (int rec = 0; rec < m->RecordCount(); ++rec) {
            QStringList cells{QStringLiteral("grid %1").arg(layer)};
            for (int col = 0; col < m->ColumnCount(); ++col)
                cells << OvikShownValue(m->Value(rec, col));
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}
