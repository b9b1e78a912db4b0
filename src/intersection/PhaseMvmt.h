#pragma once
// The movement arrows of an intersection without their window: the plan classes
// a controller type offers, the movement table read from SCS_M_INTPHASE, the
// "savePoint" and "Done" console messages of the arrow page (the points collected,
// then each saved into its own phase row, nothing inserted), the copy into
// the live record and the window settings of the section MOVE-EDIT-WIN.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

#include "centrelink/RC2MMIUnit.h"
#include "core/grid/GridSave.h"
#include "core/grid/StoredRows.h"
#include "foundation/TypeUnit.h"

namespace PhaseMvmt {

// The plan classes of a controller type, class = index + 1: a 2004 controller
// "일반제" and "시차제", a 2010 controller the general plan, five time-difference
// plans and the pedestrian map (texts of the editor's language table).
QStringList PlanClassTexts(TLcTypeEx type);

// The arrow name of a plan class, phase and ring ("mvmt" and one digit each).
QString ArrowName(int planClass, int phase, int ring);

// The movement table of an intersection: emptied, then every phase row with plan
// class 1 to 7, phase 1 to 8, ring 1 or 2 and movement 1 to 18 (points, angles,
// splits, yellow and link). False with *error when the query fails.
bool LoadMovements(QSqlDatabase db, int lcNo, TMovementBlock *block, QString *error = nullptr);

// One "savePoint" message of the page.
struct TSavePoint
{
    QString Name;
    int PlanClass = 0, Phase = 0, Ring = 0; // 5th, 6th and 7th characters of the name
    QStringList Values; // the ten texts in column order
};
// The ten columns and the members of the message they come from.
const QStringList &PointColumns();
const QStringList &PointMembers();
// Parses the JSON after "savePoint:"; false when it is not an object.
bool ParseSavePoint(const QString &json, TSavePoint *point);

// The points of an intersection's arrows as the page was drawn from them: the ten
// columns of every phase row (SCS_M_INTPHASE by intersection, plan class, phase and
// ring; NULL kept), which a save compares. Named in the save's question by the
// window, the plan class, the phase and the ring ("이동류 편집 일반제, 현시 1, 링 A":
// `planClasses` the texts of the plan classes, class = index + 1).
std::shared_ptr<TStoredRows> NewPointsRead(const QStringList &planClasses);
// Reads them; false with *error when the query fails (`points` unchanged then).
bool ReadPoints(QSqlDatabase db, int lcNo, TStoredRows *points, QString *error = nullptr);

// The save of one editor session: the "savePoint" messages of the page are
// collected until "Done" (a message that is no JSON object fails the save, the
// others are still written); then Write stores each collected point the operator
// changed (its texts other than the arrow's points as read) into the ten columns of
// its phase row (nothing inserted for an arrow of no row read), each in its own
// transaction: a point that fails is rolled back and told, the points after it are
// still written. The page's points are one set read with the page: the stored rows
// of the changed arrows are read and locked first and compared with them as read,
// exactly; an arrow another console moved (points other than both as read and as
// this console has them) or whose row it deleted is named in the save's one question
// before any point is written: Yes writes this console's (a deleted row stored again
// with its key and points), No leaves it as the other console stored it.
class TMvmtSaver
{
public:
    enum TKind { Ignored, SavePoint, Done };

    explicit TMvmtSaver(int lcNo, std::shared_ptr<TStoredRows> read = {}) : FLcNo(lcNo), FRead(std::move(read)) { }
    void Begin(); // a new save: no points, no failure
    // Handles a console message of the page.
    TKind Handle(const QString &message);
    // Whether every "savePoint" message was read; Error() says which was not.
    bool Ok() const { return FOk; }
    QString Error() const { return FError; }
    // Writes the changed points on `db`, each in a transaction of its own (within
    // the caller's, when it has one open). The result is the first failure (a message
    // that was not read, or a point's), or the lost connection that ended the save.
    // With `stale` (the save's answers): arrows another console touched are noted in
    // stale->Found and nothing is written (the caller asks and writes again); those
    // in stale->Overwrite are written, those in stale->LeftOut not. Without it such an
    // arrow fails its point, named.
    TTransactionResult Write(QSqlDatabase db, TStaleRows *stale = nullptr);
    // Whether the last Write had changed points besides those another console touched
    // (the question's No still saves them).
    bool OthersToWrite(const TStaleRows &stale) const;
    int Written() const { return FUpdated; } // rows changed by the last Write
    int UpdatedForTest() const { return FUpdated; }

private:
    struct TChanged
    {
        int Point = -1; // in FPoints
        int Record = -1; // of FRead's model
    };
    // Reads and locks the stored row of a changed point: as read, already as this
    // console has it, or (another console moved it or deleted its row since it was
    // read) with *kind.
    enum TStored { AsRead, AsMine, Other };
    TStored StoredAsRead(QSqlDatabase db, const TChanged &c, TStaleKind *kind) const;
    // Binds the arrow's row, as read, to the save (CompareStoredSet), then writes it.
    void WritePoint(QSqlDatabase db, const TChanged &c, bool insert);
    TStaleRow StaleOf(const TChanged &c, TStaleKind kind) const;

    int FLcNo = 0;
    std::shared_ptr<TStoredRows> FRead;
    bool FOk = true;
    QString FError;
    QList<TSavePoint> FPoints;
    QList<TChanged> FChanged;
    int FUpdated = 0;
};

// The live record takes the whole movement table (points, angles, splits, links).
void CopyToLive(const TMovementBlock &block, TSTT_LC_INFO *live);

// Window settings (section MOVE-EDIT-WIN of the program's settings file).
struct TMvmtSettings
{
    int MoveColor = 6146608; // platform colour integer: red in the lowest byte
    int MoveFontColor = 16777215;
    int SelMoveColor = 8421376;
    int SelMoveFontColor = 16777215;
    int MoveLength = 50; // 0 to 200
    int MoveSize = 10; // 0 to 100
    int XOffsetSize = 15; // -50 to 50
    int YOffsetSize = 10;
    int LOffsetSize = 20;

    static inline const QString Section = QStringLiteral("MOVE-EDIT-WIN");
    void Read(const QString &iniFile);
    void Write(const QString &iniFile) const;
};
// "#rrggbb" of a platform colour integer.
QString ColorText(int platformColor);

// ---- scripts of the arrow page ----

// The page's start: initialize(lat, lng, zoom, tile address, map name), the
// arrow layer, the ready call.
QStringList InitMapViewScripts(const QString &lat, const QString &lng, int maxZoom, const QString &tileUrl,
                               const QString &mapName);

// The arrows of one plan class as a list of scripts and the names drawn.
struct TArrowScripts
{
    QStringList Scripts;
    QStringList Names;
    bool MissingHead = false; // a movement without a stored head point (stored arrows: none drawn)
};
// Stored arrows (search): an arrow through the centre and its four stored points,
// only when every point and angle text is a number (else it is left out). Stops
// at the first movement without a head point: MissingHead, default arrows then.
TArrowScripts StoredArrowScripts(const TMovementBlock &block, int planClass, const QString &lat, const QString &lng,
                                 const TMvmtSettings &settings);
// Default arrows (initialise): init(...) for every movement of the class.
TArrowScripts DefaultArrowScripts(const TMovementBlock &block, int planClass, const QString &lat, const QString &lng,
                                  const TMvmtSettings &settings, int startAngle);
// The restyling of a selected arrow and the selection.
QString SelectScript(const QString &name, int platformColor);
// Saving: every drawn arrow writes its point, then "Done".
QStringList SaveScripts(const QStringList &names);

} // namespace PhaseMvmt
