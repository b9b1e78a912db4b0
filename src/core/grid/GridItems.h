#pragma once
// The shared cell editors of the grids by name (the data module's edit
// repository: cxEditRepositorySpinItemPhase, eriSpinItemMin, value lists ...):
// what each takes and shows, without the editors themselves (core/grid/GridResources.h
// makes those). A column that names a number editor is bounded by its range
// (TGridColumn::Bounds).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// One shared cell editor.
struct TRepositoryItem
{
    enum Kind { Spin, Text, Check, Mask, Currency, Date, DateTime, ImageCombo, MvmtPicture };
    QString Name;
    Kind EditKind = Text;
    Qt::Alignment Align = Qt::AlignCenter;
    qint64 Min = 0;
    qint64 Max = 0;
    bool HideZero = false;      // format "#.": 0 shows an empty cell
    bool ReadOnly = false;
    bool ClearOnDelete = false; // the Delete key empties the cell
    QString Pattern;            // Mask: regular expression the whole text must match
    QList<QPair<QVariant, QString>> Values; // ImageCombo: value and its text
};

namespace GridResources {

const TRepositoryItem *Item(const QString &name); // nullptr for an unknown name
QStringList ItemNames();

} // namespace GridResources
