/*
 * Lists the groups, one row per group with its member intersections. LoadGroups folds consecutive
 * joined rows of the same group into one record whose third column joins the members' texts. The
 * grid's focus signal keeps the focused row's group number in FSA_ID.
 */
#include "core/pickers/untSA_S.h"

#include <QSqlQuery>

#include "core/db/untDM.h"

TfrmSA_S::TfrmSA_S(QWidget *owner) : TfrmPickerBase(owner)
{
    resize(700, 480);
    // Without a search bar, the whole list loads on first show.
    pnlTop->setVisible(false);
    SetColumns({
        TGridColumn("SA_NO", QString::fromUtf8("번호")).Key("gtvSASA_NO.Caption").W(60),
        TGridColumn("SA_NAME", QString::fromUtf8("그룹명")).Key("gtvSASA_NAME.Caption").W(150).Left(),
        TGridColumn("INT_LC_LIST", QString::fromUtf8("소속교차로")).Key("gtvSAINT_LC_LIST.Caption").W(450).Left(),
    });
    // Column 0 holds the group number, and FSA_ID becomes 0 when no row is focused.
    connect(Grid(), &TGridView::FocusedRecordChanged, this, [this](int rec) {
        FSA_ID = rec < 0 ? 0 : Model()->Value(rec, 0).toInt();
    });
    InitLanguage();
}

QString TfrmSA_S::MemberText(const QVariant &lcNo, const QVariant &name, const QVariant &imporFlag,
                             const QString &none)
{
    // A group without member intersections comes through the LEFT JOIN with a null LC number and
    // gets the none text.
    if (lcNo.isNull())
        return none;
    // Example: LC number 12, name Main and flag 1 give 12.Main(CI).
    QString s = lcNo.toString() + QLatin1Char('.') + name.toString();
    if (!imporFlag.isNull() && imporFlag.toInt() == 1)
        s += QStringLiteral("(CI)");
    return s;
}

void TfrmSA_S::LoadGroups()
{
    Model()->BeginUpdate();
    Model()->Clear();
    if (DM) {
        QSqlQuery q(DM->ReadCon());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT T1.SA_NO, T1.SA_NAME, T2.INT_NAME, T2.INT_LCNO, T2.INT_IMPORFLAG "
            "FROM SCS_M_SAOPERATE T1 LEFT JOIN SCS_M_INTLC T2 ON T1.SA_NO = T2.INT_SANO "
            "WHERE T1.SA_NO > 0 ORDER BY T1.SA_NO, T2.INT_SAINDEX, T2.INT_LCNO"));
        if (DM->QueryOpen(q, this)) {
            const QString none = Tx(QStringLiteral("IDS_1"));
            int prev = 0;
            int rec = -1;
            QStringList members;
            do {
                const int sa = q.value(0).toInt();
                // In a do-while, continue jumps to q.next(), so such a row is skipped without
                // ending the loop.
                if (sa <= 0)
                    continue;
                // ORDER BY keeps each group's rows together. When the number changes, the previous
                // record receives its joined members and a new record starts; rows 1/A, 1/B, 2/C
                // give "A - B" for group 1 and "C" for group 2.
                if (sa != prev) {
                    if (rec >= 0)
                        Model()->SetValue(rec, 2, members.join(QStringLiteral(" - ")));
                    members.clear();
                    rec = Model()->AddLoaded({sa, q.value(1)});
                    prev = sa;
                }
                members << MemberText(q.value(3), q.value(2), q.value(4), none);
            } while (q.next());
            // The last group is completed after the loop, since no later number change triggers
            // it.
            if (rec >= 0)
                Model()->SetValue(rec, 2, members.join(QStringLiteral(" - ")));
        }
    }
    Model()->EndUpdate();
    if (Grid()->DisplayCount() > 0)
        Grid()->FocusDisplayRow(0);
    else
        FSA_ID = 0;
}

void TfrmSA_S::showEvent(QShowEvent *e)
{
    TfrmPickerBase::showEvent(e);
    // The groups load once, on the first show.
    if (!FShown) {
        FShown = true;
        LoadGroups();
        Grid()->setFocus();
    }
}
