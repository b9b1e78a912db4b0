/*
 * Keeps the current-events window: three event grids for intersections, groups and selected
 * intersections, plus a settings tab. UpdateEvnts takes each monitor image and refreshes the map
 * lists, unless a test context was set. It then asks FTracker for new rows under the current
 * Settings(). Each row is inserted at the top of its grid and into the matching FLists entry,
 * after which its effect (show, switch tab, sound) is applied and the focus moved. Settings are
 * read from the ini file at construction and written back on destruction.
 */
#include "control/untCURR_EV.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSoundEffect>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "control/LiveViewUnit.h"
#include "core/frames/WindowCore.h"
#include "core/grid/GridRows.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "foundation/IniFile.h"

using namespace CurrentEvents;

namespace {
// Language table used by FCore for all captions.
const QString kTable = QStringLiteral("TfrmCURR_EV");

// Six read-only columns (time, number, name, event, current, previous, as Retranslate labels
// them), with whole rows selected one at a time.
QTableWidget *eventGrid(QWidget *parent, const QString &name)
{
    auto *g = new QTableWidget(0, 6, parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(2, 160);
    g->setColumnWidth(3, 140);
    return g;
}
} // namespace

TfrmCURR_EV::TfrmCURR_EV(QWidget *owner, IMainWindow *main, const QString &iniFile)
    : QWidget(owner), FMain(main), FIniFile(iniFile)
{
    setObjectName(QStringLiteral("frmCURR_EV"));
    // A tool window that stays on top by default, matching the initial tick of chxAlwayOnTop.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(760, 420);
    // The sound path is fixed beside the executable. PlayEventSound checks that the file exists
    // before each play.
    FSoundFile = QCoreApplication::applicationDirPath() + QStringLiteral("/res/notify.wav");

    pctrlEvnt = new QTabWidget(this);
    pctrlEvnt->setObjectName(QStringLiteral("pctrlEvnt"));
    gtvTCDV = eventGrid(this, QStringLiteral("gtvTCDV"));
    gtvSA = eventGrid(this, QStringLiteral("gtvSA"));
    // The order in which tabs are added gives the page index. btnClearClick and UpdateClearButton
    // pass that index straight to Grid and FLists, so the pg constants have to follow this order.
    pctrlEvnt->addTab(gtvTCDV, QString());
    pctrlEvnt->addTab(gtvSA, QString());

    // Display settings.
    auto *setting = new QWidget(this);
    auto *sl = new QVBoxLayout(setting);
    // Each group gets three buttons with ids 0 to 2, and these ids are the option values Settings
    // stores. The buttons are also kept in FOptionButtons so that Retranslate can caption them by
    // object name.
    auto radioGroup = [&](const QString &name, QButtonGroup *&group) {
        auto *box = new QGroupBox(setting);
        box->setObjectName(name);
        auto *bl = new QVBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < 3; ++i) {
            auto *b = new QRadioButton(box);
            b->setObjectName(name + QStringLiteral("Item%1").arg(i));
            group->addButton(b, i);
            bl->addWidget(b);
            FOptionButtons << b;
        }
        sl->addWidget(box);
    };
    radioGroup(QStringLiteral("rgbtnPopupWin"), rgbtnPopupWin);
    radioGroup(QStringLiteral("rgbtnPlaySnd"), rgbtnPlaySnd);
    auto check = [](QWidget *parent, const QString &name) {
        auto *c = new QCheckBox(parent);
        c->setObjectName(name);
        return c;
    };
    chxSAPopupWin = check(setting, QStringLiteral("chxSAPopupWin"));
    chxSAPlaySnd = check(setting, QStringLiteral("chxSAPlaySnd"));
    chxGoLastRow = check(setting, QStringLiteral("chxGoLastRow"));
    sl->addWidget(chxSAPopupWin);
    sl->addWidget(chxSAPlaySnd);
    sl->addWidget(chxGoLastRow);
    sl->addStretch();
    pctrlEvnt->addTab(setting, QString());

    // Selected events.
    auto *selected = new QWidget(this);
    auto *sel = new QVBoxLayout(selected);
    auto *boxes = new QHBoxLayout;
    chxFowerFail = check(selected, QStringLiteral("chxFowerFail"));
    chxConnectionFail = check(selected, QStringLiteral("chxConnectionFail"));
    chxFlashReasion4 = check(selected, QStringLiteral("chxFlashReasion4"));
    chxFlashReasion5 = check(selected, QStringLiteral("chxFlashReasion5"));
    for (QCheckBox *c : {chxFowerFail, chxConnectionFail, chxFlashReasion4, chxFlashReasion5})
        boxes->addWidget(c);
    boxes->addStretch();
    gtvTCDV2 = eventGrid(selected, QStringLiteral("gtvTCDV2"));
    sel->addLayout(boxes);
    sel->addWidget(gtvTCDV2, 1);
    pctrlEvnt->addTab(selected, QString());

    // The box is ticked before its signal is connected, so the toggled lambda does not run at
    // construction.
    chxAlwayOnTop = check(this, QStringLiteral("chxAlwayOnTop"));
    chxAlwayOnTop->setChecked(true);
    btnClear = new QPushButton(this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chxAlwayOnTop);
    bottom->addStretch();
    bottom->addWidget(btnClear);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pctrlEvnt, 1);
    lay->addLayout(bottom);

    // Changing a window flag in Qt hides a visible window. It is shown again only if it was
    // visible before.
    connect(chxAlwayOnTop, &QCheckBox::toggled, this, [this](bool on) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown)
            show();
    });
    connect(btnClear, &QPushButton::clicked, this, &TfrmCURR_EV::btnClearClick);
    connect(pctrlEvnt, &QTabWidget::currentChanged, this, [this] { UpdateClearButton(); });
    // A row past the list or a group number of 0 does nothing. Otherwise the request is both
    // signalled and sent to the main window.
    connect(gtvSA, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const int n = row < FLists[pgSA].Count() ? FLists[pgSA].At(row).Number : 0;
        if (n == 0)
            return;
        emit RequestSelectSA(n);
        if (FMain)
            FMain->LocateSA(n);
    });
    for (int page : {int(pgTCDV), int(pgSelected)}) {
        // A row past the list passes number 0 to PanToLc.
        connect(Grid(page), &QTableWidget::cellDoubleClicked, this, [this, page](int row, int) {
            const int n = row < FLists[page].Count() ? FLists[page].At(row).Number : 0;
            LiveView::PanToLc(n, [this](int lc) { emit RequestPanToTCDV(lc); }, FMain);
        });
    }

    // FCore is created after every widget exists, so Retranslate can reach them all. Settings are
    // applied before the clear button's state is first worked out.
    FCore = new TWindowCore(this, kTable, [this] { Retranslate(); });
    FCore->Lang()->Retranslate();
    pctrlEvnt->setCurrentIndex(0);
    ReadSettings();
    UpdateClearButton();
}

// The settings the operator left are saved when the window is destroyed.
TfrmCURR_EV::~TfrmCURR_EV() { WriteSettings(); }

// Tab captions use the keys pctrlEvntPage0 to pctrlEvntPage3. The group grid reuses the
// intersection headings and replaces only the number and name columns.
void TfrmCURR_EV::Retranslate()
{
    for (int i = 0; i < 4; ++i)
        pctrlEvnt->setTabText(i, FCore->Lang()->Text(QStringLiteral("pctrlEvntPage%1.Caption").arg(i)));
    const QStringList lc = {FCore->Lang()->Text(QStringLiteral("colTime")), FCore->Lang()->Text(QStringLiteral("colLC")),
                            FCore->Lang()->Text(QStringLiteral("colLcName")), FCore->Lang()->Text(QStringLiteral("colEvent")),
                            FCore->Lang()->Text(QStringLiteral("colCurrent")), FCore->Lang()->Text(QStringLiteral("colPrevious"))};
    QStringList sa = lc;
    sa[1] = FCore->Lang()->Text(QStringLiteral("colSA"));
    sa[2] = FCore->Lang()->Text(QStringLiteral("colSaName"));
    gtvTCDV->setHorizontalHeaderLabels(lc);
    gtvTCDV2->setHorizontalHeaderLabels(lc);
    gtvSA->setHorizontalHeaderLabels(sa);
    for (QWidget *w : FOptionButtons)
        static_cast<QRadioButton *>(w)->setText(FCore->Lang()->Text(w->objectName() + QStringLiteral(".Caption")));
    FCore->Lang()->TranslateComponents();
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

TEventSettings TfrmCURR_EV::Settings() const
{
    // The controls are read live on every call, so each update and effect follows what is ticked
    // at that moment. A radio group with nothing checked gives -1.
    TEventSettings s;
    s.PowerFail = chxFowerFail->isChecked();
    s.ConnectionFail = chxConnectionFail->isChecked();
    s.Conflict = chxFlashReasion4->isChecked();
    s.DbError = chxFlashReasion5->isChecked();
    s.PopupOption = rgbtnPopupWin->checkedId();
    s.SoundOption = rgbtnPlaySnd->checkedId();
    s.SaPopupWin = chxSAPopupWin->isChecked();
    s.SaPlaySound = chxSAPlaySnd->isChecked();
    s.LastEventView = chxGoLastRow->isChecked();
    return s;
}

// An option value with no matching button, that is outside 0 to 2, leaves that radio group as it
// was.
void TfrmCURR_EV::SetSettings(const TEventSettings &s)
{
    chxFowerFail->setChecked(s.PowerFail);
    chxConnectionFail->setChecked(s.ConnectionFail);
    chxFlashReasion4->setChecked(s.Conflict);
    chxFlashReasion5->setChecked(s.DbError);
    if (QAbstractButton *b = rgbtnPopupWin->button(s.PopupOption))
        b->setChecked(true);
    if (QAbstractButton *b = rgbtnPlaySnd->button(s.SoundOption))
        b->setChecked(true);
    chxSAPopupWin->setChecked(s.SaPopupWin);
    chxSAPlaySnd->setChecked(s.SaPlaySound);
    chxGoLastRow->setChecked(s.LastEventView);
}

void TfrmCURR_EV::ReadSettings()
{
    // Uses the file given at construction, otherwise DM's ini file. With neither, the default
    // settings are applied without reading anything.
    const QString file = !FIniFile.isEmpty() ? FIniFile : DM ? DM->IniFileName() : QString();
    TEventSettings s;
    if (!file.isEmpty())
        s.Read(TIniFile(file));
    SetSettings(s);
}

void TfrmCURR_EV::WriteSettings()
{
    // Without an ini file nothing is saved.
    const QString file = !FIniFile.isEmpty() ? FIniFile : DM ? DM->IniFileName() : QString();
    if (file.isEmpty())
        return;
    TIniFile ini(file);
    Settings().Write(ini);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void TfrmCURR_EV::SetContextForTest(const QMap<int, QString> &saNames, const QList<int> &saOutlined,
                             const QList<int> &lcList)
{
    // While FOwnContext is true, UpdateEvnts no longer replaces these lists from the map service.
    FOwnContext = true;
    FSaNames = saNames;
    FSaOutlined = saOutlined;
    FLcList = lcList;
}

void TfrmCURR_EV::RefreshFromImage(const TMonitorRefresh &r)
{
    // A refresh that carries no image is ignored.
    if (!r.Image)
        return;
    UpdateEvnts(*r.Image, r.LcInfoSet, r.PacketDateTime);
}

void TfrmCURR_EV::UpdateEvnts(const TST_VESK_STATE &image, const TLC_INFO_SET *set, const QDateTime &packetTime)
{
    // Unless a test context was set, the map lists are taken fresh on every update.
    if (IMapLists *lists = ServiceOf<IMapLists>(FMain); !FOwnContext && lists) {
        FSaNames = lists->SaNameList();
        FSaOutlined = lists->SaOutlineList();
        FLcList = lists->LcMarkerList();
    }
    TCompareContext c;
    c.Set = set;
    c.SaNames = &FSaNames;
    c.SaOutlined = FSaOutlined;
    c.LcList = FLcList;
    c.Time = packetTime;
    // The tracker compares this image with the one before it, so an empty result means nothing
    // changed.
    const QList<TEventRow> rows = FTracker.Update(image, c, Settings());
    if (rows.isEmpty())
        return;
    for (const TEventRow &r : rows) {
        if (r.Page == pgSA)
            AddSaEvent(r);
        else
            AddLcEvent(r, set);
    }
}

// Drawing is held off until the row is complete. When the list already holds more than kLimit
// rows, the grid row at index kLimit is removed before the new row goes in at the top.
void TfrmCURR_EV::InsertRow(QTableWidget *grid, TEventList &list, const TEventRow &row, bool coloured)
{
    grid->setUpdatesEnabled(false);
    if (list.Count() > TEventList::kLimit)
        grid->removeRow(TEventList::kLimit);
    list.Insert(row);
    grid->insertRow(0);
    const QStringList texts = {row.TimeText(), QString::number(row.Number), row.Name,
                               row.Event,      row.Current,                 row.Previous};
    // Only intersection rows are coloured; AddSaEvent passes false.
    const QColor colour = coloured ? RowColour(row) : QColor();
    for (int c = 0; c < texts.size(); ++c) {
        auto *item = new QTableWidgetItem(texts.at(c));
        if (colour.isValid())
            item->setBackground(colour);
        grid->setItem(0, c, item);
    }
    // A state's text may be wider than its column ("Flashing : Normal"): the column
    // grows to read it whole.
    FitCellsToTexts(grid, 0, 0);
    grid->setUpdatesEnabled(true);
}

void TfrmCURR_EV::MoveFocus(QTableWidget *grid)
{
    // When following the newest event, the focus jumps to the new top row and keeps its column, or
    // takes column 0 if none was current.
    if (chxGoLastRow->isChecked()) {
        grid->setCurrentCell(0, grid->currentColumn() < 0 ? 0 : grid->currentColumn());
        return;
    }
    // The focus stays on the event it was on, which moved one row down.
    const int cur = grid->currentRow();
    // Example: the focus was on row 2, and a row was inserted at 0, so the focus moves to row 3.
    // With no current row (-1) nothing changes.
    if (cur >= 0 && cur + 1 < grid->rowCount())
        grid->setCurrentCell(cur + 1, qMax(0, grid->currentColumn()));
}

void TfrmCURR_EV::Apply(const TEventEffect &e)
{
    if (e.Show && isHidden())
        show();
    // A Page of -1 leaves the current tab as it is.
    if (e.Page >= 0)
        pctrlEvnt->setCurrentIndex(e.Page);
    if (e.Sound)
        PlayEventSound();
}

void TfrmCURR_EV::AddSaEvent(const TEventRow &row)
{
    InsertRow(gtvSA, FLists[pgSA], row, false);
    Apply(SaEventEffect(Settings(), isHidden()));
    MoveFocus(gtvSA);
    UpdateClearButton();
}

void TfrmCURR_EV::AddLcEvent(const TEventRow &row, const TLC_INFO_SET *set)
{
    // Events for intersections that have no live record in the set are dropped. Rows marked
    // Selected are added to both grids.
    if (!set || !set->GetLcInfo(row.Number))
        return;
    InsertRow(gtvTCDV, FLists[pgTCDV], row, true);
    if (row.Selected)
        InsertRow(gtvTCDV2, FLists[pgSelected], row, true);
    Apply(LcEventEffect(Settings(), row.Selected, isHidden()));
    MoveFocus(gtvTCDV);
    if (row.Selected)
        MoveFocus(gtvTCDV2);
    UpdateClearButton();
}

bool TfrmCURR_EV::PlayEventSound()
{
    // A missing file plays nothing; the events go on.
    if (!QFileInfo::exists(FSoundFile))
        return false;
    if (!FSound)
        FSound = new QSoundEffect(this);
    const QUrl url = QUrl::fromLocalFile(FSoundFile);
    // The source is set only when it differs, so the sound is not reloaded on every event.
    // FSoundsStarted counts the plays that were started.
    if (FSound->source() != url)
        FSound->setSource(url);
    FSound->play();
    ++FSoundsStarted;
    return true;
}

void TfrmCURR_EV::btnClearClick()
{
    const int page = pctrlEvnt->currentIndex();
    // The settings page has no grid, so nothing is cleared there.
    if (page == pgSetting)
        return;
    Grid(page)->setRowCount(0);
    FLists[page].Clear();
    UpdateClearButton();
}

void TfrmCURR_EV::UpdateClearButton()
{
    const int page = pctrlEvnt->currentIndex();
    btnClear->setVisible(page != pgSetting);
    // The button is hidden on the settings page and enabled only when the current grid has rows.
    btnClear->setEnabled(page != pgSetting && Grid(page) && Grid(page)->rowCount() > 0);
}

// The page is clamped to 0–3, so an index out of range gives the first or the last list.
const TEventList &TfrmCURR_EV::List(int page) const { return FLists[qBound(0, page, 3)]; }

// The settings page and any unknown index give null, and callers check for it.
QTableWidget *TfrmCURR_EV::Grid(int page) const
{
    switch (page) {
    case pgTCDV:
        return gtvTCDV;
    case pgSA:
        return gtvSA;
    case pgSelected:
        return gtvTCDV2;
    default:
        return nullptr;
    }
}
