// Every window the console can open, opened as the operator opens it, at 1920 x 1080
// in Korean and in English, on the demo city with the centre-server simulator:
//   - no caption, header, button, tab or title reads a text key, a column name or a
//     placeholder;
//   - every button, label, group box, tab and column header shows its whole text at
//     the window's opening size (the font's metrics against the room it has), on
//     every tab page;
//   - the window's first place is not over the main window's menu bar or tool bar;
//   - the window's minimum and opening sizes fit the screen, its buttons lie inside
//     it, and every grid has room for five rows (or for all rows of a grid with fewer);
//   - every caption, header, band, button, tab, list item and value-list cell reads the
//     interface language: no Hangul in English, and in Korean no English text that the
//     Korean table translates (the texts the system gives in Korean only excepted,
//     each with its reason);
//   - no header or scroll bar is drawn with a palette of its own (set on it or on a
//     widget it lies in): the style keeps its drawings of them by palette, so each
//     opening of such a window would add a set of drawings to the style's cache.
// The windows come from the main window's action table and from the registry of
// window classes, so a window that a library registers later is checked as well. A
// failure names the window, the widget and the text.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <memory>

#include "ConsoleUnderTest.h"
#include "DrawnText.h"
#include "core/grid/GridResources.h"
#include "core/grid/GridView.h"
#include "core/services/Quorval.h"
#include "core/windows/WindowRegistry.h"
#include "core/texts/siLang.h"
#include "core/db/untDM.h"
#include "mainwindow/ConsoleWindows.h"
#include "mainwindow/MainActionsUnit.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/untMain.h"
#include "mapview/MapBridgeUnit.h"
#include "mapview/MapViewControllerUnit.h"
#include "windowkit/HistoryFrame.h"

namespace {

const char *const kDb = "tst_all_windows";
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// Room a window manager takes above a window (its title bar).
constexpr int kTitleBar = 30;
// The selection the windows are opened with: a group and one of its intersections.
constexpr int kGroup = 2;
constexpr int kLc = 41;

// What the operator should never read: a text key of the language file, a widget or
// column name, or a placeholder of a caption.
class TRawTexts
{
public:
    TRawTexts()
    {
        auto *d = TsiLangDispatcher::instance();
        for (const QString &table : d->Tables())
            for (const QString &key : d->Keys(table))
                if (key.contains(QLatin1Char('.')) || key.contains(QLatin1Char('_')) || key.size() > 12)
                    FKeys.insert(key);
    }
    // Why `text` is raw, or empty when it is not.
    QString Why(const QString &text) const
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return {};
        static const QRegularExpression placeholder(QStringLiteral("MainLabel|SubLabel|LSU_No|TextLabel|PushButton"));
        static const QRegularExpression column(QStringLiteral("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$"));
        static const QRegularExpression keyLike(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*\\.(Caption|Hint|Text)$"));
        static const QRegularExpression widgetName(
            QStringLiteral("^(gtv|lbl|btn|chk|chx|cbx|cmb|edt|grp|tab|act|pnl|rg|cx|spn|tbtn|mnu)[A-Z][A-Za-z0-9_]*$"));
        static const QRegularExpression idsKey(QStringLiteral("^(IDS|T|str)_[A-Za-z0-9_]+$"));
        // Captions of the system's own that are written like column names: the outline
        // column of the group outline tool and a split-correction method of the
        // algorithm editor.
        static const QSet<QString> own{QStringLiteral("SA_LATLNGS"), QStringLiteral("N_FDS")};
        if (own.contains(t))
            return {};
        if (FKeys.contains(t))
            return QStringLiteral("a text key");
        if (placeholder.match(t).hasMatch())
            return QStringLiteral("a placeholder");
        if (keyLike.match(t).hasMatch() || idsKey.match(t).hasMatch())
            return QStringLiteral("a text key");
        if (widgetName.match(t).hasMatch())
            return QStringLiteral("a widget name");
        if (column.match(t).hasMatch())
            return QStringLiteral("a column name");
        return {};
    }

private:
    QSet<QString> FKeys;
};

bool HasHangul(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F))
            return true;
    }
    return false;
}

// Windows and lists whose texts the system gives in Korean only: those texts stand in
// both languages (the language file carries them with the same text in both columns,
// and no translation is invented for them). Only such texts of the window's own table
// are excused; a Korean text written in code is still found. Each with its reason.
struct TKoreanOnly
{
    const char *Window; // window class
    const char *Table;  // its language table that holds the texts
    const char *Reason;
};
const TKoreanOnly kKoreanOnly[] = {
    {"TFormOvikEditor", "TFormOvikEditor", "the network editor's grids, panels and layer choice have Korean captions only"},
    {"*", "GridResources", "the congestion, priority control mode and emergency status lists are Korean only"},
    {"TAppDeviceForm", "TAppDeviceForm", "the emergency application's windows are written in Korean only"},
    {"TAppEmergencyProhibitionForm", "TAppEmergencyProhibitionForm", "the emergency application's windows are written in Korean only"},
    {"TAppEmergencyHistoryForm", "TAppEmergencyHistoryForm", "the emergency application's windows are written in Korean only"},
    {"TAppEmergencyLocationForm", "TAppEmergencyLocationForm", "the emergency application's windows are written in Korean only"},
    {"TOBEForm", "TOBEForm", "the priority-signal registers are written in Korean only"},
    {"TPPCIntForm", "TPPCIntForm", "the priority-signal registers are written in Korean only"},
    {"TRSEForm", "TRSEForm", "the priority-signal registers are written in Korean only"},
    {"TPPCIntOperateHistoryForm", "TPPCIntOperateHistoryForm", "the priority control history is written in Korean only"},
    {"TLinkLocationHistoryForm", "TLinkLocationHistoryForm", "the link location history is written in Korean only"},
    {"TFormCopyInt", "TFormCopyInt", "the copy windows are written in Korean only"},
    {"TFormCopyGroup", "TFormCopyGroup", "the copy windows are written in Korean only"},
    {"TFormSpillbackCount", "TFormSpillbackCount", "the day reports give their captions in Korean only"},
    {"TFormTcdvControlInfoReport", "TFormTcdvControlInfoReport", "the day reports give their captions in Korean only"},
    {"TFormActControlCount", "TFormActControlCount", "the day reports give their captions in Korean only"},
    {"TEventDayForm", "TEventDayForm", "the day reports give their captions in Korean only"},
    {"TProgramInfoForm", "TProgramInfoForm", "the program information gives the program's name in Korean only"},
    {"TFormSaTool", "TFormSaTool", "the outline tool's columns (its workbook's captions) are Korean only"},
    {"TfrmTCDV_M_State", "TfrmTCDV_M_State", "the state list's database state column is captioned in Korean only"},
    {"TfrmTCDV_C_DBUpDn", "TTransferSystemPages", "the UPS bypass modes are Korean only"},
};

// Cells that hold data longer than any column (a list of a group's members, an
// outline's geometry): the operator reads them whole in their own windows, not in the
// grid. Each with its reason.
struct TLongData
{
    const char *Window; // window class
    const char *View;   // the grid's object name
    int Column;         // model column
    const char *Reason;
};
const TLongData kLongData[] = {
    {"TfrmSA_S", "cxGrid", -1, "the group list's member list names every intersection of the group"},
    {"TFormSaTool", "gtvGrid", -1, "the outline tool's grid holds the outlines' GeoJSON text"},
};

// Drop-downs filled with rows of the database (names of event codes): data, not texts.
const char *const kDataLists[] = {"cbxEventCode", "cbxDataType1", "cbxDataType2", "cbxDataType3", "cbxDataType4",
                                  "cbxDataType5"};

// The texts of the other language, for the check of one language.
class TLanguageTexts
{
public:
    TLanguageTexts()
    {
        auto *d = TsiLangDispatcher::instance();
        QSet<QString> korean;
        for (const QString &table : d->Tables())
            for (const QString &key : d->Keys(table)) {
                const QString ko = d->TextIn(table, key, TsiLangDispatcher::LangKorean);
                const QString en = d->TextIn(table, key, TsiLangDispatcher::LangEnglish);
                for (const QString &line : ko.split(QLatin1Char('\n')))
                    korean.insert(line.trimmed());
                if (ko == en && HasHangul(ko))
                    for (const QString &line : ko.split(QLatin1Char('\n')))
                        FSame[table].insert(line.trimmed());
                // English texts that the Korean table translates into Hangul (not a name
                // that the Korean text keeps, as "SCU" of "SCU 고정제어모드").
                if (en != ko && HasHangul(ko) && en.trimmed().size() > 1 && !HasHangul(en)
                    && !ko.contains(en.trimmed()))
                    FEnglish[table].insert(en.trimmed());
            }
        // A text that some table also gives as its Korean text is not foreign there.
        for (QSet<QString> &english : FEnglish)
            english -= korean;
    }
    // Names of the database's intersections and groups: data, in whatever language.
    static QStringList &DataNames()
    {
        static QStringList names;
        return names;
    }
    // Why `text` is of the other language in `window`, or empty when it is not.
    QString Why(const QString &window, const QString &text, int language) const
    {
        QString t = text.trimmed();
        if (language == TsiLangDispatcher::LangEnglish) {
            for (const QString &name : DataNames())
                t.replace(name, QString());
            if (!HasHangul(t) || KoreanOnly(window, t.trimmed()))
                return {};
            return QStringLiteral("reads Korean in English");
        }
        // The window's own table and the shared ones.
        for (const QString &table : {window, QStringLiteral("TDM"), QStringLiteral("GridResources")})
            if (FEnglish.value(table).contains(t))
                return QStringLiteral("reads English in Korean");
        return {};
    }

private:
    QHash<QString, QSet<QString>> FSame;
    QHash<QString, QSet<QString>> FEnglish;

    bool KoreanOnly(const QString &window, const QString &text) const
    {
        for (const TKoreanOnly &k : kKoreanOnly) {
            const QString w = QString::fromLatin1(k.Window);
            if ((w == window || w == QLatin1String("*")) && FSame.value(QString::fromLatin1(k.Table)).contains(text))
                return true;
        }
        return false;
    }
};

QString Plain(QString text)
{
    // Mnemonic marks are not shown.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int TextWidth(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : Plain(text).split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

int TextLines(const QString &text) { return int(text.count(QLatin1Char('\n'))) + 1; }

QString Name(const QWidget *w)
{
    QString n = w->objectName();
    if (n.isEmpty())
        n = QStringLiteral("(%1)").arg(QString::fromLatin1(w->metaObject()->className()));
    // The nearest named parent helps to find an unnamed widget.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            n += QStringLiteral(" in ") + p->objectName();
            break;
        }
    return n;
}

// Shown on screen: visible up to its window and not scrolled or cut to nothing.
bool Shown(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

// The checks of one window as it is shown now.
class TWindowCheck
{
public:
    TWindowCheck(QWidget *window, const QString &name, const TRawTexts &raw, const TLanguageTexts &lang,
                 int language)
        : FWindow(window), FName(name), FRaw(raw), FLang(lang), FLanguage(language)
    {
    }
    QStringList Findings() const { return FFindings; }
    // Texts only (the main window: its place, size and side tabs are checked elsewhere).
    void SetTextsOnly(bool on) { FTextsOnly = on; }
    // The main window's menu bar and tool bar on the screen: no window opens over them.
    void SetMainBars(const QRect &bars) { FMainBars = bars; }

    void CheckAll()
    {
        if (FTextsOnly)
            Raw(nullptr, FWindow->windowTitle());
        else
            CheckWindowSize();
        CheckPage();
        // Every page of every tab widget, as the operator turns them.
        const QList<QTabWidget *> tabs = FWindow->findChildren<QTabWidget *>();
        for (QTabWidget *tw : tabs) {
            if (!Shown(tw, FWindow))
                continue;
            const int keep = tw->currentIndex();
            for (int i = 0; i < tw->count(); ++i) {
                if (!tw->isTabEnabled(i) || !tw->isTabVisible(i) || i == keep)
                    continue;
                tw->setCurrentIndex(i);
                QCoreApplication::processEvents();
                CheckPage();
            }
            tw->setCurrentIndex(keep);
            QCoreApplication::processEvents();
        }
    }

private:
    QWidget *FWindow;
    QString FName;
    const TRawTexts &FRaw;
    const TLanguageTexts &FLang;
    int FLanguage;
    bool FTextsOnly = false;
    QRect FMainBars;
    QStringList FFindings;

    void Add(const QWidget *w, const QString &text, const QString &problem)
    {
        const QString line = QStringLiteral("%1 / %2 / \"%3\": %4").arg(FName, w ? Name(w) : QStringLiteral("(window)"),
                                                                       text, problem);
        if (!FFindings.contains(line))
            FFindings << line;
    }

    void Raw(const QWidget *w, const QString &text)
    {
        const QString why = FRaw.Why(Plain(text));
        if (!why.isEmpty())
            Add(w, text, QStringLiteral("reads %1").arg(why));
        Language(w, text);
    }

    // A text of the other language; a caption of several lines is read line by line.
    void Language(const QWidget *w, const QString &text)
    {
        for (const QString &line : Plain(text).split(QLatin1Char('\n'))) {
            const QString why = FLang.Why(QString::fromLatin1(FWindow->metaObject()->className()), line, FLanguage);
            if (!why.isEmpty())
                Add(w, text, why);
        }
    }

    // The items of a drop-down or a list, and the cells that a value list shows.
    void CheckItems(QWidget *w)
    {
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            for (const char *data : kDataLists)
                if (c->objectName() == QLatin1String(data))
                    return;
            for (int i = 0; i < c->count(); ++i)
                Language(c, c->itemText(i));
            return;
        }
        auto *v = qobject_cast<QAbstractItemView *>(w);
        if (!v || !v->model() || qobject_cast<QHeaderView *>(w))
            return;
        QAbstractItemModel *m = v->model();
        const int rows = qMin(m->rowCount(v->rootIndex()), 50);
        if (auto *l = qobject_cast<QListView *>(v)) {
            for (int r = 0; r < rows; ++r)
                Language(v, m->index(r, l->modelColumn(), v->rootIndex()).data().toString());
            return;
        }
        for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
            auto *d = qobject_cast<TRepositoryDelegate *>(v->itemDelegateForColumn(c));
            if (!d || d->Item().EditKind != TRepositoryItem::ImageCombo)
                continue;
            for (int r = 0; r < rows; ++r)
                Language(v, d->displayText(m->index(r, c, v->rootIndex()).data(Qt::EditRole), QLocale()));
        }
    }

    void CheckWindowSize()
    {
        Raw(nullptr, FWindow->windowTitle());
        // Where it first opens: never over the main window's menu bar or tool bar (a
        // click meant for a menu would land in it).
        const QRect frame = FWindow->frameGeometry();
        if (!FWindow->isMaximized() && FMainBars.isValid() && frame.intersects(FMainBars))
            Add(nullptr, QString(), QStringLiteral("it opens at %1, %2 (%3 x %4), over the main window's menu bar and tool bar (%5, %6 to %7, %8)")
                                        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                        .arg(FMainBars.left()).arg(FMainBars.top())
                                        .arg(FMainBars.right()).arg(FMainBars.bottom()));
        // The least size the window can take: its own minimum, else its layout's.
        const QSize least = FWindow->minimumSize().isEmpty()
                                ? FWindow->minimumSizeHint().expandedTo(FWindow->minimumSize())
                                : FWindow->minimumSize();
        const QSize room(kScreenWidth, kScreenHeight - kTitleBar);
        if (least.width() > room.width() || least.height() > room.height())
            Add(nullptr, QString(), QStringLiteral("its minimum size %1 x %2 does not fit %3 x %4")
                                        .arg(least.width())
                                        .arg(least.height())
                                        .arg(kScreenWidth)
                                        .arg(kScreenHeight));
        if (!FWindow->isMaximized() && (FWindow->width() > room.width() || FWindow->height() > room.height()))
            Add(nullptr, QString(), QStringLiteral("it opens %1 x %2, larger than %3 x %4")
                                        .arg(FWindow->width())
                                        .arg(FWindow->height())
                                        .arg(kScreenWidth)
                                        .arg(kScreenHeight));
    }

    void CheckPage()
    {
        for (QWidget *w : FWindow->findChildren<QWidget *>()) {
            if (!Shown(w, FWindow) || w->window() != FWindow)
                continue;
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                CheckButton(b);
            else if (auto *l = qobject_cast<QLabel *>(w))
                CheckLabel(l);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                CheckGroupBox(g);
            else if (auto *t = qobject_cast<QTabBar *>(w))
                CheckTabBar(t);
            else if (auto *h = qobject_cast<QHeaderView *>(w))
                CheckHeader(h);
            if (qobject_cast<QHeaderView *>(w) || qobject_cast<QScrollBar *>(w))
                CheckSharedPalette(w);
            if (auto *v = qobject_cast<QAbstractItemView *>(w); v && !FTextsOnly)
                CheckGridRows(v);
            CheckItems(w);
            if (auto *t = qobject_cast<QTableWidget *>(w))
                CheckCells(t);
            if (auto *v = qobject_cast<QTableView *>(w))
                CheckDrawnCells(v);
        }
    }

    void CheckSharedPalette(const QWidget *w)
    {
        for (const QWidget *p = w; p; p = p->parentWidget()) {
            if (p->testAttribute(Qt::WA_SetPalette)) {
                Add(w, QString(),
                    QStringLiteral("drawn with a palette of its own (set on %1): each opening adds its drawings "
                                   "to the style's cache")
                        .arg(p == FWindow ? QStringLiteral("the window") : Name(p)));
                return;
            }
            if (p == FWindow)
                return;
        }
    }

    bool LongData(const QTableView *v, int column) const
    {
        for (const TLongData &d : kLongData)
            if (FWindow->metaObject()->className() == QByteArray(d.Window) && v->objectName() == QLatin1String(d.View)
                && (d.Column < 0 || d.Column == column))
                return true;
        return false;
    }

    // The text cells of the rows on screen, read as the view draws them (the text its
    // delegate gives, which may not be the model's): none elided.
    void CheckDrawnCells(QTableView *v)
    {
        QAbstractItemModel *m = v->model();
        if (!m || m->rowCount() == 0)
            return;
        // Where the rightmost shown column starts.
        int lastStart = 0;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!v->isColumnHidden(c) && v->columnWidth(c) > 0)
                lastStart = qMax(lastStart, v->columnViewportPosition(c));
        const int first = qMax(0, v->rowAt(0));
        int last = v->rowAt(v->viewport()->height() - 1);
        if (last < 0)
            last = m->rowCount() - 1;
        for (int r = first; r <= last; ++r) {
            if (v->isRowHidden(r))
                continue;
            for (int c = 0; c < m->columnCount(); ++c) {
                if (v->isColumnHidden(c) || v->columnWidth(c) <= 0 || LongData(v, c))
                    continue;
                const QModelIndex index = m->index(r, c);
                // A cell that another's span covers is drawn by that one.
                const QRect rect = v->visualRect(index);
                if (rect.top() < v->rowViewportPosition(r) || rect.left() < v->columnViewportPosition(c))
                    continue;
                const TDrawnCell cell = DrawnCell(v, index);
                // Texts: of the model (as the database hands them) or the delegate's own.
                const int type = index.data(Qt::DisplayRole).typeId();
                if (type != QMetaType::QString && type != QMetaType::QByteArray && !cell.OwnText)
                    continue;
                if (cell.Whole.isEmpty())
                    continue;
                // A row one line high draws a wrapping text's first line, its end
                // elided, as well; a taller one wraps it over its lines. A text of
                // several lines is read from the cell's painting, line by line.
                const bool lines = cell.Wraps && rect.height() >= 2 * QFontMetrics(v->font()).height()
                                   && !cell.Whole.contains(QLatin1Char('\n'));
                if (!lines && cell.Drawn != cell.Whole)
                    Add(v, cell.Whole, QStringLiteral("cell reads \"%1\"").arg(cell.Drawn));
                // A list of label and value rows (no column captions) is read across
                // without scrolling sideways: no text of it is cut by its right edge.
                const int edge = v->viewport()->width();
                if (v->horizontalHeader()->isHidden() && cell.Right > edge && cell.Left < edge && lastStart < edge)
                    Add(v, cell.Whole, QStringLiteral("cell is cut at the grid's edge (its text reaches %1 px, the grid shows %2)")
                                           .arg(cell.Right).arg(edge));
            }
        }
    }

    void CheckButton(QAbstractButton *b)
    {
        // Buttons inside the window: none beyond its edges.
        const QRect r(b->mapTo(FWindow, QPoint(0, 0)), b->size());
        if (!FTextsOnly && !FWindow->rect().contains(r.center()))
            Add(b, b->text(), QStringLiteral("lies outside the window (%1,%2 in %3 x %4)")
                                  .arg(r.center().x())
                                  .arg(r.center().y())
                                  .arg(FWindow->width())
                                  .arg(FWindow->height()));
        const QString text = b->text();
        if (text.isEmpty())
            return;
        // The tab bar's and the tool bar's own buttons are the style's.
        if (b->objectName().startsWith(QLatin1String("qt_")))
            return;
        Raw(b, text);
        const QFontMetrics fm(b->font());
        int need = TextWidth(fm, text);
        int have = b->width();
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) {
            need = b->sizeHint().width();
        } else if (auto *tb = qobject_cast<QToolButton *>(b)) {
            if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return;
            if (tb->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tb->icon().isNull())
                need += tb->iconSize().width() + 4;
            need += 4;
        } else {
            need += 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2;
            if (!b->icon().isNull())
                need += b->iconSize().width() + 4;
        }
        if (need > have)
            Add(b, text, QStringLiteral("needs %1 px, has %2").arg(need).arg(have));
        if (fm.height() * TextLines(text) > b->height())
            Add(b, text, QStringLiteral("needs %1 px of height, has %2").arg(fm.height() * TextLines(text)).arg(b->height()));
    }

    void CheckLabel(QLabel *l)
    {
        QString text = l->text();
        if (text.isEmpty() || (l->pixmap().isNull() == false))
            return;
        if (Qt::mightBeRichText(text) && l->textFormat() != Qt::PlainText) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        Raw(l, text);
        if (l->wordWrap() || l->objectName().startsWith(QLatin1String("qt_")))
            return;
        const QFontMetrics fm(l->font());
        const QRect room = l->contentsRect();
        const int need = TextWidth(fm, text) + 2 * l->margin() + (l->indent() > 0 ? l->indent() : 0);
        if (need > room.width() + 1)
            Add(l, text, QStringLiteral("needs %1 px, has %2").arg(need).arg(room.width()));
        const int needH = fm.height() * TextLines(text);
        if (needH > room.height() + 2)
            Add(l, text, QStringLiteral("needs %1 px of height, has %2").arg(needH).arg(room.height()));
    }

    void CheckGroupBox(QGroupBox *g)
    {
        const QString text = g->title();
        if (text.isEmpty())
            return;
        Raw(g, text);
        const int need = TextWidth(QFontMetrics(g->font()), text) + (g->isCheckable() ? 20 : 8);
        if (need > g->width())
            Add(g, text, QStringLiteral("needs %1 px, has %2").arg(need).arg(g->width()));
    }

    void CheckTabBar(QTabBar *t)
    {
        const QFontMetrics fm(t->font());
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            const QString text = t->tabText(i);
            if (text.isEmpty())
                continue;
            Raw(t, text);
            const int need = TextWidth(fm, text) + (t->tabIcon(i).isNull() ? 0 : t->iconSize().width());
            if (need > t->tabRect(i).width())
                Add(t, text, QStringLiteral("tab needs %1 px, has %2").arg(need).arg(t->tabRect(i).width()));
            // What the tab draws: its rectangle less the style's room beside the text.
            const int room = t->tabRect(i).width() - t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t)
                             - (t->tabIcon(i).isNull() ? 0 : t->iconSize().width() + 4);
            Drawn(t, text, fm, room, t->elideMode(), QStringLiteral("tab"));
            // A tab the bar has no room for is cut at its edge or scrolled out of sight.
            const QRect r = t->tabRect(i);
            if (r.left() < 0 || r.right() >= t->width())
                Add(t, text, QStringLiteral("tab lies at %1 to %2, the tab bar is %3 px wide")
                                 .arg(r.left()).arg(r.right()).arg(t->width()));
        }
    }

    // A one-line text in `room` pixels as the widget draws it: elided (or cut, for a
    // widget that does not elide) when it does not fit.
    void Drawn(const QWidget *w, const QString &text, const QFontMetrics &fm, int room, Qt::TextElideMode mode,
               const QString &what)
    {
        const QString plain = Plain(text);
        if (plain.contains(QLatin1Char('\n')) || room <= 0)
            return;
        const QString drawn = fm.elidedText(plain, mode == Qt::ElideNone ? Qt::ElideRight : mode, room);
        if (drawn != plain)
            Add(w, text, QStringLiteral("%1 reads \"%2\"").arg(what, drawn));
    }

    // A text that wraps in `room` pixels: no word of it is broken inside (a Korean
    // word is broken between any two syllables where a line ends).
    void WordsWhole(const QWidget *w, const QString &text, const QFontMetrics &fm, int room, const QString &what)
    {
        if (room <= 0)
            return;
        for (const QString &line : Plain(text).split(QLatin1Char('\n')))
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (HasHangul(word) && fm.horizontalAdvance(word) > room)
                    Add(w, text, QStringLiteral("%1 breaks the word \"%2\" (%3 px in %4)")
                                     .arg(what, word).arg(fm.horizontalAdvance(word)).arg(room));
    }

    void CheckHeader(QHeaderView *h)
    {
        QAbstractItemModel *m = h->model();
        if (!m)
            return;
        auto *grid = qobject_cast<TGridHeaderView *>(h);
        const QFontMetrics fm(h->font());
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        if (grid)
            for (const TGridBand &band : grid->Bands()) {
                Raw(h, band.Caption);
                for (const QString &part : band.Parts)
                    Raw(h, part);
                CheckBand(grid, band, fm, margin);
            }
        const int count = h->orientation() == Qt::Horizontal ? m->columnCount() : m->rowCount();
        for (int s = 0; s < count; ++s) {
            if (h->isSectionHidden(s) || h->sectionSize(s) <= 0)
                continue;
            const QString text = m->headerData(s, h->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            // A column caption under a band of a header that draws bands only is not shown
            // (the band's caption, checked above, is).
            if (grid && grid->BandsOnly() && grid->BandOf(s) >= 0)
                continue;
            Raw(h, text);
            if (h->orientation() == Qt::Horizontal) {
                const int need = TextWidth(fm, text) + margin;
                if (need > h->sectionSize(s) + 1)
                    Add(h, text, QStringLiteral("column header needs %1 px, has %2").arg(need).arg(h->sectionSize(s)));
                // The main window's panels show every column of their grids in sight:
                // none lies beyond the grid's right edge, in part or whole.
                const int right = h->sectionViewportPosition(s) + h->sectionSize(s);
                if (FTextsOnly && right > h->viewport()->width() + 1)
                    Add(h, text, QStringLiteral("column lies at %1 to %2, the grid shows %3 px")
                                     .arg(h->sectionViewportPosition(s)).arg(right).arg(h->viewport()->width()));
                const int room = h->sectionSize(s) - margin;
                if (h->defaultAlignment() & Qt::TextWordWrap)
                    WordsWhole(h, text, fm, room, QStringLiteral("column header"));
                else
                    Drawn(h, text, fm, room, h->textElideMode(), QStringLiteral("column header"));
            } else {
                const int need = TextWidth(fm, text) + margin;
                if (need > h->width() + 1)
                    Add(h, text, QStringLiteral("row header needs %1 px, has %2").arg(need).arg(h->width()));
                const int needH = fm.height() * TextLines(text);
                if (needH > h->sectionSize(s) + 1)
                    Add(h, text, QStringLiteral("row header needs %1 px of height, has %2").arg(needH).arg(h->sectionSize(s)));
            }
        }
    }

    // Cells whose texts the window writes itself (a table widget's labels and states):
    // each shown whole in its cell.
    void CheckCells(QTableWidget *t)
    {
        const QFontMetrics fm(t->font());
        const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->isRowHidden(r))
                continue;
            for (int c = 0; c < t->columnCount(); ++c) {
                const QTableWidgetItem *item = t->item(r, c);
                if (t->isColumnHidden(c) || !item || item->text().isEmpty())
                    continue;
                const int w = t->columnWidth(c) * t->columnSpan(r, c);
                const int h = t->rowHeight(r) * t->rowSpan(r, c);
                const QString text = item->text();
                const int need = TextWidth(QFontMetrics(item->font()), text) + margin;
                if (need > w + 1)
                    Add(t, text, QStringLiteral("cell needs %1 px, has %2").arg(need).arg(w));
                if (fm.height() * TextLines(text) > h + 1)
                    Add(t, text, QStringLiteral("cell needs %1 px of height, has %2").arg(fm.height() * TextLines(text)).arg(h));
            }
        }
    }

    // A band's caption against the room the band has: its columns' width and the band
    // row's height; a caption with parts has its upper lines over the whole band and
    // each part in its share of the width below them.
    void CheckBand(TGridHeaderView *h, const TGridBand &band, const QFontMetrics &fm, int margin)
    {
        int width = 0;
        for (int col : band.Columns)
            if (col >= 0 && col < h->count() && !h->isSectionHidden(col))
                width += h->sectionSize(col);
        if (width <= 0 || band.Caption.isEmpty())
            return;
        const int height = h->BandHeight();
        auto fits = [&](const QString &text, int w, int hgt, const QString &what) {
            const int need = TextWidth(fm, text) + margin;
            if (need > w + 1)
                Add(h, text, QStringLiteral("%1 needs %2 px, has %3").arg(what).arg(need).arg(w));
            const int needH = fm.height() * TextLines(text);
            if (needH > hgt + 1)
                Add(h, text, QStringLiteral("%1 needs %2 px of height, has %3").arg(what).arg(needH).arg(hgt));
        };
        if (band.Parts.isEmpty()) {
            // A wrapping band breaks its caption over its two lines, between words.
            if (!h->BandWrapForTest())
                fits(band.Caption, width, height, QStringLiteral("band"));
            else
                WordsWhole(h, band.Caption, fm, width - margin, QStringLiteral("band"));
            return;
        }
        QStringList lines = band.Caption.split(QLatin1Char('\n'));
        lines.removeLast();
        const int top = lines.isEmpty() ? 0 : height * int(lines.size()) / int(lines.size() + 1);
        if (!lines.isEmpty())
            fits(lines.join(QLatin1Char('\n')), width, top, QStringLiteral("band"));
        const int n = int(band.Parts.size());
        for (int i = 0; i < n; ++i)
            fits(band.Parts.at(i), width * (i + 1) / n - width * i / n, height - top, QStringLiteral("band part"));
    }

    void CheckGridRows(QAbstractItemView *v)
    {
        if (!qobject_cast<QTableView *>(v) && !qobject_cast<QTreeView *>(v))
            return;
        if (qobject_cast<QHeaderView *>(v))
            return;
        const int rows = v->model() ? v->model()->rowCount(v->rootIndex()) : 0;
        int rowHeight = 0;
        if (auto *t = qobject_cast<QTableView *>(v))
            rowHeight = rows > 0 ? t->rowHeight(0) : t->verticalHeader()->defaultSectionSize();
        else
            rowHeight = rows > 0 ? qMax(v->sizeHintForRow(0), 1) : v->fontMetrics().height() + 4;
        if (rowHeight <= 0)
            return;
        const int want = rows > 0 && rows < 5 ? rows : 5;
        int have = v->viewport()->height() / rowHeight;
        // Rows of a table of unequal heights are counted as they lie.
        if (auto *t = qobject_cast<QTableView *>(v); t && rows > 0) {
            int used = 0;
            have = 0;
            for (int r = 0; r < rows && used + t->rowHeight(r) <= v->viewport()->height(); ++r) {
                used += t->rowHeight(r);
                ++have;
            }
            if (have == rows)
                have += (v->viewport()->height() - used) / t->verticalHeader()->defaultSectionSize();
        }
        if (have < want)
            Add(v, QString(), QStringLiteral("grid shows %1 rows (%2 px for rows of %3 px), wants %4")
                                  .arg(have)
                                  .arg(v->viewport()->height())
                                  .arg(rowHeight)
                                  .arg(want));
    }
};

// The lists of a history window searched as the operator searches them on opening
// (today's period, the selection), so that their cells are read with rows in them.
void SearchHistoryLists(QWidget *w)
{
    for (THistoryPanel *panel : w->findChildren<THistoryPanel *>())
        panel->Search();
    QCoreApplication::processEvents();
}

void CloseWindow(QWidget *w)
{
    QPointer<QWidget> guard(w);
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    if (guard && guard->isVisible())
        guard->close();
    QCoreApplication::processEvents();
    if (guard && guard->isVisible()) {
        guard->hide();
        guard->deleteLater();
    }
}

} // namespace

class TestAllWindows : public QObject, public TConsoleUnderTest
{
    Q_OBJECT

    // The main window's menu bar and tool bar row, in screen coordinates.
    QRect MainBars() const
    {
        QRect bars;
        for (const QWidget *w : {static_cast<QWidget *>(main->menuBar()),
                                 main->findChild<QWidget *>(QStringLiteral("tbMain"))})
            if (w && w->isVisible())
                bars |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        return bars;
    }

    // Opens one window through `open`, checks it when it shows (a modal one while it
    // is open), and closes it. Findings, or the reason nothing opened.
    QStringList OpenAndCheck(const QString &name, const std::function<void()> &open)
    {
        const TRawTexts raw;
        const TLanguageTexts lang;
        const int language = TsiLangDispatcher::instance()->ActiveLanguage();
        const QSet<QWidget *> before = ShownWindows();
        QStringList findings;
        bool checked = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || before.contains(modal) || checked)
                return;
            poll.stop();
            checked = true;
            QTest::qWait(50);
            SearchHistoryLists(modal);
            TWindowCheck check(modal, name, raw, lang, language);
            check.SetMainBars(MainBars());
            check.CheckAll();
            findings << check.Findings();
            CloseWindow(modal);
        });
        const int boxesBefore = boxes->count();
        poll.start();
        open();
        poll.stop();
        if (!checked) {
            QCoreApplication::processEvents();
            const QSet<QWidget *> opened = ShownWindows() - before;
            for (QWidget *w : opened) {
                if (!QTest::qWaitForWindowExposed(w))
                    findings << name + ": the window is not shown";
                QTest::qWait(50);
                SearchHistoryLists(w);
                TWindowCheck check(w, name, raw, lang, language);
                check.SetMainBars(MainBars());
                check.CheckAll();
                findings << check.Findings();
            }
            for (QWidget *w : opened)
                CloseWindow(w);
            if (opened.isEmpty()) {
                QString why = name + QStringLiteral(": no window opened");
                if (boxes->count() > boxesBefore)
                    why += QStringLiteral(" (box: %1 %2)").arg(boxes->last().caption, boxes->last().text);
                findings << why;
            }
        }
        TWindowRegistry::CloseAllForTest();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return findings;
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartConsole(kDb, kGroup, kLc);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Today's history of the demo city (events, operator actions, detector data
        // and the rest), which the history windows search on opening.
        QProcess gen;
        gen.start(QStringLiteral("python3"), {TestDb::sourceDir() + QStringLiteral("/db/mariadb/gen-demo-history.py"),
                                              QStringLiteral("--day"), QDate::currentDate().toString(Qt::ISODate),
                                              QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--events"),
                                              QStringLiteral("400"), QStringLiteral("--signal-lcs"), QStringLiteral("0")});
        QVERIFY2(gen.waitForFinished(TestDb::kProgramWaitMs) && gen.exitCode() == 0,
                 gen.readAllStandardError().constData());
        QString error;
        QVERIFY2(TestDb::runScript(QString::fromLatin1(kDb), QString::fromUtf8(gen.readAllStandardOutput()), &error),
                 qPrintable(error));
        // The demo city's names are data, read in either language.
        QSqlQuery names(dm->Con());
        for (const char *sql : {"SELECT INT_NAME FROM SCS_M_INTLC", "SELECT SA_NAME FROM SCS_M_SAOPERATE"}) {
            QVERIFY2(names.exec(QString::fromLatin1(sql)), qPrintable(names.lastError().text()));
            while (names.next())
                if (!names.value(0).toString().trimmed().isEmpty())
                    TLanguageTexts::DataNames() << names.value(0).toString().trimmed();
        }
        // The operator's role name is data as well.
        TLanguageTexts::DataNames() << dm->G_APP_USER.RoleName;
        // Longer names first, so that a name holding another is taken whole.
        std::sort(TLanguageTexts::DataNames().begin(), TLanguageTexts::DataNames().end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
    }

    void cleanupTestCase() { StopConsole(); }

    // The main window itself (tool bar, trees, side tabs, monitor and panels) in both
    // languages, at the operator's whole screen.
    void mainWindowReadsWhole_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QSize>("size");
        // The side panel at the map's right edge opened by this item, if any.
        QTest::addColumn<QString>("panel");
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        const int ko = TsiLangDispatcher::LangKorean;
        const int en = TsiLangDispatcher::LangEnglish;
        QTest::newRow("ko, whole screen") << ko << screen << QString();
        QTest::newRow("en, whole screen") << en << screen << QString();
        QTest::newRow("ko, the demo's window") << ko << QSize(1580, 970) << QString();
        QTest::newRow("en, the demo's window") << en << QSize(1580, 970) << QString();
        for (const char *panel : {"actOpenVIPControl", "actOpenTrafficInfo"}) {
            QTest::newRow(qPrintable(QStringLiteral("ko, the demo's window, %1").arg(QLatin1String(panel))))
                << ko << QSize(1580, 970) << QString::fromLatin1(panel);
            QTest::newRow(qPrintable(QStringLiteral("en, the demo's window, %1").arg(QLatin1String(panel))))
                << en << QSize(1580, 970) << QString::fromLatin1(panel);
        }
    }
    void mainWindowReadsWhole()
    {
        QFETCH(int, language);
        QFETCH(QSize, size);
        QFETCH(QString, panel);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        main->setGeometry(QRect(QGuiApplication::primaryScreen()->availableGeometry().topLeft(), size));
        // The side panel open as the operator opens it (trees and legend tabs).
        main->SetAreaBrowserOpen(true);
        if (!panel.isEmpty()) {
            main->Action(panel)->trigger(); // opens the panel at the map's edge
            QWidget *grid = main->findChild<QWidget *>(panel == QLatin1String("actOpenVIPControl") ? QStringLiteral("gtvVIPCtrl")
                                                                                                : QStringLiteral("gtvTrafficInfo"));
            QVERIFY(grid);
            QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && grid->width() > 100, 30000);
        }
        QTest::qWait(100);
        const TRawTexts raw;
        const TLanguageTexts lang;
        TWindowCheck check(main.get(), QStringLiteral("TfrmMain"), raw, lang, language);
        check.SetTextsOnly(true);
        check.CheckAll();
        if (!panel.isEmpty())
            main->Action(panel)->trigger(); // and closes it
        main->SetAreaBrowserOpen(false);
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QVERIFY2(check.Findings().isEmpty(), qPrintable("\n" + check.Findings().join(QLatin1Char('\n'))));
    }

    void everyWindowFitsAndReadsWhole_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("windowClass");
        // The main window's actions that open a window (their class registered, or a
        // window the main window keeps itself), then the classes that only other
        // windows open.
        QStringList rows;
        QSet<QString> classes;
        QList<QPair<QString, QString>> targets;
        for (const TMainActionDef &d : MainActionDefs()) {
            const QString cls = QString::fromLatin1(d.WindowClass);
            const QString name = QString::fromLatin1(d.Name);
            // (A class nothing registered may still be a dialog of the main window's own;
            // an item that only says its window is not there yet is skipped below.)
            if (d.Pattern == opResident || !cls.isEmpty())
                targets << qMakePair(name, cls);
            if (!cls.isEmpty())
                classes.insert(cls);
        }
        targets << qMakePair(QStringLiteral("actOpenTCDV_M"), QStringLiteral("TfrmTCDV_M"));
        classes.insert(QStringLiteral("TfrmTCDV_M"));
        for (const QString &cls : TMainOpeners::Classes())
            if (!classes.contains(cls))
                targets << qMakePair(QString(), cls);
        for (int language : {int(TsiLangDispatcher::LangKorean), int(TsiLangDispatcher::LangEnglish)})
            for (const auto &t : targets)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(language == 1 ? "ko" : "en",
                                                                    t.first.isEmpty() ? t.second : t.first)))
                    << language << t.first << t.second;
    }
    void everyWindowFitsAndReadsWhole()
    {
        QFETCH(int, language);
        QFETCH(QString, action);
        QFETCH(QString, windowClass);
        TsiLangDispatcher::instance()->SetActiveLanguage(language);
        main->SelectionForTest()->SetSelection(kGroup, kLc);
        const QString name = windowClass.isEmpty() ? action : windowClass;
        QStringList findings;
        if (!action.isEmpty()) {
            QAction *a = main->Action(action);
            QVERIFY2(a, qPrintable(action));
            const int before = boxes->count();
            findings = OpenAndCheck(name, [a] { a->trigger(); });
            const QString notReady = siText(QStringLiteral("TfrmMain"), QStringLiteral("IDS_WindowNotReady"));
            if (!TMainOpeners::IsRegistered(windowClass) && boxes->count() > before && boxes->last().text == notReady) {
                TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
                QSKIP("the window is not built yet (the item says so)");
            }
        } else {
            // A window only other windows open: opened through its registration the way
            // an opener does, handed the selection.
            const QByteArray cls = windowClass.toLatin1();
            const TMainActionDef def{"", opOwned, cls.constData(), hoGroupAndLc, "", false, false};
            TOpenContext ctx;
            ctx.Main = main.get();
            ctx.Owner = main.get();
            ctx.SA_ID = kGroup;
            ctx.TCDV_ID = kLc;
            ctx.Caption = siText(windowClass, QStringLiteral("Caption"));
            findings = OpenAndCheck(name, [&] { OpenActionWindow(def, ctx, main->LcInfoSet(), main->geometry()); });
        }
        TsiLangDispatcher::instance()->SetActiveLanguage(TsiLangDispatcher::LangKorean);
        QVERIFY2(findings.isEmpty(), qPrintable("\n" + findings.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char *argv[])
{
    InitMapViewRuntime(); // windows with a map page
    // The operator's screen.
    const QByteArray config = MainTest::ScreenConfigFile(kScreenWidth, kScreenHeight);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    QApplication app(argc, argv);
    TestAllWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_all_windows.moc"
