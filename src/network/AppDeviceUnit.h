#pragma once
// TAppDeviceForm: the register of the phones that may use the emergency-vehicle
// application (SCS_M_APP_DEVICE): IMEI, name, registration time (written at the
// save that adds the phone) and latest authentication (written by the
// application's side), both read-only. Typed characters of the IMEI cell pass
// the IMEI key filter.
#include <QStyledItemDelegate>

#include "network/RegisterGridForm.h"

// The IMEI cell's editor: at most 15 characters, centred, typed characters
// other than the IMEI key filter's dropped.
class TImeiEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // The key filter of a key event: true when the event is dropped.
    static bool DropsKey(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

class TAppDeviceForm : public TfrmRegisterGrid
{
    Q_OBJECT
public:
    explicit TAppDeviceForm(QWidget *owner = nullptr);
    TGridView *gtvGrid = nullptr;

protected:
    void Load() override;
    void SaveRow(const TGridRow &row) override;
};
