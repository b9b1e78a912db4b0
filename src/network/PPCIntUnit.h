#pragma once
// TPPCIntForm: the register of the priority intersections (SCS_M_PPCINT): the
// number the priority function knows, the intersection and the phase serving the
// priority movement, each of the last two with a picker button in its cell. The
// phase button works only while the focused row has an intersection.
#include <QStyledItemDelegate>

#include "network/MasterRegisterForm.h"

class QAction;

// A cell of digits with a picker button (the window's action) at its right.
class TPickerCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TPickerCellDelegate(QAction *button, const QString &editorName, QObject *parent);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QAction *FButton;
    QString FEditorName;
};

class TPPCIntForm : public TfrmMasterRegister
{
    Q_OBJECT
public:
    explicit TPPCIntForm(QWidget *owner = nullptr);
    QAction *actLcNo = nullptr;  // the intersection cell's picker button
    QAction *actPhase = nullptr; // the phase cell's picker button

public slots:
    // The intersection picker (signalised intersections, the cell's number preselected).
    void gtvGridINT_LCNOPropertiesButtonClick();
    // The phase picker of the focused row's intersection.
    void gtvGridPPC_PHASEPropertiesButtonClick();
    // The phase button is enabled while the focused row has an intersection number.
    void actPhaseUpdate();
};
