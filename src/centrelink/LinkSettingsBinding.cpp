#include "centrelink/LinkSettingsBinding.h"

#include "centrelink/ExchangeLogUnit.h"
#include "core/db/LookupAside.h"
#include "core/db/LookupUnit.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/DbConnection.h"


namespace {

// A look-up of an intersection (a function of the connection) run off the window's
// thread (ReadAside); a failure carries `fallback`, never acted on.
template <typename T>
TLookup<T> Aside(int lcNo, const T &fallback, TLookup<T> (*lookUp)(const QSqlDatabase &, int))
{
    TLookup<T> r = TLookup<T>::Failure(NotOpenError(), fallback);
    QSqlError error;
    if (ReadAside(
            [&](QSqlDatabase db, QSqlError *e) {
                r = lookUp(db, lcNo);
                *e = r.Error;
                return !r.Failed();
            },
            &error))
        return r;
    return TLookup<T>::Failure(error.isValid() ? error : NotOpenError(), fallback);
}

} // namespace

TUpDnTexts UpDnTextsOf(const TDM *dm)
{
    TUpDnTexts texts;
    if (dm) {
        const QString *fields[25] = {nullptr,        &dm->T_UpDn1,  &dm->T_UpDn2,  &dm->T_UpDn3,
                                     &dm->T_UpDn4,  &dm->T_UpDn5,  &dm->T_UpDn6,  &dm->T_UpDn7,
                                     &dm->T_UpDn8,  &dm->T_UpDn9,  &dm->T_UpDn10, &dm->T_UpDn11,
                                     &dm->T_UpDn12, &dm->T_UpDn13, &dm->T_UpDn14, &dm->T_UpDn15,
                                     &dm->T_UpDn16, &dm->T_UpDn17, &dm->T_UpDn18, &dm->T_UpDn19,
                                     &dm->T_UpDn20, &dm->T_UpDn21, &dm->T_UpDn22, &dm->T_UpDn23,
                                     &dm->T_UpDn24};
        for (int i = 1; i <= 24; ++i)
            texts.t[i] = *fields[i];
    }
    for (int i = 1; i <= 24; ++i) {
        if (texts.t[i].isEmpty())
            texts.t[i] = siText(QStringLiteral("TDM"), QStringLiteral("strUpDn%1").arg(i));
    }
    return texts;
}

TLinkSettings LinkSettingsOf(const TDM *dm)
{
    TLinkSettings s;
    if (dm) {
        s.ServerBigEndian = dm->G_SERVER_BIGENDIAN;
        s.Host = dm->G_HOST;
        s.CtrlPort = dm->G_RC_CTRL_PORT;
        s.MntrPort = dm->G_RC_MNTR_PORT;
        s.ConnectTimeout = dm->G_CONNECTION_TIMEOUT;
        s.ReadTimeout = dm->G_READ_TIMEOUT;
    }
    s.Texts = UpDnTextsOf(dm);
    return s;
}

void FollowDataModule(TDM *dm)
{
    SetLinkSettings(LinkSettingsOf(dm));
    if (!dm)
        return;
    // One data module followed at a time.
    static QMetaObject::Connection followed;
    QObject::disconnect(followed);
    followed = QObject::connect(dm, &TDM::stringsUpdated, dm,
                                [dm] { SetLinkSettings(LinkSettingsOf(dm)); });
    // Read off the window's thread: a database that does not answer holds the
    // command, not the window that sends it.
    SetLcLookups([](int lcNo) { return DM ? Aside<int>(lcNo, 1, LookUpLcType) : TLookup<int>::NoRow(1); },
                 // A name for the log's lines only: a database that does not answer
                 // gives the number, and no box of its own beside the run's.
                 [](int lcNo) {
                     return DM ? LcNameShown(lcNo, Aside<QString>(lcNo, QString(), LookUpLcName))
                               : QString::number(lcNo);
                 });
}
