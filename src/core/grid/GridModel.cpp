/*
 * Holds grid records as rows of QVariant cells with a per-row edit state, formats numbers for
 * display, and sorts and filters the rows through a proxy. SetColumns finds or adds two hidden
 * read-only columns, the key value and the state letter. Edits move the state through
 * RowState::AfterEdit, and before the first change of a stored row, KeepLoaded appends that row's
 * values as read as one extra cell past the last column. BeginUpdate and EndUpdate nest and batch
 * record changes into one reset, during which most mutators skip their own signals. AcceptChanges
 * removes deleted rows, marks changed rows unchanged and drops their values as read, while
 * TGridProxyModel filters by column text, a row predicate and search text, and sorts the edit role
 * with CompareGridValues.
 */
#include "core/grid/GridModel.h"

#include "core/db/SchemaColumns.h"
#include "core/grid/GridItems.h"
#include "core/texts/TextFormat.h"

#include <QCollator>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- row states

QString RowState::AfterEdit(const QString &state)
{
    // A row with no state letter, or one already inserted, stays inserted after an edit; an
    // unchanged row becomes modified on its first edit.
    if (state.isEmpty() || state == Inserted)
        return Inserted;
    if (state == Unchanged || state == Modified)
        return Modified;
    return state; // "D" (or anything else) keeps its state
}

bool RowState::IsChanged(const QString &state)
{
    // An empty state counts as unchanged here.
    return !state.isEmpty() && state != Unchanged;
}

TRowState RowStateFromLetter(const QString &letter)
{
    if (letter == RowState::Inserted)
        return TRowState::Inserted;
    if (letter == RowState::Modified)
        return TRowState::Modified;
    if (letter == RowState::Deleted)
        return TRowState::Deleted;
    // An unknown letter or an empty one reads as unchanged.
    return TRowState::Unchanged;
}

// ---------------------------------------------------------------- formats

static bool IsNumeric(const QVariant &v, double *out)
{
    // Null and invalid values are never numbers, so they format as empty text and compare as
    // empty.
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        *out = v.toDouble();
        return true;
    // A bool stays out of the numeric path even though QVariant can convert it.
    case QMetaType::Bool:
        return false;
    // Any other type counts as a number only if its trimmed text parses as a double: "12.5" does,
    // while "" and "abc" do not.
    default: {
        bool ok = false;
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        const double d = s.toDouble(&ok);
        if (ok)
            *out = d;
        return ok;
    }
    }
}

TGridNumberSection TGridNumberSection::Parse(const QString &section)
{
    TGridNumberSection n;
    int start = 0;
    // The number pattern is the first run of 0 # , . characters; the text before it is the prefix
    // and everything after it is the suffix, so "$#,##0.00 USD" gives prefix "$", pattern
    // "#,##0.00" and suffix " USD".
    while (start < section.size() && !QStringLiteral("0#,.").contains(section[start]))
        ++start;
    int end = start;
    while (end < section.size() && QStringLiteral("0#,.").contains(section[end]))
        ++end;
    n.Prefix = section.left(start);
    n.Pattern = section.mid(start, end - start);
    n.Suffix = section.mid(end);
    const int dot = n.Pattern.indexOf('.');
    const QString intPart = dot < 0 ? n.Pattern : n.Pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : n.Pattern.mid(dot + 1);
    // A comma anywhere in the integer part turns on grouping, and each 0 there is a digit that
    // always shows; in the fraction, 0s are always kept and #s may be dropped, so "0.0#" gives
    // MinInt 1, MinFrac 1 and MaxFrac 2.
    n.Thousands = intPart.contains(',');
    n.MinInt = int(intPart.count('0'));
    n.MaxFrac = int(fracPart.count('0') + fracPart.count('#'));
    n.MinFrac = int(fracPart.count('0'));
    return n;
}

static QString FormatSection(const QString &section, double value)
{
    const TGridNumberSection n = TGridNumberSection::Parse(section);
    if (n.Pattern.isEmpty())
        return section; // only literals
    const QString &prefix = n.Prefix, &suffix = n.Suffix;
    const bool thousands = n.Thousands;
    const int minInt = n.MinInt, maxFrac = n.MaxFrac, minFrac = n.MinFrac;

    // Rounded as the value's decimal text reads (267.135 shows 267.14), as the
    // workbooks show it.
    QString digits = DecimalText(std::fabs(value), maxFrac);
    QString ip = digits, fp;
    if (const int d = digits.indexOf('.'); d >= 0) {
        ip = digits.left(d);
        fp = digits.mid(d + 1);
    }
    // Trailing zeros are cut down to MinFrac: 2.5 shows as "2.5" under "0.##" and as "2.50" under
    // "0.00".
    while (fp.size() > minFrac && fp.endsWith('0'))
        fp.chop(1);
    // With no 0 before the point, a zero integer part vanishes, so 0.5 under "#.##" shows ".5".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    // Leading zeros pad up to MinInt, so 7 under "000" shows "007".
    while (ip.size() < minInt)
        ip.prepend('0');
    // Groups of three are counted from the right after padding, so 1234567 becomes "1,234,567".
    if (thousands && ip.size() > 3) {
        QString grouped;
        int n = 0;
        for (int i = ip.size() - 1; i >= 0; --i) {
            grouped.prepend(ip[i]);
            if (++n % 3 == 0 && i > 0)
                grouped.prepend(',');
        }
        ip = grouped;
    }
    QString number = ip;
    if (!fp.isEmpty())
        number += '.' + fp;
    if (number.isEmpty())
        return QString(); // "#." of 0 shows nothing at all
    return prefix + number + suffix;
}

QString FormatGridNumber(const QString &format, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // For dates the format is used as a Qt date or date-time pattern, not as a number pattern.
    if (value.typeId() == QMetaType::QDateTime)
        return format.isEmpty() ? value.toString() : value.toDateTime().toString(format);
    if (value.typeId() == QMetaType::QDate)
        return format.isEmpty() ? value.toString() : value.toDate().toString(format);
    double d = 0;
    // Without a format, or for a value that is not a number, the value's plain text shows.
    if (format.isEmpty() || !IsNumeric(value, &d))
        return value.toString();
    const QStringList sections = format.split(';');
    // A second section is the negative format; it gets the absolute value and no sign is added, so
    // "0;(0)" shows -5 as "(5)".
    if (d < 0 && sections.size() > 1)
        return FormatSection(sections.at(1), -d);
    QString text = FormatSection(sections.at(0), d);
    // A negative value that rounds to nothing shows no sign ("0", never "-0").
    if (d < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= '1' && c <= '9'; }))
        text.prepend('-');
    return text;
}

// ---------------------------------------------------------------- model

TGridModel::TGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void TGridModel::SetColumns(const TGridColumns &columns, bool rowState)
{
    beginResetModel();
    FColumns = columns;
    // A cell that writes a text column of the schema takes no more than it holds.
    for (TGridColumn &c : FColumns)
        c.TakeSchemaWidth();
    // The rows and their cell styles belonged to the old columns, so they are dropped.
    FRows.clear();
    FCellStyles.clear();
    FKeyValueIdx = -1;
    FStateIdx = -1;
    FPrimaryKeyIdx.clear();
    // Key value and state columns the caller already supplied are found by name, ignoring case.
    for (int i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].Name.compare(KeyValueName, Qt::CaseInsensitive) == 0)
            FKeyValueIdx = i;
        else if (FColumns[i].Name.compare(StateName, Qt::CaseInsensitive) == 0)
            FStateIdx = i;
    }
    // With row state on, a missing key or state column is appended after every column the caller
    // gave, so the caller's column indexes stay valid.
    if (rowState) {
        if (FKeyValueIdx < 0) {
            FColumns.append(TGridColumn(KeyValueName).Hidden());
            FKeyValueIdx = FColumns.size() - 1;
        }
        if (FStateIdx < 0) {
            FColumns.append(TGridColumn(StateName).Hidden());
            FStateIdx = FColumns.size() - 1;
        }
    }
    // Found or added, both columns are hidden and read-only, so no view edits them directly.
    for (int i : {FKeyValueIdx, FStateIdx})
        if (i >= 0) {
            FColumns[i].Visible = false;
            FColumns[i].ReadOnly = true;
        }
    endResetModel();
    emit RecordsChanged();
}

// Items are matched by text form, so a stored 3 finds an item whose value is "3"; a null value or
// no match shows an empty cell.
QString TGridModel::ItemText(const TGridColumn &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString s = value.toString();
    for (const TGridItem &i : column.Items)
        if (i.Value.toString() == s)
            return i.Text;
    return QString();
}

int TGridModel::ColumnIndex(const QString &name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TGridModel::SetCaption(int col, const QString &caption)
{
    if (col < 0 || col >= FColumns.size())
        return;
    FColumns[col].Caption = caption;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

void TGridModel::BeginUpdate()
{
    // Only the outermost BeginUpdate starts the reset; nested calls just count.
    if (FUpdateLock++ == 0) {
        beginResetModel();
        FResetPending = true;
    }
}

void TGridModel::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (FUpdateLock == 0)
        return;
    if (--FUpdateLock == 0 && FResetPending) {
        FResetPending = false;
        endResetModel();
        emit RecordsChanged();
    }
}

void TGridModel::Clear()
{
    FCellStyles.clear();
    // Inside an update, the reset already begun covers this change.
    if (FUpdateLock) {
        FRows.clear();
        return;
    }
    beginResetModel();
    FRows.clear();
    endResetModel();
    emit RecordsChanged();
}

void TGridModel::RestoreRecords(const TRecords &records)
{
    FCellStyles.clear();
    if (FUpdateLock) {
        FRows = records;
        FResetPending = true;
        return;
    }
    beginResetModel();
    FRows = records;
    endResetModel();
    emit RecordsChanged();
}

void TGridModel::SetRecordCount(int count)
{
    count = qMax(0, count);
    if (count == FRows.size())
        return;
    // Styles of cells in rows that are removed are dropped.
    FCellStyles.removeIf([count](const auto &cell) { return cell.key().first >= count; });
    if (FUpdateLock) {
        // New rows are empty, with one invalid cell per column.
        FRows.resize(count, QVector<QVariant>(FColumns.size()));
        return;
    }
    if (count > FRows.size()) {
        beginInsertRows(QModelIndex(), FRows.size(), count - 1);
        FRows.resize(count, QVector<QVariant>(FColumns.size()));
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), count, FRows.size() - 1);
        FRows.resize(count);
        endRemoveRows();
    }
    emit RecordsChanged();
}

int TGridModel::AppendRecord()
{
    const int rec = FRows.size();
    if (FUpdateLock) {
        FRows.append(QVector<QVariant>(FColumns.size()));
        return rec;
    }
    beginInsertRows(QModelIndex(), rec, rec);
    FRows.append(QVector<QVariant>(FColumns.size()));
    endInsertRows();
    emit RecordsChanged();
    emit StateChanged(rec);
    return rec;
}

QVariant TGridModel::KeyCell(int col, const QVariant &value) const
{
    // Only the key value column holds a TRowKey: any other value written there is wrapped in one,
    // and a TRowKey is kept as it is.
    if (col != FKeyValueIdx || value.metaType() == QMetaType::fromType<TRowKey>())
        return value;
    return QVariant::fromValue(TRowKey{value});
}

QVector<QVariant> TGridModel::LoadedRecord(int columnCount, int keyValueIdx, int stateIdx, QVariantList values,
                                           const TRowKey &key)
{
    // Extra values are cut off and missing ones stay invalid; the key and state cells replace
    // whatever the values held there, so a loaded row always starts unchanged.
    QVector<QVariant> row = std::move(values);
    row.resize(columnCount);
    if (keyValueIdx >= 0 && keyValueIdx < columnCount)
        row[keyValueIdx] = QVariant::fromValue(key);
    if (stateIdx >= 0 && stateIdx < columnCount)
        row[stateIdx] = RowState::Unchanged;
    return row;
}

int TGridModel::AddLoaded(const QVariantList &values, const TRowKey &key)
{
    const QVector<QVariant> row = LoadedRecord(int(FColumns.size()), FKeyValueIdx, FStateIdx, values, key);
    const int rec = FRows.size();
    if (FUpdateLock) {
        FRows.append(row);
        return rec;
    }
    beginInsertRows(QModelIndex(), rec, rec);
    FRows.append(row);
    endInsertRows();
    emit RecordsChanged();
    return rec;
}

int TGridModel::AddLoadedNamed(const QVariantMap &values, const TRowKey &key)
{
    QVariantList list;
    list.reserve(FColumns.size());
    for (int i = 0; i < FColumns.size(); ++i) {
        QVariant v;
        // Names match ignoring case, and a column with no value in the map stays invalid.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().compare(FColumns[i].Name, Qt::CaseInsensitive) == 0) {
                v = it.value();
                break;
            }
        list.append(v);
    }
    return AddLoaded(list, key);
}

int TGridModel::LoadQuery(QSqlQuery &query, const QStringList &keyFields,
                          const std::function<TRowKey(const QSqlQuery &)> &keyFunc)
{
    const QSqlRecord rec = query.record();
    // Each column's position in the query record, or -1 when absent; the key and state columns are
    // never read from the query, because AddLoaded fills them.
    QVector<int> map(FColumns.size(), -1);
    for (int c = 0; c < FColumns.size(); ++c) {
        if (c == FKeyValueIdx || c == FStateIdx)
            continue;
        map[c] = rec.indexOf(FColumns[c].Name);
    }
    QList<int> keyPos;
    for (const QString &f : keyFields)
        keyPos.append(rec.indexOf(f));
    BeginUpdate();
    int n = 0;
    if (!query.isValid()) // not yet on a first row (QueryOpen leaves it on one)
        query.next();
    while (query.isValid()) {
        QVariantList values;
        values.reserve(FColumns.size());
        for (int c = 0; c < FColumns.size(); ++c)
            values.append(map[c] >= 0 ? query.value(map[c]) : QVariant());
        TRowKey key;
        // A key function takes precedence over key fields, and a key field missing from the query
        // contributes an invalid part.
        if (keyFunc) {
            key = keyFunc(query);
        } else if (!keyPos.isEmpty()) {
            QVariantList parts;
            for (int pos : keyPos)
                parts.append(pos >= 0 ? query.value(pos) : QVariant());
            key = TRowKey(parts);
        }
        AddLoaded(values, key);
        ++n;
        // The loop ends when next() moves past the last row.
        if (!query.next())
            break;
    }
    // All the loaded rows reach the views in one reset.
    EndUpdate();
    return n;
}

void TGridModel::RemoveRecord(int rec)
{
    if (rec < 0 || rec >= FRows.size())
        return;
    if (FUpdateLock) {
        FRows.removeAt(rec);
        return;
    }
    beginRemoveRows(QModelIndex(), rec, rec);
    FRows.removeAt(rec);
    endRemoveRows();
    emit RecordsChanged();
}

QVariant TGridModel::Value(int rec, int col) const
{
    if (rec < 0 || rec >= FRows.size() || col < 0 || col >= FColumns.size())
        return QVariant();
    return FRows[rec][col];
}

void TGridModel::EmitRowChanged(int rec)
{
    if (FUpdateLock)
        return;
    emit dataChanged(index(rec, 0), index(rec, FColumns.size() - 1));
    emit headerDataChanged(Qt::Vertical, rec, rec);
}

static bool SameValue(const QVariant &a, const QVariant &b)
{
    // Null, invalid and empty text all count as one "no value", so clearing an empty cell is no
    // change; values of different types compare by text, so 5 and "5" are the same.
    const bool an = !a.isValid() || a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bn = !b.isValid() || b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (an || bn)
        return an == bn;
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

void TGridModel::SetValue(int rec, int col, const QVariant &value)
{
    if (rec < 0 || rec >= FRows.size() || col < 0 || col >= FColumns.size())
        return;
    if (col == FKeyValueIdx)
        FRows[rec].resize(FColumns.size()); // a row read (again): its values as read go with its key
    else if (col == FStateIdx ? RowState::IsChanged(value.toString()) : !SameValue(FRows[rec][col], value))
        KeepLoaded(rec); // (a row marked deleted or changed as set here keeps its values as read too)
    // Unlike EditValue, this step does not move the row state, and it stores the value even when
    // it is equal.
    FRows[rec][col] = KeyCell(col, value);
    if (!FUpdateLock) {
        emit dataChanged(index(rec, col), index(rec, col));
        // A state change also refreshes the row's indicator header.
        if (col == FStateIdx) {
            emit headerDataChanged(Qt::Vertical, rec, rec);
            emit StateChanged(rec);
        }
    }
}


bool TGridColumn::Bounds(qint64 *min, qint64 *max) const
{
    // A column's own spin range takes precedence over its editor's; a named editor gives bounds
    // only if it is a spin editor.
    if (Spin) {
        *min = qint64(SpinMin);
        *max = qint64(SpinMax);
        return true;
    }
    const TRepositoryItem *item = Editor.isEmpty() ? nullptr : GridResources::Item(Editor);
    if (!item || item->EditKind != TRepositoryItem::Spin)
        return false;
    *min = item->Min;
    *max = item->Max;
    return true;
}

bool TGridColumn::Fits(const QVariant &value) const
{
    qint64 min = 0, max = 0;
    // A null value always fits.
    if (value.isNull())
        return true;
    if (!Bounds(&min, &max)) {
        // Without numeric bounds, only a text column with a length limit and no item list is
        // checked.
        if (!TextBounded() || !Items.isEmpty())
            return true;
        TTextColumnWidth width;
        width.MaxChars = MaxLength;
        width.OneLine = OneLine;
        return TextFits(width, value.toString());
    }
    // A bounded column takes empty text or a whole number within [min, max]; "12.5" and "abc" are
    // refused.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    return ok && v >= min && v <= max;
}

void TGridColumn::TakeSchemaWidth()
{
    qint64 min = 0, max = 0;
    // Read-only, password, spin, item-list and numeric columns keep their limits as given.
    if (ReadOnly || Password || Spin || !Items.isEmpty() || Bounds(&min, &max))
        return;
    const TTextColumnWidth width = SchemaTextColumn(StoredName.isEmpty() ? Name : StoredName);
    if (!width.Known())
        return;
    // A length set on the column takes precedence over the schema's, and the one-line rule can
    // only be turned on here.
    if (MaxLength <= 0)
        MaxLength = width.MaxChars;
    OneLine = OneLine || width.OneLine;
}

bool TGridModel::EditValue(int rec, int col, const QVariant &value)
{
    // Writing an equal value does nothing and returns false, so the state does not move; key cells
    // compare as TRowKey.
    if (rec < 0 || rec >= FRows.size() || col < 0 || col >= FColumns.size())
        return false;
    const QVariant cell = KeyCell(col, value);
    if (col == FKeyValueIdx ? FRows[rec][col].value<TRowKey>() == cell.value<TRowKey>()
                            : SameValue(FRows[rec][col], cell))
        return false;
    // The values as read are kept before the first change overwrites them.
    KeepLoaded(rec);
    FRows[rec][col] = cell;
    if (!FUpdateLock)
        emit dataChanged(index(rec, col), index(rec, col));
    // With an edit hook set, the row state is left to the hook; otherwise AfterEdit moves it.
    if (EditHook)
        EditHook(rec, col);
    else
        EditStateChange(rec);
    return true;
}

QVariantList TGridModel::RecordValuesForTest(int rec) const
{
    QVariantList list;
    if (rec < 0 || rec >= FRows.size())
        return list;
    for (int c = 0; c < FColumns.size() && c < FRows[rec].size(); ++c)
        list.append(FRows[rec][c]);
    return list;
}

QString TGridModel::State(int rec) const
{
    if (FStateIdx < 0)
        return QString();
    return Value(rec, FStateIdx).toString();
}

void TGridModel::SetState(int rec, const QString &state)
{
    if (FStateIdx < 0 || rec < 0 || rec >= FRows.size())
        return;
    if (!RowState::IsChanged(state))
        FRows[rec].resize(FColumns.size()); // as stored: the values as read go
    else
        KeepLoaded(rec); // marked changed before any value changed: the values as read stay
    // An empty state is stored as a null cell.
    FRows[rec][FStateIdx] = state.isEmpty() ? QVariant() : QVariant(state);
    if (!FUpdateLock) {
        EmitRowChanged(rec);
        emit StateChanged(rec);
    }
}

TGridRow TGridModel::Row(int rec) const
{
    TGridRow row;
    if (rec < 0 || rec >= RecordCount())
        return row;
    row.Record = rec;
    row.State = RowStateOf(rec);
    row.KeyValue = KeyValue(rec);
    for (int c = 0; c < FColumns.size(); ++c)
        row.Values.insert(FColumns.at(c).Name, Value(rec, c));
    const QVariantList loaded = LoadedValues(rec);
    // (a password column shows the deciphered text, not what is stored)
    for (int c = 0; c < loaded.size() && c < FColumns.size(); ++c)
        if (!FColumns.at(c).Password)
            row.Loaded.insert(FColumns.at(c).Name, loaded.at(c));
    // Columns can also be looked up by their stored name, unless another column already uses that
    // name.
    for (int c = 0; c < FColumns.size(); ++c) {
        const QString &stored = FColumns.at(c).StoredName;
        if (stored.isEmpty() || row.Values.contains(stored))
            continue;
        row.Values.insert(stored, Value(rec, c));
        if (c < loaded.size() && !FColumns.at(c).Password)
            row.Loaded.insert(stored, loaded.at(c));
    }
    return row;
}

void TGridModel::SetPrimaryKeys(const QStringList &names)
{
    FPrimaryKeyIdx.clear();
    // Unknown names are skipped, so the list may be shorter than the names given.
    for (const QString &n : names)
        if (const int c = ColumnIndex(n); c >= 0)
            FPrimaryKeyIdx.append(c);
}

TRowKey TGridModel::KeyValue(int rec) const
{
    return FKeyValueIdx < 0 ? TRowKey() : Value(rec, FKeyValueIdx).value<TRowKey>();
}

void TGridModel::SetKeyValue(int rec, const TRowKey &key)
{
    if (FKeyValueIdx >= 0)
        SetValue(rec, FKeyValueIdx, QVariant::fromValue(key));
}

void TGridModel::EditStateChange(int rec)
{
    if (FStateIdx < 0 || rec < 0 || rec >= FRows.size())
        return;
    const QString now = State(rec);
    const QString next = RowState::AfterEdit(now);
    if (next != now)
        SetState(rec, next);
}

bool TGridModel::DeleteRecord(int rec)
{
    if (rec < 0 || rec >= FRows.size())
        return false;
    // A row with no key was never stored, so it is removed at once and true is returned; a stored
    // row is only marked deleted and stays until AcceptChanges, returning false.
    if (KeyValue(rec).IsEmpty()) {
        RemoveRecord(rec);
        return true;
    }
    MarkDeleted(rec);
    return false;
}

void TGridModel::KeepLoaded(int rec)
{
    // The values as read sit in one extra cell past the last column, so a row longer than the
    // column count already has them.
    if (rec < 0 || rec >= FRows.size() || FRows[rec].size() > FColumns.size())
        return; // kept already
    // A row that is already changed, or that was never stored, has no values as read to keep.
    if (RowState::IsChanged(State(rec)) || KeyValue(rec).IsEmpty())
        return;
    QVariantList values;
    values.reserve(FColumns.size());
    // value() gives an invalid QVariant for a cell the row lacks.
    for (int c = 0; c < FColumns.size(); ++c)
        values.append(FRows[rec].value(c));
    FRows[rec].resize(FColumns.size());
    FRows[rec].append(QVariant::fromValue(values));
}

QVariantList TGridModel::LoadedValues(int rec) const
{
    // Empty when nothing was kept.
    if (rec < 0 || rec >= FRows.size() || FRows[rec].size() <= FColumns.size())
        return {};
    return FRows[rec].at(FColumns.size()).toList();
}

void TGridModel::MarkDeleted(int rec)
{
    KeepLoaded(rec);
    SetState(rec, RowState::Deleted);
}

bool TGridModel::HasChanges() const
{
    if (FStateIdx < 0)
        return false;
    // Any state other than unchanged counts, including an empty one.
    for (const auto &row : FRows)
        if (row[FStateIdx].toString() != RowState::Unchanged)
            return true;
    return false;
}

int TGridModel::ChangedCountForTest() const
{
    int n = 0;
    for (int r = 0; r < FRows.size(); ++r)
        if (RowState::IsChanged(State(r)))
            ++n;
    return n;
}

int TGridModel::FindKeyValue(const TRowKey &key) const
{
    if (FKeyValueIdx < 0 || key.IsEmpty())
        return -1;
    for (int r = 0; r < FRows.size(); ++r)
        if (FRows[r][FKeyValueIdx].value<TRowKey>() == key)
            return r;
    return -1;
}

int TGridModel::FindText(int col, const QString &text, int from, bool wrap) const
{
    if (col < 0 || col >= FColumns.size())
        return -1;
    // The search starts at from; with wrap it continues from row 0 up to from - 1, so each row is
    // visited at most once. Matches use whole text and are case-sensitive.
    const int n = FRows.size();
    for (int i = 0; i < n; ++i) {
        const int r = from + i;
        if (r >= n && !wrap)
            break;
        const int rr = r % n;
        if (FRows[rr][col].toString() == text)
            return rr;
    }
    return -1;
}

void TGridModel::AcceptChanges(const QList<int> &keyCols)
{
    BeginUpdate();
    // Going from the end keeps the indexes of rows not yet visited valid while deleted rows are
    // removed.
    for (int r = FRows.size() - 1; r >= 0; --r) {
        const QString s = State(r);
        if (s == RowState::Deleted) {
            FRows.removeAt(r);
        } else if (RowState::IsChanged(s)) {
            if (FStateIdx >= 0)
                FRows[r][FStateIdx] = RowState::Unchanged;
            FRows[r].resize(FColumns.size()); // stored as shown: the values as read go
            // When key columns are given, each changed row's key is rebuilt from their current
            // values, so an inserted row gets its key; rows that were unchanged keep theirs.
            if (!keyCols.isEmpty() && FKeyValueIdx >= 0) {
                QVariantList parts;
                for (int c : keyCols)
                    parts.append(Value(r, c));
                FRows[r][FKeyValueIdx] = QVariant::fromValue(TRowKey(parts));
            }
        }
    }
    EndUpdate();
}

int TGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRows.size();
}

int TGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FColumns.size();
}

QVariant TGridModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || idx.row() >= FRows.size() || idx.column() >= FColumns.size())
        return QVariant();
    const TGridColumn &c = FColumns[idx.column()];
    const QVariant &v = FRows[idx.row()][idx.column()];
    // The key cell shows and edits as its text form, not as the TRowKey.
    if (idx.column() == FKeyValueIdx && (role == Qt::DisplayRole || role == Qt::EditRole))
        return v.value<TRowKey>().Text();
    switch (role) {
    case Qt::DisplayRole:
        // A valid answer from the display hook takes precedence over item text, password masking
        // and number formats.
        if (DisplayHook)
            if (const QVariant shown = DisplayHook(idx.row(), idx.column()); shown.isValid())
                return shown;
        if (!c.Items.isEmpty())
            return ItemText(c, v);
        // One dot per character, so only the length shows.
        if (c.Password)
            return v.isNull() ? QString() : QString(v.toString().size(), QChar(0x25CF));
        if (!c.DisplayFormat.isEmpty())
            return FormatGridNumber(c.DisplayFormat, v);
        return v;
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return int(c.Align);
    default:
        // A style set on the cell itself takes precedence over the style hook.
        if (IsCellStyleRole(role))
            if (const QVariant own = CellStyle(idx.row(), idx.column(), role); own.isValid())
                return own;
        return StyleHook ? StyleHook(idx.row(), idx.column(), role) : QVariant();
    }
}

bool TGridModel::IsCellStyleRole(int role)
{
    return role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole;
}

QVariant TGridModel::CellStyle(int rec, int col, int role) const
{
    const auto it = FCellStyles.constFind(qMakePair(rec, col));
    return it == FCellStyles.cend() ? QVariant() : it->value(role);
}

bool TGridModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    // Foreground, background and font are stored per cell without touching the row state, and an
    // invalid value clears that role.
    if (IsCellStyleRole(role)) {
        if (!idx.isValid() || idx.row() >= FRows.size() || idx.column() >= FColumns.size())
            return false;
        const auto key = qMakePair(idx.row(), idx.column());
        if (value.isValid()) {
            FCellStyles[key].insert(role, value);
        } else if (auto it = FCellStyles.find(key); it != FCellStyles.end()) {
            it->remove(role);
            if (it->isEmpty())
                FCellStyles.erase(it);
        }
        emit dataChanged(idx, idx, {role});
        return true;
    }
    if (role != Qt::EditRole || !idx.isValid())
        return false;
    if (!(flags(idx) & Qt::ItemIsEditable))
        return false;
    // A value the column cannot hold is refused with EditRefused, and the cell keeps its value.
    if (!FColumns[idx.column()].Fits(value)) {
        emit EditRefused(idx.row(), idx.column(), value);
        return false;
    }
    // Returns true even when the value was equal and nothing changed.
    EditValue(idx.row(), idx.column(), value);
    return true;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= FColumns.size())
            return QVariant();
        // The column name shows only when both the caption and the caption key are empty.
        if (role == Qt::DisplayRole)
            return FColumns[section].Caption.isEmpty() && FColumns[section].CaptionKey.isEmpty()
                       ? FColumns[section].Name : FColumns[section].Caption;
        if (role == Qt::TextAlignmentRole)
            return int(FColumns[section].HeaderAlign | Qt::AlignVCenter);
        return QVariant();
    }
    // Row indicator: the state letter of every row that is not "N".
    if (role == Qt::DisplayRole) {
        // An indicator hook replaces the state letter.
        if (IndicatorText)
            return IndicatorText(section);
        const QString s = State(section);
        return s == RowState::Unchanged ? QString() : s;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags TGridModel::flags(const QModelIndex &idx) const
{
    if (!idx.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Read-only on the whole model or on the column takes precedence over the CanEdit hook.
    if (FReadOnly || idx.column() >= FColumns.size() || FColumns[idx.column()].ReadOnly)
        return f;
    if (CanEdit && !CanEdit(idx.row(), idx.column()))
        return f;
    return f | Qt::ItemIsEditable;
}

// ---------------------------------------------------------------- proxy

TGridProxyModel::TGridProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Sorting reads raw values rather than the formatted display text.
    setSortRole(Qt::EditRole);
    setDynamicSortFilter(true);
}

void TGridProxyModel::SetSearchFilter(const QString &text, const QList<int> &columns)
{
    FSearchText = text;
    FSearchColumns = columns;
    invalidateFilter();
}

void TGridProxyModel::SetColumnFilter(int col, const QString &text)
{
    if (text.isEmpty())
        FColumnFilters.remove(col);
    else
        FColumnFilters.insert(col, text);
    invalidateFilter();
}

void TGridProxyModel::ClearFilters()
{
    FSearchText.clear();
    FSearchColumns.clear();
    FColumnFilters.clear();
    FRowFilter = nullptr;
    invalidateFilter();
}

void TGridProxyModel::SetRowFilter(std::function<bool(int)> filter)
{
    FRowFilter = std::move(filter);
    invalidateFilter();
}

int TGridProxyModel::SourceRow(int proxyRow) const
{
    // Returns -1 for a row the proxy does not show.
    return mapToSource(index(proxyRow, 0)).row();
}

int TGridProxyModel::ProxyRow(int sourceRow) const
{
    if (!sourceModel())
        return -1;
    return mapFromSource(sourceModel()->index(sourceRow, 0)).row();
}

// Every source row, filtered out or not, in the proxy's current sort order; when no valid column
// is sorted, the rows come in source order.
QList<int> TGridProxyModel::AllSourceRowsSorted() const
{
    QList<int> rows;
    QAbstractItemModel *m = sourceModel();
    if (!m)
        return rows;
    const int n = m->rowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r)
        rows.append(r);
    const int col = sortColumn();
    if (col < 0 || col >= m->columnCount())
        return rows;
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    // A stable sort with lessThan, whose tie-break on the row keeps equal values in record order.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QModelIndex ia = m->index(a, col), ib = m->index(b, col);
        return ascending ? lessThan(ia, ib) : lessThan(ib, ia);
    });
    return rows;
}

bool TGridProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    QAbstractItemModel *m = sourceModel();
    if (!m)
        return true;
    // Column filters need exact display text, and all of them must match.
    for (auto it = FColumnFilters.cbegin(); it != FColumnFilters.cend(); ++it)
        if (m->index(sourceRow, it.key(), sourceParent).data(Qt::DisplayRole).toString() != it.value())
            return false;
    if (FRowFilter && !FRowFilter(sourceRow))
        return false;
    if (FSearchText.isEmpty())
        return true;
    QList<int> cols = FSearchColumns;
    // When no search columns are given, every column is searched.
    if (cols.isEmpty())
        for (int c = 0; c < m->columnCount(sourceParent); ++c)
            cols.append(c);
    for (int c : cols) {
        const QString s = m->index(sourceRow, c, sourceParent).data(Qt::DisplayRole).toString();
        // A case-insensitive substring match in any one column accepts the row.
        if (s.contains(FSearchText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int CompareGridValues(const QVariant &a, const QVariant &b)
{
    // Empty values sort before any other value and are equal to each other.
    const bool an = !a.isValid() || a.isNull() || a.toString().isEmpty();
    const bool bn = !b.isValid() || b.isNull() || b.toString().isEmpty();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    double da = 0, db = 0;
    // Numbers, and texts that parse as numbers, compare by value, so "9" sorts before "10".
    if (IsNumeric(a, &da) && IsNumeric(b, &db))
        return da < db ? -1 : (da > db ? 1 : 0);
    const int ta = a.typeId(), tb = b.typeId();
    // Dates and date-times compare as points in time.
    if ((ta == QMetaType::QDateTime || ta == QMetaType::QDate)
        && (tb == QMetaType::QDateTime || tb == QMetaType::QDate)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Everything else compares with a locale-aware collator, one per thread.
    static thread_local QCollator collator;
    return collator.compare(a.toString(), b.toString());
}

bool TGridProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int c = CompareGridValues(left.data(sortRole()), right.data(sortRole()));
    if (c != 0)
        return c < 0;
    // Equal values keep the record order whichever way the column is sorted: a
    // descending sort asks whether the right one goes first.
    return sortOrder() == Qt::DescendingOrder ? left.row() > right.row() : left.row() < right.row();
}
