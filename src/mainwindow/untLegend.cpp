/*
 * Holds the legend panel's code, the status-counter rules and the page scripts that restyle the
 * map when the legend changes. StatusCounterDefs feeds the counter tab: each TCounterLabel reads
 * its value through StatusCounterValue, and a click hands its definition to the owner, who can
 * build a state-list filter with CounterFilter. The shape, size, opacity and colour controls only
 * emit signals. The main window answers them with the LegendScripts builders, which produce
 * JavaScript over the page variables "SA<n>", "LC<n>", selGroup and mvmtObj. SetLegend and
 * Retranslate raise FUpdating so that filling the controls from code does not raise those signals.
 */
#include "mainwindow/untLegend.h"

#include <QTabBar>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/JsEscape.h"
#include "core/services/Quorval.h"
#include "centrelink/RC2MMIUnit.h"
#include "core/texts/siLang.h"

// ---------------------------------------------------------------------------
// Colour dialog
// ---------------------------------------------------------------------------

namespace {
TColorChooser &chooser()
{
    // A function-local static: one chooser for the whole program, starting empty, so ChooseColor
    // uses QColorDialog until SetColorChooser installs one.
    static TColorChooser c;
    return c;
}
} // namespace

TColorChooser SetColorChooser(TColorChooser c)
{
    // The old chooser is handed back so a caller, such as a test, can put it back later with
    // another SetColorChooser call.
    TColorChooser previous = chooser();
    chooser() = std::move(c);
    return previous;
}

QColor ChooseColor(QWidget *owner, const QColor &initial)
{
    if (chooser())
        return chooser()(owner, initial);
    // QColorDialog::getColor gives an invalid colour on cancel; the conditional keeps that
    // contract as a plain QColor().
    const QColor c = QColorDialog::getColor(initial, owner);
    return c.isValid() ? c : QColor();
}

// ---------------------------------------------------------------------------
// Status counters
// ---------------------------------------------------------------------------

const QList<TStatusCounterDef> &StatusCounterDefs()
{
    // The order sets the layout: BuildCounterPanel stacks the entries with Mode true in the left
    // columns and the others in the right, each in this order. The Key of each entry equals Name +
    // ".Label", the same key Retranslate derives from the caption name.
    static const QList<TStatusCounterDef> defs = {
        {QStringLiteral("lblLcOprSttTotal"), QStringLiteral("lblLcOprSttTotal.Label"), true, -1},
        {QStringLiteral("lblLcOprStt0"), QStringLiteral("lblLcOprStt0.Label"), true, 0},
        {QStringLiteral("lblLcOprStt1"), QStringLiteral("lblLcOprStt1.Label"), true, 1},
        {QStringLiteral("lblLcOprStt2"), QStringLiteral("lblLcOprStt2.Label"), true, 2},
        {QStringLiteral("lblLcOprStt3"), QStringLiteral("lblLcOprStt3.Label"), true, 3},
        {QStringLiteral("lblLcOprStt4"), QStringLiteral("lblLcOprStt4.Label"), true, 4},
        {QStringLiteral("lblLcOprStt5"), QStringLiteral("lblLcOprStt5.Label"), true, 5},
        {QStringLiteral("lblSysSttPhaseHold"), QStringLiteral("lblSysSttPhaseHold.Label"), false, 7},
        {QStringLiteral("lblSysSttTrans"), QStringLiteral("lblSysSttTrans.Label"), false, 8},
        {QStringLiteral("lblSysSttCommErr"), QStringLiteral("lblSysSttCommErr.Label"), false, 0},
        {QStringLiteral("lblSysSttLightOut"), QStringLiteral("lblSysSttLightOut.Label"), false, 1},
        {QStringLiteral("lblSysSttFlash"), QStringLiteral("lblSysSttFlash.Label"), false, 2},
        {QStringLiteral("lblSysSttManual"), QStringLiteral("lblSysSttManual.Label"), false, 3},
        {QStringLiteral("lblSysSttConflict"), QStringLiteral("lblSysSttConflict.Label"), false, 4},
        {QStringLiteral("lblSysSttDoorOpen"), QStringLiteral("lblSysSttDoorOpen.Label"), false, 5},
        {QStringLiteral("lblSysSttConflictOff"), QStringLiteral("lblSysSttConflictOff.Label"), false, 6},
        {QStringLiteral("lblSysSttPPC"), QStringLiteral("lblSysSttPPC.Label"), false, 9},
        {QStringLiteral("lblSysSttUnused"), QStringLiteral("lblSysSttUnused.Label"), false, 10},
    };
    return defs;
}

int StatusCounterValue(const TStatusCounterDef &def, const TMonitorCounters &c)
{
    // Mode counters index OprModeStt by Tag. Tag -1 takes LiveLC instead, and any Tag at or beyond
    // MNTR_COUNTER_SLOTS shows 0 rather than reading past the array.
    if (def.Mode) {
        if (def.Tag < 0)
            return c.LiveLC;
        return def.Tag < MNTR_COUNTER_SLOTS ? c.OprModeStt[def.Tag] : 0;
    }
    // State counters pick their source by Tag. Tag 3 adds three slots, for example 2 + 0 + 1 gives
    // 3. An unknown Tag shows 0.
    switch (def.Tag) {
    case 0: return c.OprStateStt[0];                                      // 통신이상
    case 1: return c.StateStt[lscLightsOut];                              // 소등
    case 2: return c.StateStt[lscFlash];                                  // 점멸
    case 3: return c.OprStateStt[7] + c.OprStateStt[8] + c.OprStateStt[9]; // 수동
    case 4: return c.StateStt[lscConflict];                               // 모순
    case 5: return c.StateStt[lscDoorOpen];                               // 함체문 열림
    case 6: return c.StateStt[lscConflictDisabled];                       // 모순감지불가
    case 7: return c.OprStateStt[10];                                     // 현시유지
    case 8: return c.OprStateStt[4];                                      // 전이
    case 9: return c.OprStateStt[12];                                     // PPC 모드
    case 10: return c.UnusedLC;                                           // 사용안함
    default: return 0;
    }
}

int ModeItemOfTag(int tag)
{
    // Tags 0, 1 and 2 keep their number, 4 and 5 move down one to items 3 and 4. Tag 3 and the
    // total's -1 fall to item 5.
    switch (tag) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 5; // semi-actuated and the total: all operated intersections
    }
}

TStateListFilter CounterFilter(const TStatusCounterDef &def)
{
    // Only one of the two filter fields is set. The other keeps whatever TStateListFilter starts
    // with.
    TStateListFilter f;
    if (def.Mode)
        f.ModeItem = ModeItemOfTag(def.Tag);
    else
        f.StateItem = def.Tag;
    return f;
}

// ---------------------------------------------------------------------------
// Scripts
// ---------------------------------------------------------------------------

int LcStatusShapeTag(int state, int mode)
{
    // Mode is checked before state, so mode 3 wins over any state: state 9 with mode 3 gives 12,
    // state 9 with mode 1 gives 6, and state 13 with mode 1 gives -1.
    if (mode == 3)
        return 12;
    if (state == 9)
        return 6;
    if (state >= 0 && state <= 12)
        return state;
    return -1;
}

namespace LegendScripts {

QString Hash(const QColor &c) { return QLatin1Char('#') + TColorToHex(c); }

// selGroup holds the name of the selected group's page variable. Both typeof tests make the script
// do nothing when no group is selected or its object is gone.
static QString selectedRestyle(const QColor &selectedColor)
{
    const QString c = Hash(selectedColor);
    return QStringLiteral(" if (typeof selGroup !== \"undefined\" && typeof window[selGroup] !== \"undefined\") {"
                          " window[selGroup].setStyle({color:\"") + c + QStringLiteral("\", fillColor:\"") + c
           + QStringLiteral("\"}); } ");
}

// For saNumbers {3, 7} each of SA3 and SA7 gets a setStyle inside its own typeof guard. Outlines
// missing from the page are skipped.
QString SAColorScript(const QList<int> &saNumbers, const QColor &saColor, const QColor &selectedColor)
{
    const QString c = Hash(saColor);
    QString s;
    for (int g : saNumbers) {
        const QString sa = QStringLiteral("SA") + QString::number(g);
        s += QStringLiteral(" if (typeof ") + sa + QStringLiteral(" !== \"undefined\") { ") + sa
             + QStringLiteral(".setStyle({color:\"") + c + QStringLiteral("\", fillColor:\"") + c
             + QStringLiteral("\"}); }");
    }
    // The selected restyle is appended last so the selected outline ends with its own colour after
    // the general restyle has painted it too.
    s += selectedRestyle(selectedColor);
    return s;
}

QString SelectedSAColorScript(const QColor &selectedColor) { return selectedRestyle(selectedColor); }

// Intersection numbers without a live record are skipped. Mode 3 intersections react only to tag
// 12 and unused ones only to tag 255, and both `continue` before the state rules below.
QString StateColorScript(int tag, const QColor &colour, const QList<int> &lcList, const TLC_INFO_SET &set)
{
    const QString c = Hash(colour);
    QString s;
    for (int n : lcList) {
        const PSTT_LC_INFO info = set.GetLcInfo(n);
        if (!info)
            continue;
        const QString lc = QStringLiteral("LC") + QString::number(n);
        const QString guard = QStringLiteral(" if (typeof ") + lc + QStringLiteral(" !== \"undefined\") { ");
        const QString setColor = lc + QStringLiteral(".setStyle({color:\"") + c + QStringLiteral("\"}); ");
        // Semi-actuated intersections show the PPC colour; unused ones the unused colour.
        if (info->oprMode == 3) {
            if (tag == 12)
                s += guard + setColor + QStringLiteral("}");
            continue;
        }
        // Unused means both no virtual number and is_use false; an unused intersection with a
        // virtual number goes on to the state rules.
        if (info->virtualLC_No == 0 && !info->is_use) {
            if (tag == 255)
                s += guard + setColor + QStringLiteral("}");
            continue;
        }
        QString body;
        // A tag 2 change sets blinkColor on every remaining intersection, whatever its current
        // state, besides the plain recolour that a state-2 intersection also gets below.
        if (tag == 2)
            body += lc + QStringLiteral(".setStyle({blinkColor:\"") + c + QStringLiteral("\"}); ");
        // The shape tag maps state 9 to 6, so a tag 6 colour change also recolours intersections
        // in state 9.
        if (LcStatusShapeTag(info->opr_stat, info->oprMode) == tag) {
            // For tags 5 and 8 a blinking marker keeps the new colour in _tmpColor instead of
            // having it overwritten mid-blink. A marker that is not blinking is restyled at once.
            if (tag == 5 || tag == 8)
                body += QStringLiteral("var lc = ") + lc + QStringLiteral(";                  if (lc.blinking()) { lc._tmpColor = \"")
                        + c + QStringLiteral("\"; } else { lc.setStyle({color:\"") + c + QStringLiteral("\"}); } ");
            else
                body += setColor;
        }
        // An intersection that matched no rule adds nothing, not even an empty guard.
        if (!body.isEmpty())
            s += guard + body + QStringLiteral("}");
    }
    return s;
}

// " LC<n>.<method>(<value>); " for every marker class.
static QString ClassCallScript(const QList<int> &classList, const QString &method, int value)
{
    // For classList {4, 7}, method setRadius and value 6 the script reads " LC4.setRadius(6);
    // LC7.setRadius(6); ".
    QString s;
    for (int n : classList)
        s += QStringLiteral(" LC") + QString::number(n) + QLatin1Char('.') + method + QLatin1Char('(')
             + QString::number(value) + QStringLiteral("); ");
    return s;
}

QString ShapeScript(const QList<int> &classList, int corners)
{
    // The corner count goes to setNumberOfSides unchanged.
    return ClassCallScript(classList, QStringLiteral("setNumberOfSides"), corners);
}

QString SizeScript(const QList<int> &classList, int radius)
{
    return ClassCallScript(classList, QStringLiteral("setRadius"), radius);
}

QString OpacityScript(const QList<int> &saNumbers, double opacity)
{
    // Two decimals: 0.35 becomes "0.35". Both the stroke opacity and the fill opacity of each
    // guarded outline get that value.
    const QString v = QString::number(opacity, 'f', 2);
    QString s;
    for (int g : saNumbers) {
        const QString sa = QStringLiteral("SA") + QString::number(g);
        s += QStringLiteral(" if (typeof ") + sa + QStringLiteral(" !== \"undefined\") {    ") + sa
             + QStringLiteral(".setStyle({      opacity: ") + v + QStringLiteral(",     fillOpacity: ") + v
             + QStringLiteral(" });  } ");
    }
    return s;
}

QString GreenMvmtScript(const QColor &colour)
{
    // TColorToHex comes without the '#', which the literal supplies, so the result matches Hash.
    // Outline and fill of every mvmtObj entry get the colour.
    const QString c = TColorToHex(colour);
    return QStringLiteral(" for (var o in mvmtObj) { mvmtObj[o].setStyle({color:\"#") + c + QStringLiteral("\", fillColor:\"#")
           + c + QStringLiteral("\"}); } ");
}

QString MvmtLabelScript(bool visible)
{
    // The flag is written with JsBool and passed to setLabelVisible of each movement object,
    // inside a check that mvmtObj exists.
    return QStringLiteral(" if (typeof mvmtObj != \"undefined\") { for (var o in mvmtObj) { mvmtObj[o].setLabelVisible(")
           + JsBool(visible) + QStringLiteral("); } }");
}

} // namespace LegendScripts

// ---------------------------------------------------------------------------
// Widgets
// ---------------------------------------------------------------------------

TColorShape::TColorShape(const QString &name, int tag, QWidget *parent) : QFrame(parent), FTag(tag)
{
    setObjectName(name);
    // A fixed 28 by 14 swatch keeps every legend row the same size whatever the layout offers.
    setFixedSize(28, 14);
    setCursor(Qt::PointingHandCursor);
}

void TColorShape::SetColor(const QColor &c)
{
    FColor = c;
    update();
}

void TColorShape::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // Emitted after the base handling for any mouse button. The receiver gets the shape itself, so
    // it can read Tag and call SetColor.
    emit mouseDown(this);
}

void TColorShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(FColor);
    // The rectangle is shrunk by one pixel on the right and bottom so the black outline stays
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TCounterLabel::TCounterLabel(const TStatusCounterDef &def, QWidget *parent) : QLabel(parent), FDef(def)
{
    setObjectName(def.Name);
    // Shows 0 until ShowCounters first runs. The object name equals def.Name, which is what
    // Counter searches for.
    setText(QStringLiteral("0"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(32);
}

void TCounterLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    // Unlike TColorShape, only a left press reports the counter.
    if (event->button() == Qt::LeftButton)
        emit clicked(FDef);
}

// ---------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------

namespace {
// Index order matches cbxShape, edtOuter and the shape and size signals: each name builds
// "cbx<name>", "edt<name>_Outer" and "lbl<name>Cap".
const char *const kClassName[5] = {"MI", "CI", "SCI", "RAMP", "Virtual"};
struct TStateShapeDef
{
    int tag;
    const char *name;
};
// Tag is the StateShapes key and the key for Status.ByTag and SetByTag. The name gives the
// swatch's object name and, with "Cap" added, its caption.
const TStateShapeDef kStateShapes[] = {
    {0, "shpLCStatCommErr"},   {1, "shpLCStatOnLine"},    {2, "shpLCStatOffLine"},
    {3, "shpLCStatFail"},      {4, "shpLCStatTrans"},     {5, "shpLCStatFlash"},
    {6, "shpLCStatLightOff"},  {7, "shpLCStatManOpr"},    {8, "shpLCStatManFlash"},
    {9, "shpLCStatManLightOff"}, {10, "shpLCStatPhaseHold"}, {11, "shpLCStatSCUMode"},
    {12, "shpLCStatPPCMode"},  {255, "shpLCStatUnused"},
};
} // namespace

TLegendPanel::TLegendPanel(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("pgcDispIndex"));
    // Every tab reads its whole caption: the panel is never narrower than its tabs.
    tabBar()->setElideMode(Qt::ElideNone);
    tabBar()->setUsesScrollButtons(false);
    // Build ends with SetLegend, which needs every control, so it must come after the four build
    // steps.
    Build();
    // Retranslate runs again on each language change, so captions, tab texts and combo items
    // follow the language.
    siOnLanguageChanged(this, [this] { Retranslate(); }, true);
}

QString TLegendPanel::Tx(const QString &key) const { return siText(QStringLiteral("TfrmMain"), key); }

QLabel *TLegendPanel::Caption(QWidget *parent, const QString &name)
{
    // Captions are stored by object name; Retranslate later turns each name into a text key.
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    FCaptions.insert(name, l);
    return l;
}

void TLegendPanel::Build()
{
    BuildCounterPanel();
    BuildShapePanel();
    BuildStatePanel();
    BuildDetectorPanel();
    SetLegend(TMapLegend::Defaults());
}

// Status counters: the mode counters in the left columns, the state counters in the right.
void TLegendPanel::BuildCounterPanel()
{
    tbsStt = new QWidget;
    tbsStt->setObjectName(QStringLiteral("tbsStt"));
    auto *sg = new QGridLayout(tbsStt);
    sg->setContentsMargins(4, 4, 4, 4);
    sg->setVerticalSpacing(2);
    const QList<TStatusCounterDef> &defs = StatusCounterDefs();
    int modeRow = 0, stateRow = 0;
    for (const TStatusCounterDef &d : defs) {
        auto *cap = Caption(tbsStt, d.Name + QStringLiteral("Cap"));
        auto *val = new TCounterLabel(d, tbsStt);
        connect(val, &TCounterLabel::clicked, this, &TLegendPanel::counterClicked);
        FCounters << val;
        // Mode counters use columns 0 and 1 and state counters columns 2 and 3, each side counting
        // its own rows.
        const int col = d.Mode ? 0 : 2;
        const int row = d.Mode ? modeRow++ : stateRow++;
        sg->addWidget(cap, row, col);
        sg->addWidget(val, row, col + 1);
    }
    // The stretch goes on the first row below the longer column and pushes the counters to the
    // top.
    sg->setRowStretch(qMax(modeRow, stateRow), 1);
    addTab(tbsStt, QString());
}

// Group and intersection shapes, with the group width's one-second timer.
void TLegendPanel::BuildShapePanel()
{
    tbsShape = new QWidget;
    tbsShape->setObjectName(QStringLiteral("tbsShape"));
    auto *hg = new QGridLayout(tbsShape);
    hg->setContentsMargins(4, 4, 4, 4);
    hg->setVerticalSpacing(2);
    shpSA = new TColorShape(QStringLiteral("shpSA"), 0, tbsShape);
    shpSelSA = new TColorShape(QStringLiteral("shpSelSA"), 0, tbsShape);
    connect(shpSA, &TColorShape::mouseDown, this, &TLegendPanel::saColorMouseDown);
    connect(shpSelSA, &TColorShape::mouseDown, this, &TLegendPanel::saColorMouseDown);
    tbOpacity = new QSlider(Qt::Horizontal, tbsShape);
    tbOpacity->setObjectName(QStringLiteral("tbOpacity"));
    tbOpacity->setRange(0, 20);
    edtSA_Outer = new QSpinBox(tbsShape);
    edtSA_Outer->setObjectName(QStringLiteral("edtSA_Outer"));
    edtSA_Outer->setRange(1, 100);
    hg->addWidget(Caption(tbsShape, QStringLiteral("lblSACap")), 0, 0);
    hg->addWidget(shpSA, 0, 1);
    hg->addWidget(Caption(tbsShape, QStringLiteral("lblSelSACap")), 0, 2);
    hg->addWidget(shpSelSA, 0, 3);
    hg->addWidget(Caption(tbsShape, QStringLiteral("lblOpacityCap")), 1, 0);
    hg->addWidget(tbOpacity, 1, 1, 1, 3);
    hg->addWidget(Caption(tbsShape, QStringLiteral("lblSASizeCap")), 2, 0);
    hg->addWidget(edtSA_Outer, 2, 1, 1, 3);
    // Each class gets eleven combo items, a circle and ten polygons (see Retranslate), plus a size
    // box from 1 to 50. The class index is captured so the signals name the class.
    for (int i = 0; i < 5; ++i) {
        const QString cls = QString::fromLatin1(kClassName[i]);
        cbxShape[i] = new QComboBox(tbsShape);
        cbxShape[i]->setObjectName(QStringLiteral("cbx") + cls);
        cbxShape[i]->setProperty("tag", i);
        for (int k = 0; k <= 10; ++k)
            cbxShape[i]->addItem(QString());
        edtOuter[i] = new QSpinBox(tbsShape);
        edtOuter[i]->setObjectName(QStringLiteral("edt") + cls + QStringLiteral("_Outer"));
        edtOuter[i]->setProperty("tag", i);
        edtOuter[i]->setRange(1, 50);
        auto *cap = Caption(tbsShape, QStringLiteral("lbl") + cls + QStringLiteral("Cap"));
        // The Virtual caption starts empty; Retranslate fills any caption whose key has a text.
        cap->setText(i == 4 ? QString() : cls);
        hg->addWidget(cap, 3 + i, 0);
        hg->addWidget(cbxShape[i], 3 + i, 1, 1, 2);
        hg->addWidget(edtOuter[i], 3 + i, 3);
        connect(cbxShape[i], &QComboBox::currentIndexChanged, this, [this, i](int) {
            if (!FUpdating)
                emit shapeChanged(i);
        });
        connect(edtOuter[i], &QSpinBox::valueChanged, this, [this, i](int) {
            if (!FUpdating)
                emit sizeChanged(i);
        });
    }
    // Class rows take grid rows 3 to 7, so row 8 takes the spare height.
    hg->setRowStretch(8, 1);
    addTab(tbsShape, QString());

    ttChangeSA = new QTimer(this);
    ttChangeSA->setObjectName(QStringLiteral("ttChangeSA"));
    // The timer repeats, but its timeout handler stops it, so each burst of changes yields one
    // saSizeTimer.
    ttChangeSA->setInterval(1000);
    ttChangeSA->setSingleShot(false);
    connect(tbOpacity, &QSlider::valueChanged, this, [this](int) {
        if (!FUpdating)
            emit opacityChanged();
    });
    connect(edtSA_Outer, &QSpinBox::valueChanged, this, [this](int) {
        if (FUpdating)
            return;
        // SASizeChange: every change restarts the one-second timer.
        ttChangeSA->stop();
        ttChangeSA->start();
    });
    connect(ttChangeSA, &QTimer::timeout, this, [this] {
        ttChangeSA->stop();
        emit saSizeTimer();
    });
}

// State colours and the movement colour with its label switch.
void TLegendPanel::BuildStatePanel()
{
    tbsState = new QWidget;
    tbsState->setObjectName(QStringLiteral("tbsState"));
    auto *tg = new QGridLayout(tbsState);
    tg->setContentsMargins(4, 4, 4, 4);
    tg->setVerticalSpacing(2);
    int row = 0;
    for (const TStateShapeDef &d : kStateShapes) {
        auto *shape = new TColorShape(QString::fromLatin1(d.name), d.tag, tbsState);
        StateShapes.insert(d.tag, shape);
        connect(shape, &TColorShape::mouseDown, this, &TLegendPanel::stateColorMouseDown);
        // Two shapes per grid row: shape r goes to row r / 2, at column 0 when r is even and
        // column 2 when odd. The fourteen shapes fill rows 0 to 6.
        const int col = (row % 2) * 2;
        tg->addWidget(shape, row / 2, col);
        tg->addWidget(Caption(tbsState, QString::fromLatin1(d.name) + QStringLiteral("Cap")), row / 2, col + 1);
        ++row;
    }
    // (14 + 1) / 2 gives 7, the first row after the state shapes; rounding up also covers an odd
    // count.
    const int mvRow = (row + 1) / 2;
    shpGreenMvmt = new TColorShape(QStringLiteral("shpGreenMvmt"), 0, tbsState);
    shpYellowMvmt = new TColorShape(QStringLiteral("shpYellowMvmt"), 0, tbsState);
    // The yellow swatch is never shown, but Legend and SetLegend still carry its colour.
    shpYellowMvmt->hide();
    connect(shpGreenMvmt, &TColorShape::mouseDown, this, &TLegendPanel::greenMvmtMouseDown);
    tg->addWidget(shpGreenMvmt, mvRow, 0);
    tg->addWidget(Caption(tbsState, QStringLiteral("shpGreenMvmtCap")), mvRow, 1);
    chxMvmtLabelDisp = new QCheckBox(tbsState);
    chxMvmtLabelDisp->setObjectName(QStringLiteral("chxMvmtLabelDisp"));
    tg->addWidget(chxMvmtLabelDisp, mvRow, 2, 1, 2);
    // clicked is raised only by the user, not by setChecked, so SetLegend needs no FUpdating guard
    // here.
    connect(chxMvmtLabelDisp, &QCheckBox::clicked, this, [this](bool) { emit mvmtLabelClicked(); });
    tg->setRowStretch(mvRow + 1, 1);
    addTab(tbsState, QString());
}

// Detector counters (filled by the detector-count thread).
void TLegendPanel::BuildDetectorPanel()
{
    tbsTfdt = new QWidget;
    tbsTfdt->setObjectName(QStringLiteral("tbsTfdt"));
    auto *dg = new QGridLayout(tbsTfdt);
    dg->setContentsMargins(4, 4, 4, 4);
    // Makes one right-aligned value label at row r, with its caption named name + "Cap" in the
    // column to the left.
    auto counter = [&](const QString &name, int r) {
        auto *l = new QLabel(QStringLiteral("0"), tbsTfdt);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dg->addWidget(Caption(tbsTfdt, name + QStringLiteral("Cap")), r, 0);
        dg->addWidget(l, r, 1);
        return l;
    };
    lblTfdtOperCnt = counter(QStringLiteral("lblTfdtOperCnt"), 0);
    lblTfdtFailCnt = counter(QStringLiteral("lblTfdtFailCnt"), 1);
    lblTfdtUnusedCnt = counter(QStringLiteral("lblTfdtUnusedCnt"), 2);
    dg->setRowStretch(3, 1);
    addTab(tbsTfdt, QString());
}

void TLegendPanel::Retranslate()
{
    setTabText(indexOf(tbsStt), Tx(QStringLiteral("tbsStt.Caption")));
    setTabText(indexOf(tbsShape), Tx(QStringLiteral("tbsShape.Caption")));
    setTabText(indexOf(tbsState), Tx(QStringLiteral("tbsState.Caption")));
    setTabText(indexOf(tbsTfdt), Tx(QStringLiteral("tbsTfdt.Caption")));
    for (auto it = FCaptions.cbegin(); it != FCaptions.cend(); ++it) {
        // The three-character "Cap" suffix is replaced by ".Label": "lblSACap" looks up
        // "lblSA.Label".
        const QString key = it.key().left(it.key().size() - 3) + QStringLiteral(".Label");
        const QString text = Tx(key);
        // A text equal to its key is treated as no translation, and the caption keeps its current
        // text.
        if (text != key)
            it.value()->setText(text);
    }
    // The previous flag is kept and restored, so a Retranslate arriving while FUpdating is already
    // raised leaves it raised.
    const bool updating = FUpdating;
    FUpdating = true;
    for (QComboBox *c : cbxShape) {
        c->setItemText(0, Tx(QStringLiteral("SHAPE_CIRCLE")));
        for (int k = 1; k <= 10; ++k)
            c->setItemText(k, Tx(QStringLiteral("SHAPE_SIDES")).replace(QStringLiteral("%d"), QString::number(k + 2)));
    }
    FUpdating = updating;
    chxMvmtLabelDisp->setText(Tx(QStringLiteral("chxMvmtLabelDisp.Caption")));
}

TMapLegend TLegendPanel::Legend() const
{
    // Starting from the defaults keeps any legend field without a control at its default value.
    TMapLegend l = TMapLegend::Defaults();
    l.SAColor = shpSA->Color();
    l.SASelectedColor = shpSelSA->Color();
    l.SAOpacity = tbOpacity->value();
    l.SASize = edtSA_Outer->value();
    for (int i = 0; i < 5; ++i) {
        // currentIndex is -1 when a combo has no current item; that is stored as 0, the circle.
        l.ShapeIndex[i] = qMax(0, cbxShape[i]->currentIndex());
        l.Size[i] = edtOuter[i]->value();
    }
    for (auto it = StateShapes.cbegin(); it != StateShapes.cend(); ++it)
        l.Status.SetByTag(it.key(), it.value()->Color());
    l.GreenMvmt = shpGreenMvmt->Color();
    l.YellowMvmt = shpYellowMvmt->Color();
    l.ShowMvmtNo = chxMvmtLabelDisp->isChecked();
    return l;
}

void TLegendPanel::SetLegend(const TMapLegend &l)
{
    FUpdating = true;
    shpSA->SetColor(l.SAColor);
    shpSelSA->SetColor(l.SASelectedColor);
    // Each value is clamped to its control's range before it is set, so an out-of-range saved
    // legend shows the nearest value.
    tbOpacity->setValue(qBound(0, l.SAOpacity, 20));
    edtSA_Outer->setValue(qBound(1, l.SASize, 100));
    for (int i = 0; i < 5; ++i) {
        cbxShape[i]->setCurrentIndex(qBound(0, l.ShapeIndex[i], 10));
        edtOuter[i]->setValue(qBound(1, l.Size[i], 50));
    }
    for (auto it = StateShapes.cbegin(); it != StateShapes.cend(); ++it)
        it.value()->SetColor(l.Status.ByTag(it.key()));
    shpGreenMvmt->SetColor(l.GreenMvmt);
    shpYellowMvmt->SetColor(l.YellowMvmt);
    chxMvmtLabelDisp->setChecked(l.ShowMvmtNo);
    // Cleared only at the end, so neither the combo and spin signals nor the ttChangeSA restart
    // fire while the legend is loaded.
    FUpdating = false;
}

void TLegendPanel::ShowCounters(const TMonitorCounters &c)
{
    // Each label computes its own value from its stored definition, so the counters follow
    // StatusCounterDefs.
    for (TCounterLabel *l : std::as_const(FCounters))
        l->setText(QString::number(StatusCounterValue(l->Def(), c)));
}

TCounterLabel *TLegendPanel::Counter(const QString &name) const
{
    // Linear search by object name, which is the counter's Name; returns null when no counter has
    // that name.
    for (TCounterLabel *l : FCounters)
        if (l->objectName() == name)
            return l;
    return nullptr;
}

QString TLegendPanel::CounterTextForTest(const QString &name) const
{
    const TCounterLabel *l = Counter(name);
    // An unknown name gives an empty string rather than "0".
    return l ? l->text() : QString();
}
