/*
 * Builds the layout that the emergency map windows share around the map frame: the search row on
 * top, a horizontal splitter with the two read-only grids stacked on the left and the map panel on
 * the right, and a status label below. A derived window supplies the page, the text table, both
 * sets of grid columns and the search length, and implements actSearchExecute, using
 * SearchAllowed, PeriodFrom and PeriodTo, RunScript, ShowCounts and ShowDbError as it runs. A 100
 * ms timer keeps the search action disabled while IsLoading is true.
 */
#include "network/EmergencyMapWindow.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/frames/ActionButton.h"
#include "core/grid/GridView.h"
#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/QuorvalBase.h"
#include "mapview/MapBridgeUnit.h"

namespace {
// A read-only grid without sorting or filtering; fit: columns fitted to the width.
TGridView *NewGrid(QWidget *parent, const QString &name, const TGridColumns &columns, bool fit)
{
    // The model is a child of the grid and is deleted with it; browse mode, no indicator and no
    // sorting leave the rows in the order loaded.
    auto *g = new TGridView(parent);
    g->setObjectName(name);
    auto *m = new TGridModel(g);
    m->SetColumns(columns, false);
    g->SetGridModel(m);
    g->SetBrowseMode(true);
    g->SetIndicatorVisible(false);
    g->SetFitColumns(fit);
    g->setSortingEnabled(false);
    g->setMinimumHeight(190); // five rows and the header
    return g;
}
} // namespace

TEmergencyMapForm::TEmergencyMapForm(QWidget *owner, const QString &pageUrl, const QString &textTable,
                                     const TGridColumns &upper, const TGridColumns &lower, int searchMaxLength)
    : TMapWindowFrame(owner, pageUrl, isCombined)
{
    QFont f = font();
    f.setFamily(QStringLiteral("맑은 고딕"));
    setFont(f);
    auto *root = qobject_cast<QBoxLayout *>(layout());
    // The map panel is taken out of the frame's layout here and put back as the right pane of the
    // splitter further down.
    root->removeWidget(pnlMapView);
    root->setContentsMargins(5, 5, 5, 5);

    actSearch = new QAction(this);
    actSearch->setObjectName(QStringLiteral("actSearch"));
    actClose = new QAction(this);
    actClose->setObjectName(QStringLiteral("actClose"));
    auto *search = new QHBoxLayout;
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblSearchValue"));
    edtSearchValue = new QLineEdit(this);
    edtSearchValue->setObjectName(QStringLiteral("edtSearchValue"));
    edtSearchValue->setFixedWidth(160);
    edtSearchValue->setMaxLength(searchMaxLength);
    // Each typed text is turned into upper case, and because setText moves the cursor to the end,
    // the position is put back; setText does not emit textEdited, so the handler does not call
    // itself again.
    connect(edtSearchValue, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = edtSearchValue->cursorPosition();
        edtSearchValue->setText(t.toUpper());
        edtSearchValue->setCursorPosition(pos);
    });
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime from = now.addDays(-7);
    // The period boxes start at now minus seven days and end at now, with the milliseconds dropped
    // from both times.
    auto seconds = [](const QTime &t) { return QTime(t.hour(), t.minute(), t.second()); };
    FPeriod = THistoryPeriodBoxes::Make(this, from.date(), seconds(from.time()), now.date(), seconds(now.time()));
    FPeriod.Give(edtFromYmd, edtFromHms, edtToYmd, edtToHms);
    search->addWidget(label);
    search->addWidget(edtSearchValue);
    search->addSpacing(12);
    FPeriod.AddTo(search);
    search->addStretch(1);
    for (auto [name, a] : {std::pair{"btnSearch", actSearch}, std::pair{"btnClose", actClose}}) {
        QPushButton *b = NewActionButton(this, name, a, true);
        b->setAutoDefault(false);
        search->addWidget(b);
    }
    root->insertLayout(0, search);

    SplitterClient = new QSplitter(Qt::Horizontal, this);
    SplitterClient->setObjectName(QStringLiteral("SplitterClient"));
    SplitterSub = new QSplitter(Qt::Vertical, SplitterClient);
    SplitterSub->setObjectName(QStringLiteral("SplitterSub"));
    gtvAppEmergency = NewGrid(this, QStringLiteral("gtvAppEmergency"), upper, false);
    gtvAppEmergencyLog = NewGrid(this, QStringLiteral("gtvAppEmergencyLog"), lower, true);
    SplitterSub->addWidget(gtvAppEmergency);
    SplitterSub->addWidget(gtvAppEmergencyLog);
    SplitterClient->addWidget(SplitterSub);
    SplitterClient->addWidget(pnlMapView);
    SplitterClient->setStretchFactor(0, 3);
    SplitterClient->setStretchFactor(1, 7);
    // The first pane widths, 360 and 840, add up to the window width of 1200 set below, and the
    // 3:7 stretch shares any later resize.
    SplitterClient->setSizes({360, 840});
    root->addWidget(SplitterClient, 1);
    // The upper grid fits its columns to the pane only while they are narrower than it.
    auto fitUpper = [this] { gtvAppEmergency->SetFitColumns(gtvAppEmergency->DeclaredWidth() < SplitterSub->width()); };
    connect(SplitterClient, &QSplitter::splitterMoved, this, fitUpper);
    // Run once now as well, since splitterMoved is emitted only when the handle moves.
    fitUpper();
    spStatus = new QLabel(this);
    spStatus->setObjectName(QStringLiteral("spStatus"));
    root->addWidget(spStatus);
    setMinimumSize(960, 600);
    resize(1200, 720);

    auto *update = new QTimer(this);
    update->setInterval(100);
    connect(update, &QTimer::timeout, this, &TEmergencyMapForm::actSearchUpdate);
    update->start();
    connect(actSearch, &QAction::triggered, this, [this] { actSearchExecute(); });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    Core()->Link(textTable, [this] { Retranslate(); });
    Core()->Lang()->Retranslate();
    actSearchUpdate();
}

void TEmergencyMapForm::Retranslate()
{
    // A title already set to anything other than empty or the object name is left as it is;
    // otherwise the Caption text fills it.
    if (windowTitle().isEmpty() || windowTitle() == objectName())
        setWindowTitle(Core()->Lang()->Text(QStringLiteral("Caption")));
    Core()->Lang()->TranslateComponents();
    gtvAppEmergency->Retranslate(Core()->Lang()->Table());
    gtvAppEmergencyLog->Retranslate(Core()->Lang()->Table());
}

void TEmergencyMapForm::actSearchUpdate()
{
    actSearch->setEnabled(!IsLoading());
}

void TEmergencyMapForm::ShowCounts()
{
    // For 3 devices and 120 positions the pane reads "3/120 " followed by the result message.
    spStatus->setText(QStringLiteral("%1/%2 %3")
                          .arg(gtvAppEmergency->GridModel()->RecordCount())
                          .arg(gtvAppEmergencyLog->GridModel()->RecordCount())
                          .arg(KIT_T(T_SearchResultMsg)));
}

bool TEmergencyMapForm::SearchAllowed()
{
    // While the page loads, false is returned before the period is checked, so the period check
    // and its message do not run then.
    if (IsLoading())
        return false;
    return FPeriod.Check(this);
}

QDateTime TEmergencyMapForm::PeriodFrom() const
{
    return QDateTime(edtFromYmd->date(), edtFromHms->time());
}

QDateTime TEmergencyMapForm::PeriodTo() const
{
    return QDateTime(edtToYmd->date(), edtToHms->time());
}

void TEmergencyMapForm::RunScript(const QString &script)
{
    // Without a page the script is dropped, not queued.
    if (Page())
        Page()->ExecuteJavaScript(script);
}

void TEmergencyMapForm::ShowDbError(const QString &error)
{
    // A message of no kind would be taken for no error, and no box shown.
    ShowDbError(QSqlError(QString(), error, QSqlError::UnknownError));
}

void TEmergencyMapForm::ShowDbError(const QSqlError &error)
{
    // The database's message in the error box of every failed read.
    if (DM)
        DM->ShowOperationError(this, error, DM->Text(QStringLiteral("IDS_5")), DM->Text(QStringLiteral("IDS_4")));
}
