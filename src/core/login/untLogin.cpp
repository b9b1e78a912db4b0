/*
 * Shows the frameless login dialog and checks the typed identifier and password against the user
 * table. On a match it stores the account as the application's user. Enter and clicks on the image
 * labels are routed through an event filter to the login and cancel actions. A successful login
 * warns when the password has aged past the account's check interval, logs an event and accepts.
 * Each failure counts up, and the dialog is rejected once the count passes 2.
 */
#include "core/login/untLogin.h"
#include "core/frames/WindowCore.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"

int NormalizeGrade(int grade)
{
    // A grade outside 1 to 4, including 0 or a missing value, falls back to 2.
    return grade >= 1 && grade <= 4 ? grade : 2;
}

QString GradeNameKey(int grade)
{
    switch (NormalizeGrade(grade)) {
    case 1: return QStringLiteral("IDS_9");
    case 3: return QStringLiteral("IDS_7");
    case 4: return QStringLiteral("IDS_12");
    // Grade 2 and every grade normalised to it use IDS_8.
    default: return QStringLiteral("IDS_8");
    }
}

qint64 PasswordAgeMonths(const QDateTime &userUpdate, const QDateTime &now)
{
    // With no update time, a fixed early date is used, so the age comes out very large.
    const QDateTime from = userUpdate.isValid() ? userUpdate
                                                : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The absolute difference means an update time later than now also counts by its distance.
    const qint64 ms = qAbs(now.toMSecsSinceEpoch() - from.toMSecsSinceEpoch());
    const double monthMs = 30.4375 * 24.0 * 3600.0 * 1000.0;
    // A month averages 30.4375 days, and the result truncates: 61 days gives 61 / 30.4375 ≈ 2.004,
    // so 2 months.
    return qint64(double(ms) / monthMs);
}

bool PasswordExpired(const QDateTime &userUpdate, int userCheck, const QDateTime &now)
{
    // A check interval of 0 makes every password expired, because the age is never below 0.
    return PasswordAgeMonths(userUpdate, now) >= userCheck;
}

// ---------------------------------------------------------------------------

TfrmLogin::TfrmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setFixedSize(477, 460);
    // A translucent background together with no frame lets the rounded panel drawn in paintEvent
    // show its corners.
    setAttribute(Qt::WA_TranslucentBackground);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setGeometry(40, 70, 397, 60);
    lblTitle->setWordWrap(true);
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));

    auto mkLabel = [this](const char *name, int y) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(80, y, 90, 30);
        l->setStyleSheet(QStringLiteral("color: #dfe8f5;"));
        return l;
    };
    lblUserID = mkLabel("lblUserID", 190);
    lblPassword = mkLabel("lblPassword", 240);

    auto mkEdit = [this](const char *name, int y) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setFrame(false);
        e->setGeometry(175, y, 220, 30);
        e->setStyleSheet(QStringLiteral("background: white; color: black; padding-left: 4px;"));
        // The dialog filters the edits' key presses, so Enter is handled in ReturnKeyPress.
        e->installEventFilter(this);
        return e;
    };
    edtUserID = mkEdit("edtUserID", 190);
    edtPassword = mkEdit("edtPassword", 240);
    edtPassword->setEchoMode(QLineEdit::Password);
    setTabOrder(edtUserID, edtPassword);

    auto mkImage = [this](const char *name, int x) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(x, 320, 130, 40);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("color: white; border: 1px solid #9fb6d6; border-radius: 6px;"
                                        " background: #2f5d94; font-weight: bold;"));
        // The image labels act as buttons through the dialog's filter, which catches their
        // left-button release.
        l->installEventFilter(this);
        return l;
    };
    imgLogin = mkImage("imgLogin", 95);
    imgCancel = mkImage("imgCancel", 252);

    FCore = new TWindowCore(this, QStringLiteral("TfrmLogin"), [this]() {
        // The title comes from the data module when it exists, and otherwise from the language
        // texts.
        lblTitle->setText(DM ? DM->G_APP_TITLE : siText(QStringLiteral("TDM"), QStringLiteral("strAPP_TITLE")));
    });
    // The texts are filled once right away, rather than waiting for a language change.
    FCore->Lang()->Retranslate();
    edtUserID->setFocus();
}

QString TfrmLogin::Text(const QString &key) const
{
    return FCore->Lang()->Text(key);
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    activateWindow();
    raise();
    edtUserID->setFocus();
}

void TfrmLogin::paintEvent(QPaintEvent *)
{
    // The dialog's face: a rounded panel with a gradient.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0.0, QColor(22, 52, 96));
    g.setColorAt(1.0, QColor(52, 98, 150));
    p.setBrush(g);
    p.setPen(QPen(QColor(140, 170, 210), 2));
    // Drawing the outline 2 pixels in from each edge keeps its 2-pixel pen inside the widget.
    p.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 18, 18);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(40, 160, width() - 40, 160);
    // three lamps of a signal head above the title
    const QColor lamps[3] = {QColor(220, 60, 50), QColor(240, 190, 40), QColor(60, 190, 90)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lamps[i]);
        p.setPen(Qt::NoPen);
        // The lamps sit 30 pixels apart around the centre: at a width of 477 they fall at x = 208,
        // 238 and 268.
        p.drawEllipse(QPoint(width() / 2 - 30 + i * 30, 45), 10, 10);
    }
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtUserID || watched == edtPassword))
        return ReturnKeyPress(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            if (watched == imgLogin) { btnLoginClick(); return true; }
            if (watched == imgCancel) { imgCancelClick(); return true; }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmLogin::ReturnKeyPress(QObject *sender, QEvent *event)
{
    auto *ke = static_cast<QKeyEvent *>(event);
    // Return and the keypad's Enter both count.
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return false;
    // Enter is swallowed: in the identifier it moves on, in the password it logs in.
    if (sender == edtUserID)
        edtPassword->setFocus();
    else
        btnLoginClick();
    return true;
}

void TfrmLogin::imgCancelClick()
{
    reject();
}

void TfrmLogin::CheckUser(TRtnBoolStr &result)
{
    result.rtn = false;
    result.msg.clear();
    if (!DM) {
        result.msg = Text(QStringLiteral("IDS_10"));
        return;
    }
    QSqlQuery q = DM->NewQuery();
    q.prepare(QStringLiteral("SELECT USER_ID, USER_NAME, USER_PW, AUT_GRADE, USER_DEPT, USER_UPDATE,"
                             " USER_CHECK, BOOKMARKS FROM SCS_M_USER WHERE USER_ID = :USER_ID"));
    // The identifier is bound untrimmed, so blanks typed around it become part of the lookup.
    q.bindValue(QStringLiteral(":USER_ID"), edtUserID->text()); // exactly as typed
    if (!DM->QueryOpen(q, this)) {
        result.msg = Text(QStringLiteral("IDS_10"));
        return;
    }
    // The password counts exactly as typed: blanks around it are part of it, as the
    // account editor stores it.
    const QString typed = edtPassword->text();
    const QString stored = q.value(QStringLiteral("USER_PW")).toString();
    // The stored text is bound to the operator of its row: a text copied from
    // another operator's row does not open.
    const QString rowId = q.value(QStringLiteral("USER_ID")).toString();
    QString plain1, plain2;
    // If Decrypt throws, DecryptByLockBox is skipped and its result stays empty; if only the
    // second throws, the first result still counts.
    try {
        plain1 = Decrypt(rowId, stored);
        plain2 = DecryptByLockBox(rowId, stored);
    } catch (const EPasswordCipherError &e) {
        // A stored text the cipher refuses does not match; why (no key file, another
        // key, an altered text) goes to the log for the administrator.
        qWarning().noquote() << "login: the stored password of" << rowId
                             << "cannot be read:" << e.Message();
    }
    // The password opens when either decryption is non-empty and equal to the typed text. An empty
    // result never matches, even against an empty password.
    if ((plain1.isEmpty() || plain1 != typed) && (plain2.isEmpty() || plain2 != typed)) {
        result.msg = Text(QStringLiteral("IDS_11"));
        return;
    }
    ST_USER u;
    u.ID = q.value(QStringLiteral("USER_ID")).toString();
    u.Pass = typed;
    u.Name = q.value(QStringLiteral("USER_NAME")).toString();
    u.Role = NormalizeGrade(q.value(QStringLiteral("AUT_GRADE")).toInt());
    u.RoleName = Text(GradeNameKey(u.Role));
    u.Division = q.value(QStringLiteral("USER_DEPT")).toString();
    const QVariant upd = q.value(QStringLiteral("USER_UPDATE"));
    u.UserUpdate = upd.isNull() ? QDateTime() : upd.toDateTime();
    // The check interval is cut to 8 bits when stored.
    u.UserCheck = quint8(q.value(QStringLiteral("USER_CHECK")).toInt());
    u.Bookmarks = q.value(QStringLiteral("BOOKMARKS")).toString();
    q.finish();
    // The account is kept only after the password matches, so a failed attempt leaves the previous
    // user in place.
    DM->G_APP_USER = u;
    result.rtn = true;
}

void TfrmLogin::btnLoginClick()
{
    const QString title = DM ? DM->G_APP_TITLE : QString();
    // The blank checks trim, but CheckUser compares the password untrimmed, so a password made
    // only of spaces is stopped here.
    if (edtUserID->text().trimmed().isEmpty()) {
        ShowMsgDlg(this, title, Text(QStringLiteral("IDS_1")), Text(QStringLiteral("IDS_2")), QString(),
                   mkInformation);
        edtUserID->setFocus();
        return;
    }
    if (edtPassword->text().trimmed().isEmpty()) {
        ShowMsgDlg(this, title, Text(QStringLiteral("IDS_3")), Text(QStringLiteral("IDS_2")), QString(),
                   mkInformation);
        edtPassword->setFocus();
        return;
    }
    TRtnBoolStr r;
    CheckUser(r);
    if (r.rtn) {
        const ST_USER &u = DM->G_APP_USER;
        // A valid FNow is used in place of the current time for the expiry check.
        const QDateTime now = FNow.isValid() ? FNow : QDateTime::currentDateTime();
        // An expired password only warns; the login still goes through.
        if (PasswordExpired(u.UserUpdate, u.UserCheck, now))
            ShowMsgDlg(this, title, Text(QStringLiteral("IDS_13")), Text(QStringLiteral("IDS_14")),
                       QString(), mkWarning);
        DM->WriteEventControl(u.ID, 160, 0, 3, false, 0, Text(QStringLiteral("IDS_4")));
        accept();
        return;
    }
    ++FLoginTryCount;
    // The box says only that the login failed: whether the account exists is not told
    // to whoever types at the console (the reason goes to the log).
    qInfo().noquote() << "login failed:" << r.msg;
    // The message puts the failure count between two texts.
    ShowMsgDlg(this, title,
               Text(QStringLiteral("IDS_5")) + QString::number(FLoginTryCount) + Text(QStringLiteral("IDS_6")),
               Text(QStringLiteral("IDS_2")), QString(), mkInformation);
    // The dialog is rejected once the failure count passes 2.
    if (FLoginTryCount > 2)
        reject();
}
