/*
 * The account editor over SCS_M_USER. The constructor declares the grid columns and an edit guard,
 * and the first show triggers the search action. Load turns each table row into a grid row,
 * deciphering the password with the account identifier. Validate runs CheckRows and focuses the
 * first faulty cell. SaveRow enciphers the password again and deletes, inserts or updates one row.
 * A login of grade 3 can neither edit nor save rows of grade 1, and exports leave the password
 * column out.
 */
#include "core/login/untUSER_E.h"

#include <QAction>
#include <QSqlQuery>

#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"

TfrmUSER_E::TfrmUSER_E(QWidget *owner) : TfrmBaseGrid(owner)
{
    resize(980, 520);
    pnlTop->hide(); // no number box: the window lists every account
    gtvUSER = cxGrid;
    SetGridColumns({
        TGridColumn("USER_ID", QString::fromUtf8("운영자ID")).Key("gtvUSERUSER_ID.Caption").W(100).Req(),
        TGridColumn("USER_PW", QString::fromUtf8("비밀번호")).Key("gtvUSERUSER_PW.Caption").W(140).Req().Pwd(32),
        TGridColumn("USER_NAME", QString::fromUtf8("이름")).Key("gtvUSERUSER_NAME.Caption").W(100),
        TGridColumn("USER_TEL", QString::fromUtf8("전화번호")).Key("gtvUSERUSER_TEL.Caption").W(110),
        TGridColumn("USER_DEPT", QString::fromUtf8("부서")).Key("gtvUSERUSER_DEPT.Caption").W(120),
        TGridColumn("AUT_GRADE", QString::fromUtf8("권한등급")).Key("gtvUSERAUT_GRADE.Caption").W(100).Req(),
        TGridColumn("EMERGENCY_FLAG", QString::fromUtf8("긴급차량 알림여부")).Key("gtvUSEREMERGENCY_FLAG.Caption").Hidden(),
        TGridColumn("USER_CHECK", QString::fromUtf8("비밀번호 사용기한")).Key("gtvUSERUSER_CHECK.Caption").W(110).Range(0, 99),
        TGridColumn("USER_UPDATE", QString::fromUtf8("비밀번호 갱신 일자")).Key("gtvUSERUSER_UPDATE.Caption").W(150).RO().Fmt("yyyy-MM-dd HH:mm:ss"),
        TGridColumn(TGridModel::KeyValueName).Hidden(),
        TGridColumn(TGridModel::StateName).Hidden(),
        TGridColumn("TMP_USER_PW").Hidden().RO(),
        StoredAsReadColumn(),
    }, {"USER_ID"});
    // A grade-3 login gets no editable cell in a row of grade 1; any other login, or any other
    // row, stays editable.
    GridModel()->CanEdit = [this](int rec, int) {
        return !(LoginGrade() == 3 && GridModel()->Value(rec, colAUT_GRADE).toInt() == 1);
    };
    // After a save the focus goes to the account saved last, under its new identifier.
    connect(Controller(), &TGridController::Saved, this, [this] {
        // FLastUserId is set by SaveRow for every row it handles, so the focus lands on the row
        // handled last; when no record has that key (-1), the focus stays where it was.
        if (const int rec = GridModel()->FindKeyValue(TRowKey{FLastUserId}); rec >= 0)
            gtvUSER->FocusRecord(rec);
    });
    InitLanguage();
}

int TfrmUSER_E::LoginGrade() const
{
    // A negative FLoginGrade means no grade was set on the form, so the logged-in user's role
    // applies, or 0 when there is no data module.
    if (FLoginGrade >= 0)
        return FLoginGrade;
    return DM ? DM->G_APP_USER.Role : 0;
}

void TfrmUSER_E::Retranslate()
{
    TfrmBaseGrid::Retranslate();
    TGridModel *m = GridModel();
    if (!m)
        return;
    // Grades offered: 1, 3, 2 (grade 4 is not offered here).
    m->ColumnRef(colAUT_GRADE).Items = {
        {1, Tx(QStringLiteral("IDS_Grade1"))},
        {3, Tx(QStringLiteral("IDS_Grade3"))},
        {2, Tx(QStringLiteral("IDS_Grade2"))},
    };
    m->ColumnRef(colUSER_CHECK).DisplayFormat = Tx(QStringLiteral("IDS_2"));
    gtvUSER->viewport()->update();
}

void TfrmUSER_E::showEvent(QShowEvent *e)
{
    TfrmBaseGrid::showEvent(e);
    // FShown limits the automatic search to the first show, so showing the window again keeps
    // unsaved edits in the grid.
    if (!FShown) {
        FShown = true;
        SetSearched(true);
        actSearch->trigger();
    }
}

void TfrmUSER_E::Load()
{
    if (!DM)
        return;
    QSqlQuery q(DM->ReadCon());
    q.setForwardOnly(true);
    // The CASE swaps grades 2 and 3 for sorting, so rows come out by grade 1, 3, 2, then by
    // identifier, matching the order the grade list offers.
    q.prepare(QStringLiteral(
        "SELECT USER_ID, USER_PW, USER_NAME, USER_TEL, USER_DEPT, AUT_GRADE, USER_CHECK, USER_UPDATE "
        "FROM SCS_M_USER ORDER BY CASE AUT_GRADE WHEN 2 THEN 3 WHEN 3 THEN 2 ELSE AUT_GRADE END, USER_ID"));
    // The do-while reads a row before calling next(), so a true return must leave the query on its
    // first record; false adds no rows.
    if (!OpenLoadQuery(q))
        return;
    do {
        // Password cipher: a stored text that does not decipher shows an empty
        // password; the row then needs a new one before it can be saved.
        QString pw;
        if (!q.value(1).isNull())
            TryDecrypt(q.value(0).toString(), q.value(1).toString(), &pw);
        // There are 13 slots, one per declared column. EMERGENCY_FLAG, the key and the state slots
        // are not filled here.
        QVariantList row(13);
        row[colUSER_ID] = q.value(0);
        row[colUSER_PW] = pw;
        row[colUSER_NAME] = q.value(2);
        row[colUSER_TEL] = q.value(3);
        row[colUSER_DEPT] = q.value(4);
        row[colAUT_GRADE] = q.value(5);
        row[colUSER_CHECK] = q.value(6);
        row[colUSER_UPDATE] = q.value(7);
        // TMP_USER_PW keeps the password as loaded, so SaveRow can tell whether it was changed.
        row[colTMP_USER_PW] = pw;
        // the password as stored (the grid shows it deciphered), which a save compares
        row[colStoredAsRead] = QVariantMap{{QStringLiteral("USER_PW"), q.value(1)}};
        GridModel()->AddLoaded(row, TRowKey{q.value(0)});
    } while (q.next());
}

// The first problem found wins: 1 means an empty identifier, password or grade; 2 means an
// identifier used by another record; 3 means a grade-1 row under a grade-3 login. Deleted rows
// skip only the empty-field test, so a deleted row that shares an identifier still reports 2.
TfrmUSER_E::TCheck TfrmUSER_E::CheckRows(const TGridModel &m, int loginGrade)
{
    for (int rec = 0; rec < m.RecordCount(); ++rec) {
        const TRowState st = m.RowStateOf(rec);
        if (st == TRowState::Unchanged)
            continue;
        // A row being deleted needs no values of its own.
        if (st != TRowState::Deleted) {
            for (int col : {int(colUSER_ID), int(colUSER_PW), int(colAUT_GRADE)})
                if (m.Text(rec, col).isEmpty())
                    return {1, rec, col};
        }
        const QString id = m.Text(rec, colUSER_ID);
        for (int other = 0; other < m.RecordCount(); ++other)
            if (other != rec && m.Text(other, colUSER_ID) == id)
                return {2, rec, colUSER_ID};
        if (loginGrade == 3 && m.Value(rec, colAUT_GRADE).toInt() == 1)
            return {3, rec, colAUT_GRADE};
    }
    return {};
}

TRtnBoolStr TfrmUSER_E::Validate(TGridView *TableView, bool)
{
    TRtnBoolStr r;
    if (!TableView || !TableView->GridModel())
        return r;
    // Commits an open cell editor first, so that text still being typed is checked too.
    TableView->PostEdit();
    const TCheck c = CheckRows(*TableView->GridModel(), LoginGrade());
    if (c.problem == 0)
        return r;
    r.rtn = false;
    if (c.problem == 1)
        r.msg = KIT_T(T_CheckRequiredField);
    else if (c.problem == 2)
        r.msg = Tx(QStringLiteral("IDS_1")) + KIT_T(T_DuplicateMsg);
    else
        r.msg = Tx(QStringLiteral("IDS_3"));
    TableView->FocusRecord(c.record, c.column);
    return r;
}

void TfrmUSER_E::SaveRow(const TGridRow &row)
{
    QSqlDatabase db = Controller()->Connection();
    // This is set before the delete branch, so a deleted row also becomes the focus target.
    FLastUserId = row.Text("USER_ID");
    if (row.IsDeleted()) {
        // The row is matched by its key as loaded, so the delete still works after the identifier
        // was edited.
        ExecSqlOrThrow(db, QStringLiteral(" DELETE FROM SCS_M_USER WHERE USER_ID = :KEY_VALUE "),
                       {{":KEY_VALUE", row.KeyValue.Part(0)}});
        return;
    }
    const QString pw = row.Text("USER_PW");
    // Password cipher: throws when the key is missing, which fails the whole save.
    const QString stored = Encrypt(row.Text("USER_ID"), pw);
    // An empty grade is stored as 2, and an empty validity as 1.
    const QVariant grade = row.Text("AUT_GRADE").isEmpty() ? QVariant(2) : row["AUT_GRADE"];
    const QVariant check = row.Text("USER_CHECK").isEmpty() ? QVariant(1) : row["USER_CHECK"];
    QVariantMap p{{":USER_ID", row["USER_ID"]},
                  {":USER_PW", stored},
                  {":USER_NAME", NullIfEmpty(row["USER_NAME"])},
                  {":USER_TEL", NullIfEmpty(row["USER_TEL"])},
                  {":USER_DEPT", NullIfEmpty(row["USER_DEPT"])},
                  {":AUT_GRADE", grade},
                  {":USER_CHECK", check}};
    const QDateTime now = QDateTime::currentDateTime();
    if (row.IsInserted()) {
        p.insert(":USER_UPDATE", now);
        ExecSqlOrThrow(db, QStringLiteral(
            "INSERT INTO SCS_M_USER (USER_ID, USER_PW, USER_NAME, USER_TEL, USER_DEPT, AUT_GRADE, "
            "USER_CHECK, USER_UPDATE) VALUES (:USER_ID, :USER_PW, :USER_NAME, :USER_TEL, :USER_DEPT, "
            ":AUT_GRADE, :USER_CHECK, :USER_UPDATE)"), p);
        return;
    }
    QString sql = QStringLiteral(
        "UPDATE SCS_M_USER SET USER_ID = :USER_ID, USER_PW = :USER_PW, USER_NAME = :USER_NAME, "
        "USER_TEL = :USER_TEL, USER_DEPT = :USER_DEPT, AUT_GRADE = :AUT_GRADE, USER_CHECK = :USER_CHECK");
    // The change date is refreshed only when the password text differs from the one loaded.
    // Changing only the identifier keeps the date, even though the cipher changes with the
    // identifier.
    if (pw != row.Text("TMP_USER_PW")) {
        sql += QStringLiteral(", USER_UPDATE = :USER_UPDATE");
        p.insert(":USER_UPDATE", now);
    }
    sql += QStringLiteral(" WHERE USER_ID = :KEY_VALUE");
    // The WHERE uses the loaded key, so an update can rename the identifier through the USER_ID it
    // sets.
    p.insert(":KEY_VALUE", row.KeyValue.Part(0));
    ExecSqlOrThrow(db, sql, p);
}

void TfrmUSER_E::actExportExecute()
{
    // The passwords never go into the file.
    gtvUSER->setColumnHidden(colUSER_PW, true);
    TfrmBaseGrid::actExportExecute();
    // The column is shown again after the export returns, so the password stays visible in the
    // grid afterwards.
    gtvUSER->setColumnHidden(colUSER_PW, false);
}
