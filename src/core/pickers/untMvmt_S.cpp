/*
 * Fills a fixed list of movement numbers 1 to 18, each with its picture index, and records the
 * chosen number on OK.
 */
#include "core/pickers/untMvmt_S.h"

#include <QPushButton>

#include "core/pickers/untTCDV_S_Phase.h"

TfrmMvmt_S::TfrmMvmt_S(QWidget *owner) : TfrmPickerBase(owner)
{
    resize(260, 560);
    // The fixed list needs no search bar and no export.
    pnlTop->setVisible(false);
    btnExport->setVisible(false);
    SetColumns({
        TGridColumn("MVMT_NO", QString::fromUtf8("이동류 번호")).Key("gtvMvmtMVMT_NO.Caption").W(90),
        TGridColumn("MVMT_IMG", QString::fromUtf8("이동류")).Key("gtvMvmtMVMT_IMG.Caption").W(90)
            .Ed("cxEditRepositoryImageComboBoxMvmt"),
    });
    Model()->BeginUpdate();
    for (int n = 1; n <= 18; ++n)
        Model()->AddLoaded({n, MvmtPictureIndex(n)});
    Model()->EndUpdate();
    Grid()->FocusDisplayRow(0);
    InitLanguage();
}

void TfrmMvmt_S::actSelectExecute()
{
    bool ok = false;
    const int n = Value("MVMT_NO").toInt(&ok);
    // A missing or non-positive number falls back to 1, so OK always yields a movement number from
    // 1 to 18.
    SelectedMvmtNo = ok && n > 0 ? n : 1;
    done(mrOK);
}
