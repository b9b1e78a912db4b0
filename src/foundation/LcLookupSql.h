#pragma once
// Look-ups of an intersection's name, controller type and group in SCS_M_INTLC, on a
// connection the caller chooses: the data module's and the simulated centre
// server's readers run the same statements.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "foundation/TypeUnit.h"

// The outcome of a one-row look-up. "No row" and "no answer" are different results:
// NoRow carries the look-up's documented default, which the caller may act on;
// Failed carries the error and a value that must never be acted on.
enum class TLookupOutcome { Answer, NoRow, Failed };

template <typename T>
struct TLookup
{
    TLookupOutcome Outcome = TLookupOutcome::Failed;
    T Value{};       // the answer, or the default of "no row"
    QSqlError Error; // why it failed (invalid otherwise)

    static TLookup Answered(T value) { return {TLookupOutcome::Answer, std::move(value), QSqlError()}; }
    static TLookup NoRow(T fallback) { return {TLookupOutcome::NoRow, std::move(fallback), QSqlError()}; }
    static TLookup Failure(const QSqlError &error, T unused = T{})
    {
        return {TLookupOutcome::Failed, std::move(unused), error};
    }
    bool Failed() const { return Outcome == TLookupOutcome::Failed; }
    bool Found() const { return Outcome == TLookupOutcome::Answer; }
};

// INT_LCTYPE 2 is the 2010 type: three-lamp when the lamp type (of the main
// intersection when MAIN_LCNO is above 0) is 0, else four-lamp; any other type,
// a missing row (or main intersection), a number below 1 or a failed statement give lct2004. *error
// (when given) holds the failure of the statement, invalid otherwise.
TLcTypeEx SelectLcTypeEx(const QSqlDatabase &db, int lcNo, QSqlError *error = nullptr);
// The same as three outcomes: no row (or a number below 1) gives lct2004.
TLookup<TLcTypeEx> LookUpLcTypeEx(const QSqlDatabase &db, int lcNo);
// INT_LCTYPE of an intersection (0 when NULL); no row (or a number below 1) gives 1.
TLookup<int> LookUpLcType(const QSqlDatabase &db, int lcNo);

// The group of an intersection: 0 when the intersection, or its group's row in
// SCS_M_SAOPERATE, does not exist (or the statement failed).
int SelectLcSaNo(const QSqlDatabase &db, int lcNo, QSqlError *error = nullptr);
// The same as three outcomes: no row (or a number below 1) gives 0.
TLookup<int> LookUpLcSaNo(const QSqlDatabase &db, int lcNo);

// The stored name of an intersection (its number as text when the name is NULL):
// the statement, with :INT_LCNO, that every reader of the name runs.
QString LcNameStatement();
// The name on the caller's connection; *found false (and "") when the intersection
// does not exist, the number is below 1 or the statement failed (*error holds it).
QString SelectLcName(const QSqlDatabase &db, int lcNo, bool *found, QSqlError *error = nullptr);
// The same as three outcomes: no row (or a number below 1) gives an empty name.
TLookup<QString> LookUpLcName(const QSqlDatabase &db, int lcNo);
// The stored name of a group (its number as text when the name is NULL) as three
// outcomes: no row (or a number below 1) gives an empty name.
TLookup<QString> LookUpSaName(const QSqlDatabase &db, int saNo);
