#pragma once
// Cell editors of the plan editors whose rules depend on the record: a typed
// value goes through the window's rule (which refuses it with a message or
// stores it), the editor and the text a cell shows may differ per record
// (the output map turned on its side, the EMAP cell of a reservation), and a
// cell may carry a button that opens a picker (movement number, link).
#include <QStyledItemDelegate>
#include <functional>

class TGridView;

// The answer of a rule to a typed value: refused ones carry their message and
// the caption of the box that shows it; nothing is stored then.
struct TCellRuleResult
{
    bool Ok = true;
    QString Message;
    QString Caption;
};

class TRuleCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TRuleCellDelegate(QWidget *form, TGridView *view, QObject *parent = nullptr);

    // Stores a typed value (record, model column, value); refuses it with a message.
    std::function<TCellRuleResult(int rec, int col, const QVariant &value)> Apply;
    // The editor of a cell; empty or returning nullptr: a line edit with the
    // button where HasButton says so, a drop-down list of the column's items
    // (typed entries allowed when TypedList), the kit's number editor for a
    // column with a range, else a line edit.
    std::function<QWidget *(QWidget *parent, int rec, int col)> MakeEditor;
    // The text a cell shows (empty function: the value, or its item text).
    std::function<QString(int rec, int col, const QVariant &value)> Text;
    // Another delegate that handles some records (check boxes of the output map).
    std::function<QAbstractItemDelegate *(int rec, int col)> Inner;
    // A "..." button in the line edit of these cells opens a picker for the record.
    std::function<bool(int rec, int col)> HasButton;
    std::function<void(int rec, int col)> ButtonPressed;
    bool TypedList = false;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The value an editor holds (combo: the item's value, or the typed text).
    static QVariant EditorValue(QWidget *editor);
    // The text a cell shows (Text, or the value's own).
    QString CellText(const QModelIndex &index) const;
    // Runs the rule on a value as the editor would, the refusal box included.
    bool Commit(int rec, int col, const QVariant &value) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QAbstractItemDelegate *InnerOf(const QModelIndex &index) const;
    QWidget *FForm;
    TGridView *FView;
    QStyledItemDelegate *FSpin;   // editor of number columns
};

// The movement picture column: the picture of the movement (core's phase
// picture list), no text.
class TMvmtPictureDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The picture of a cell value (GetMvmtImageIndex: 1..8, 17, 18); null for none.
    static QPixmap Picture(const QVariant &value);
};

// The item label of an output-map lamp pair (rows 4 and 5, ... 14 and 15): one
// cell over both rows, drawn in three framed parts: the lamp name in the left half,
// "LSU번호" above "종류" in the right half. Other rows are drawn as they stand.
class TLampPairLabelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The three texts of the pair's cell that starts at `index`, left half first;
    // empty for a cell that is no pair's.
    static QStringList Parts(const QModelIndex &index);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

