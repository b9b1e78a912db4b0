#pragma once
// The one builder of a link's spatial column GEOM of SCS_M_LINK from its vertices in
// SCS_M_LINK_DETAIL: the vertices are taken in NUM order and each contributes its
// latitude first, then its longitude (x = latitude, y = longitude, the reverse of
// GeoJSON). Every reader of GEOM relies on that order. A link with fewer than two
// vertices gets no line (NULL).
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <utility>

#include "foundation/TypeUnit.h"

namespace LinkGeometry {

// UPDATE statement that rebuilds GEOM for the database type: of every link, or with
// oneLink of the link bound to :LINK_ID (text). Empty for a type without spatial support.
QString UpdateSql(TDBType type, bool oneLink);

// Rebuilds GEOM of one link (linkId given) or of every link (linkId empty) on `db`.
// On MariaDB the session's concatenation limit is raised first. False with the error.
bool Rebuild(QSqlDatabase db, TDBType type, const QString &linkId = QString(),
             QSqlError *error = nullptr);
// Rebuilds GEOM of the links `linkIds`, up to `chunk` of them a statement.
bool Rebuild(QSqlDatabase db, TDBType type, const QStringList &linkIds, int chunk, QSqlError *error = nullptr);

// Where a link's row can take GEOM as it is inserted with its vertices (MariaDB), the
// value's expression of the line text bound into it ("?"); empty for the types whose
// links are rebuilt from the stored vertices after these are written (Rebuild).
QString InsertValueSql(TDBType type);
// The text InsertValueSql reads: the line through the vertices given as (latitude,
// longitude) number texts in NUM order, the same line Rebuild makes of them once
// stored; a null text (no line, NULL) for fewer than two vertices.
QString LineText(const QList<std::pair<QString, QString>> &latLng);


} // namespace LinkGeometry
