#pragma once
// TLcCheckTree: the panel in which a window chooses its intersections: a tree of
// every group with its registered intersections (VST), each node with a check box
// (a group's is tri-state and carries down to its intersections), a line that
// describes the focused node, a search box with a group edit and an intersection
// edit (typing, Enter, Up/Down, pickers) and the buttons that check or uncheck all.
// The intersection control window and the report windows that choose intersections
// hold one each; the window reads the checked nodes when it runs.
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include "foundation/TypeUnit.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlDatabase;
class QSqlError;
class QTreeWidget;
class QTreeWidgetItem;

// One row of the tree's statement: a group with one of its registered intersections.
struct TCheckTreeRow
{
    int SaNo = 0;
    QString SaName;
    int LcNo = 0;
    QString LcName;
    int ImporFlag = 0;
    int LcType = 0;
};

// Groups with their intersections of INT_REGFLAG 1, ordered by group, order in the
// group and number (the same text for every database type).
QString CheckTreeSql();
// Reads the rows; false with the driver's error when the statement fails.
bool LoadCheckTreeRows(const QSqlDatabase &db, QList<TCheckTreeRow> *rows, QSqlError *error);

class TLcCheckTree : public QWidget
{
    Q_OBJECT
public:
    explicit TLcCheckTree(QWidget *parent = nullptr);

    QLabel *pnlSelNodeDesc = nullptr;
    QWidget *pnlSearchBox = nullptr;
    QLabel *lblSa = nullptr;
    QLabel *lblLc = nullptr;
    QLineEdit *edtSA = nullptr;
    QLineEdit *edtTCDV = nullptr;
    QPushButton *btnSA = nullptr;
    QPushButton *btnTCDV = nullptr;
    QTreeWidget *VST = nullptr;
    QWidget *pnlSelectBox = nullptr;
    QAction *actSelAllNode = nullptr;
    QAction *actUnselAllNode = nullptr;
    QPushButton *btnSelAllNode = nullptr;
    QPushButton *btnUnselAllNode = nullptr;

    // The control windows show the description line under the tree, not above it.
    void MoveDescriptionBelowTree();

    // The description texts: a group (one %d) and an intersection (%d group, %d
    // intersection), from the owning window's text table.
    void SetDescFormats(const QString &groupFormat, const QString &lcFormat);

    // Builds the tree from the database (hourglass, updates held). A failed statement
    // shows its error and keeps the nodes built so far.
    bool LoadTree();
    // Builds the tree from rows: a group number outside 1 to 200 or an intersection
    // number outside 1 to 1,024 is passed over; a new group node starts whenever the
    // group number changes.
    void FillTree(const QList<TCheckTreeRow> &rows);
    // A tree of groups alone (the group control window): one node per group numbered
    // 1 to 200, in the given order; the intersection edit is hidden.
    void FillGroups(const QList<QPair<int, QString>> &groups);
    // The entry selection of a window opened for an intersection (tcdvId > 0: its
    // group expanded and the intersection checked) or a group (expanded).
    void ApplyEntry(int saId, int tcdvId);

    static TNodeData NodeData(const QTreeWidgetItem *item);
    // The first node, in tree order over all levels, whose Key is `key`.
    QTreeWidgetItem *MatchNodeKey(const QString &key) const;
    // Focus, select and expand the group node; nothing when there is none.
    void FindSaId(int saNo);
    // The intersection's group node as FindSaId, then the intersection's node
    // focused and selected (not checked).
    void FindTcdvId(int lcNo);
    // Checks or unchecks a node as the operator's click does.
    void SetNodeChecked(QTreeWidgetItem *item, bool checked);
    // Every group (and so every intersection) checked or unchecked, selecting nothing.
    void CheckAllNodes(bool checked);

    // Nodes whose state is checked, groups included (a mixed group does not count).
    int CheckedCount() const;
    // Checked intersections in tree order.
    QList<int> CheckedLcIds() const;

signals:
    // A check of the operator (item) or of the select-all actions (null), after it
    // has carried to the other nodes.
    void ChecksChanged(QTreeWidgetItem *item);
    // A double click on the label of a selected intersection node.
    void LcDoubleClicked(int lcNo);
    // A double click on a selected group node.
    void SaDoubleClicked(int saNo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnItemChanged(QTreeWidgetItem *item, int column);
    void ShowDescription(QTreeWidgetItem *current);
    void btnSAClick();
    void btnTCDVClick();
    bool OnLabel(QTreeWidgetItem *item, const QPoint &pos) const;
    // Focuses and selects a node (and expands it).
    void FocusNode(QTreeWidgetItem *node, bool expand);
    // Releases the tree's updates and scrolls the focused node into view, centred.
    void CentreFocused();

    QString FGroupFormat;
    QString FLcFormat;
    bool FUpdatingChecks = false;
};
