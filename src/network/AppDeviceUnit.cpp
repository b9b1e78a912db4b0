/*
 * The form fills its grid from the device search query and saves each row through the register
 * helpers with the time of the save. Its IMEI column gets a delegate whose line edit drops any key
 * press carrying a character the IMEI filter rejects.
 */
#include "network/AppDeviceUnit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

#include "core/db/untDM.h"
#include "network/AppRegisters.h"

QWidget *TImeiEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &) const
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edtIMEI_NO"));
    e->setFrame(false);
    e->setAlignment(Qt::AlignCenter);
    // The length cap also truncates text set into the editor by other means than typing.
    e->setMaxLength(AppRegisters::ImeiMaxLength);
    return e;
}

bool TImeiEditDelegate::DropsKey(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false; // keys without a character (arrows, Home ...) are not filtered
    // One rejected code point drops the whole key press, not just that character.
    for (char32_t code : text.toUcs4())
        if (!AppRegisters::ImeiKeyAccepted(code))
            return true;
    return false;
}

bool TImeiEditDelegate::eventFilter(QObject *object, QEvent *event)
{
    // A dropped press returns true, so the editor never sees it; all other events go to the base
    // filter.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(object)
        && DropsKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

TAppDeviceForm::TAppDeviceForm(QWidget *owner) : TfrmRegisterGrid(owner, QStringLiteral("TAppDeviceForm"))
{
    setObjectName(QStringLiteral("AppDeviceForm"));
    gtvGrid = cxGrid;
    SetRegisterColumns(AppRegisters::DeviceColumns(), AppRegisters::DeviceKeys);
    // The column is found by name, so the delegate follows IMEI_NO wherever SetRegisterColumns
    // places it.
    gtvGrid->SetColumnDelegate(GridModel()->ColumnIndex(QStringLiteral("IMEI_NO")), new TImeiEditDelegate(this));
    InitLanguage();
}

void TAppDeviceForm::Load()
{
    QSqlQuery q = NewQuery();
    q.prepare(AppRegisters::DeviceSearchSql());
    // With no data module, or a query that fails to open, the grid is left as it was.
    if (DM && DM->QueryOpen(q, this))
        AppRegisters::LoadDevices(*GridModel(), q);
}

void TAppDeviceForm::SaveRow(const TGridRow &row)
{
    AppRegisters::SaveDeviceRow(Controller()->Connection(), row, QDateTime::currentDateTime());
}
