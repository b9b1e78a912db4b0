/*
 * Out-of-line parts of the shared records: the cut behind TShortText's capacity, the TDBInfo copy,
 * the emptiness and flag checks, and the VIP and traffic selection lists. Each selection keeps
 * FSelCount beside its arrays. SetSelCount sizes the arrays to the count, Exist scans only the
 * first FSelCount entries, and Delete removes one entry and lowers the count, so count and arrays
 * stay in step.
 */
#include "foundation/TypeUnit.h"

QString CutToCapacity(const QString &text, int capacity)
{
    if (capacity <= 0)
        return QString();
    if (text.size() <= capacity)
        return text;
    // Example: capacity 3 on "ab" followed by one surrogate pair would end on the high surrogate,
    // so the cut falls at 2 and gives "ab", one character under capacity.
    qsizetype n = capacity;
    // Never keep the high half of a surrogate pair without its low half.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// ---------------------------------------------------------------------------

TDBInfo::TDBInfo(const TDBInfo &o)
    : UserID(o.UserID), UserPW(o.UserPW), Server(o.Server), Port(o.Port),
      ConnectString(o.ConnectString), GeoMetry(o.GeoMetry), IsServiceName(o.IsServiceName),
      DBType(o.DBType), SID(o.SID)
{
}

// Only value fields are assigned. DataSource and DBName are references bound to this record's own
// SID when it is built, and assignment cannot rebind them.
TDBInfo &TDBInfo::operator=(const TDBInfo &o)
{
    if (this != &o) {
        UserID = o.UserID;
        UserPW = o.UserPW;
        Server = o.Server;
        Port = o.Port;
        ConnectString = o.ConnectString;
        GeoMetry = o.GeoMetry;
        IsServiceName = o.IsServiceName;
        DBType = o.DBType;
        SID = o.SID; // DataSource and DBName stay bound to this record's own storage
    }
    return *this;
}

// ---------------------------------------------------------------------------

bool TMapBounds::IsEmpty() const
{
    return FSouth.trimmed().isEmpty() || FWest.trimmed().isEmpty()
        || FNorth.trimmed().isEmpty() || FEast.trimmed().isEmpty();
}

bool TInAppMessage::Any() const
{
    return REFRESH_MVMT_TCDV_M || REFRESH_SA_MASTER || REFRESH_SA_CONF || REFRESH_TCDV_MASTER
        || REFRESH_TCDV_TOD || REFRESH_TFDT_MASTER || REFRESH_APPLICATION;
}

// Assigning a default-constructed record sets every flag back to false.
void TInAppMessage::Clear()
{
    *this = TInAppMessage();
}

// ---------------------------------------------------------------------------
// Selections

namespace {

// Index of the last match among the first `count` entries (bounded by the array).
int lastIndexIn(const QList<int> &ids, int count, int value)
{
    // Entries past the count are ignored. Scanning from the end means the last of any duplicates
    // is found.
    const int n = qMin<qsizetype>(count, ids.size());
    for (int i = n - 1; i >= 0; --i)
        if (ids.at(i) == value)
            return i;
    return -1;
}

} // namespace

void TVIPCtrlSel::SetSelCount(int Value)
{
    const int n = qMax(0, Value);
    FSelCount = n;
    FSelLcId.resize(n);      // new entries value-initialised to 0
    FSelPhaseNo.resize(n);
}

int TVIPCtrlSel::Exist(int Value) const
{
    return lastIndexIn(FSelLcId, FSelCount, Value);
}

int TVIPCtrlSel::Delete(int Value)
{
    const int i = Exist(Value);
    if (i < 0)
        return -1;
    FSelLcId.removeAt(i);
    // The phase array is touched only when it reaches index i, so a shorter phase array is left as
    // it is.
    if (i < FSelPhaseNo.size())
        FSelPhaseNo.removeAt(i);
    --FSelCount;
    return i;
}

void TTrafficInfoSel::SetSelCount(int Value)
{
    const int n = qMax(0, Value);
    FSelCount = n;
    FSelLcId.resize(n);
}

int TTrafficInfoSel::Exist(int Value) const
{
    return lastIndexIn(FSelLcId, FSelCount, Value);
}

int TTrafficInfoSel::Delete(int Value)
{
    const int i = Exist(Value);
    if (i < 0)
        return -1;
    FSelLcId.removeAt(i);
    --FSelCount;
    return i;
}
