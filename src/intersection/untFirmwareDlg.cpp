/*
 * Lists the firmware images of one type in a picker dialog and hands back the chosen FW_ID. Pick
 * sets FFWType before the dialog is shown. The first showEvent then calls LoadList, which runs the
 * query from Firmware::ListSql. The vendor code and module number shown in each row are computed
 * from FW_ID in C++, not read from the database.
 */
#include "intersection/untFirmwareDlg.h"

#include <QSqlQuery>

#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"

namespace Firmware {

// The SQL text differs by database type only in how the vendor code is cut out of FW_ID for the
// join. Example: 12305 % 10000 = 2305, and 2305 / 100 floors to 23.
QString ListSql(TDBType type)
{
    QString sql = QStringLiteral("SELECT F.FW_ID, F.FW_CREDATE, F.FW_VER_MAJOR, F.FW_VER_MINOR, F.FW_VER_MODULE, "
                                 "F.FW_VER_REV, M.MANUFACTURE_NAME FROM SCS_M_FIRMWARE F");
    // In the non-MariaDB branch the vendor code is cast to an integer, computed with MOD, and
    // compared as text through TO_CHAR.
    if (type == dtMariaDB)
        sql += QStringLiteral(" LEFT JOIN SCS_M_MANUFACTURE M ON M.MANUFACTURE_ID = FLOOR((F.FW_ID % 10000) / 100) ");
    else
        sql += QStringLiteral(" LEFT JOIN SCS_M_MANUFACTURE M ON M.MANUFACTURE_ID = "
                              "TO_CHAR(FLOOR(MOD(CAST(F.FW_ID AS INTEGER), 10000) / 100)) ");
    // The parameter selects by the leading digit of FW_ID. For type 1 it is bound to "1%".
    return sql + QStringLiteral(" WHERE FW_ID LIKE :FW_ID ORDER BY FW_ID");
}

} // namespace Firmware

TfrmFirmwareDlg::TfrmFirmwareDlg(QWidget *owner) : TfrmPickerBase(owner, QStringLiteral("TfrmFirmwareDlg"))
{
    resize(640, 400);
    pnlTop->setVisible(false);
    SetColumns({
        TGridColumn("FW_ID").Hidden(),
        TGridColumn("VendorCD").Key("gtvGridVendorCD.Caption").W(80),
        TGridColumn("VendorNM").Key("gtvGridVendorNM.Caption").W(140).Left(),
        TGridColumn("ModuleNo").Key("gtvGridModuleNo.Caption").W(70),
        TGridColumn("FW_CREDATE").Key("gtvGridFW_CREDATE.Caption").W(140).Fmt("yyyy-MM-dd HH:mm:ss"),
        TGridColumn("FW_VER_MAJOR").Key("gtvGridFW_VER_MAJOR.Caption").W(80),
        TGridColumn("FW_VER_MINOR").Key("gtvGridFW_VER_MINOR.Caption").W(80),
        TGridColumn("FW_VER_MODULE").Key("gtvGridFW_VER_MODULE.Caption").W(80),
        TGridColumn("FW_VER_REV").Key("gtvGridFW_VER_REV.Caption").W(80),
    });
    Grid()->SetFitColumns(true);
    InitLanguage();
}

void TfrmFirmwareDlg::Retranslate()
{
    TfrmPickerBase::Retranslate();
    setWindowTitle(Tx(QStringLiteral("Caption")));
}

void TfrmFirmwareDlg::LoadList()
{
    Model()->BeginUpdate();
    Model()->Clear();
    if (DM) {
        QSqlQuery q(DM->ReadCon());
        q.setForwardOnly(true);
        q.prepare(Firmware::ListSql(DM->DBInfo().DBType));
        // The pattern is the type number followed by "%". Type 0, the field's default, gives "0%".
        q.bindValue(QStringLiteral(":FW_ID"), QString::number(FFWType) + QLatin1Char('%'));
        if (DM->QueryOpen(q, this)) {
            // The do/while reads the row the query stands on before it calls next().
            do {
                const int id = q.value(0).toInt();
                // A NULL maker name becomes an empty string. The values follow the order of the
                // columns passed to SetColumns.
                Model()->AddLoaded({id, Firmware::VendorOf(id), q.value(6).isNull() ? QString() : q.value(6).toString(),
                                    Firmware::ModuleOf(id), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
            } while (q.next());
        }
    }
    Model()->EndUpdate();
    if (Grid()->DisplayCount() > 0)
        Grid()->FocusDisplayRow(0);
}

int TfrmFirmwareDlg::SelectedFwId() const
{
    // With no selected record this returns 0, and Pick treats 0 as nothing chosen.
    return SelectedRecord() < 0 ? 0 : Value(QStringLiteral("FW_ID")).toInt();
}

void TfrmFirmwareDlg::actSelectExecute()
{
    // With no row selected, an information box is shown and the dialog stays open instead of
    // accepting.
    if (SelectedRecord() < 0) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_1")), KIT_T(T_DialogCaption), QString(),
                   mkInformation);
        return;
    }
    TfrmPickerBase::actSelectExecute();
}

void TfrmFirmwareDlg::showEvent(QShowEvent *e)
{
    TfrmPickerBase::showEvent(e);
    // FShown limits loading to the first show, which comes after Pick has set FFWType.
    if (!FShown) {
        FShown = true;
        LoadList();
        Grid()->setFocus();
    }
}

// Returns false when the dialog is cancelled or no row gives an FW_ID. *fwId is written only when
// the result is true.
bool TfrmFirmwareDlg::Pick(QWidget *owner, int fwType, int *fwId)
{
    TfrmFirmwareDlg dlg(owner);
    dlg.FFWType = fwType;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const int id = dlg.SelectedFwId();
    if (id == 0)
        return false;
    *fwId = id;
    return true;
}
