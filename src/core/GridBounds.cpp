#include "core/GridBounds.h"

#include "core/KitTexts.h"
#include "core/Quorval.h"
#include "core/siLang.h"

QString BoundText(const QString &caption, int min, int max)
{
    return siText(QStringLiteral("TDM"), QStringLiteral("strOutOfRange")).arg(caption).arg(min).arg(max);
}

QString BoundText(const TGridColumn &column)
{
    const QString caption = column.Caption.isEmpty() ? column.Name : column.Caption;
    return BoundText(caption, int(column.SpinMin), int(column.SpinMax));
}

void ShowBoundRefusal(QWidget *owner, const TGridColumn &column)
{
    ShowMsgDlg(owner, KitAppTitle(), BoundText(column), QString(), QString(), mkError);
}
