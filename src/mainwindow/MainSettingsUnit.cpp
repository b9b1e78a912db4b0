/*
 * Reads and writes the main window's INI settings: Read turns the FORM, DISP-INDEX, MAP and
 * MOVE-EDIT-WIN sections into a TMainFormSettings, filling in defaults and clamping ranges, and
 * Write stores them back together with the COM-ENV layer flags. ReadForWindow and WriteForWindow
 * wrap these around the data module's INI file and globals. The first places the window and copies
 * the map start, mini-map and arrow size into the data module; the second gathers the module's
 * layer flags. WindowPlace takes the window's rectangle in the form ReadForWindow restores, so a
 * save followed by a read gives back the same place.
 */
#include "mainwindow/MainSettingsUnit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/services/Quorval.h"
#include "core/db/untDM.h"

namespace MainSettings {

namespace {

// Read and Write share these section names, so each key is read from the section it is written to.
const QString kForm = QStringLiteral("FORM");
const QString kDisp = QStringLiteral("DISP-INDEX");
const QString kMap = QStringLiteral("MAP");
const QString kEnv = QStringLiteral("COM-ENV");

// Marker classes in the order of the legend's boxes (Tags 0 to 4).
const char *const kClassKey[5] = {"MI", "CI", "SCI", "RAMP", "VIRTUAL"};
// State shapes (Tags) of the legend.
const int kStateTags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 255};

// Stored colour numbers used as defaults by both DefaultLegend and Read, so a missing key and a
// fresh legend agree.
constexpr quint32 kSaColor = 16511472;
constexpr quint32 kSaSelectedColor = 14680063;
constexpr quint32 kGreenMvmt = 6146608;
constexpr quint32 kYellowMvmt = 8454143;

// Reads an integer with the default as fallback and keeps only its low 24 bits, so a stored
// 0x01000005 reaches TColorToQColor as 0x000005.
QColor readColor(const TIniFile &ini, const QString &key, quint32 def)
{
    const int v = ini.ReadInteger(kDisp, key, int(def));
    return TColorToQColor(quint32(v) & 0x00FFFFFFu);
}

// The inverse of readColor: the QColor is turned back into its colour number under DISP-INDEX.
void writeColor(TIniFile &ini, const QString &key, const QColor &c)
{
    ini.WriteInteger(kDisp, key, int(QColorToTColor(c)));
}

} // namespace

// Starts from the legend type's defaults and overrides the group colours, opacity and size, the
// shape and size of the five marker classes, the movement colours and the movement-number flag.
// These are the values Read falls back on, key by key.
TMapLegend DefaultLegend()
{
    TMapLegend l = TMapLegend::Defaults();
    l.Status = TLcStatusColors::Defaults();
    l.SAColor = TColorToQColor(kSaColor);
    l.SASelectedColor = TColorToQColor(kSaSelectedColor);
    l.SAOpacity = 16;
    l.SASize = 50;
    for (int i = 0; i < 5; ++i) {
        l.ShapeIndex[i] = 0;
        l.Size[i] = 15;
    }
    l.GreenMvmt = TColorToQColor(kGreenMvmt);
    l.YellowMvmt = TColorToQColor(kYellowMvmt);
    l.ShowMvmtNo = true;
    return l;
}

TMainFormSettings Read(const TIniFile &ini, const QSize &screen, int maxZoom)
{
    TMainFormSettings s;
    // A maximised window skips HEIGHT and WIDTH, so the centring below uses the struct defaults of
    // 1024 by 684.
    s.Maximized = ini.ReadBool(kForm, QStringLiteral("FORM_MAXIMIZE"), false);
    if (!s.Maximized) {
        s.Height = ini.ReadInteger(kForm, QStringLiteral("HEIGHT"), 684);
        s.Width = ini.ReadInteger(kForm, QStringLiteral("WIDTH"), 1024);
    }
    // The default place centres the window: on a 1920 by 1080 screen a 1024 by 684 window gets
    // Left 960 - 512 = 448 and Top 540 - 342 = 198.
    s.Top = ini.ReadInteger(kForm, QStringLiteral("TOP"), screen.height() / 2 - s.Height / 2);
    s.Left = ini.ReadInteger(kForm, QStringLiteral("LEFT"), screen.width() / 2 - s.Width / 2);

    TMapLegend &l = s.Legend;
    // The legend is reset to the defaults first, so any field not read below keeps its default.
    l = DefaultLegend();
    l.SAColor = readColor(ini, QStringLiteral("SA_DEFAULT_COLOR"), kSaColor);
    l.SASelectedColor = readColor(ini, QStringLiteral("SA_SELECTED_COLOR"), kSaSelectedColor);
    // Stored numbers are clamped to their control's range: SA_OPACITY 25 becomes 20 and SA_SIZE 0
    // becomes 1.
    l.SAOpacity = qBound(0, ini.ReadInteger(kDisp, QStringLiteral("SA_OPACITY"), 16), 20);
    l.SASize = qBound(1, ini.ReadInteger(kDisp, QStringLiteral("SA_SIZE"), 50), 100);
    for (int i = 0; i < 5; ++i) {
        const QString k = QString::fromLatin1(kClassKey[i]);
        // Keys are built from the class names, for example MI_TYPE and MI_SIZE for box 0.
        l.ShapeIndex[i] = qBound(0, ini.ReadInteger(kDisp, k + QStringLiteral("_TYPE"), 0), 10);
        l.Size[i] = qBound(1, ini.ReadInteger(kDisp, k + QStringLiteral("_SIZE"), 15), 50);
    }
    // Each state tag has its own key and its own default colour from TLcStatusColors.
    for (int tag : kStateTags)
        l.Status.SetByTag(tag, readColor(ini, TLcStatusColors::IniKey(tag), TLcStatusColors::DefaultColorNumber(tag)));
    l.ShowMvmtNo = ini.ReadBool(kDisp, QStringLiteral("SHOW_MOVENO"), true);
    l.GreenMvmt = readColor(ini, QStringLiteral("GREEN_MVMT_COLOR"), kGreenMvmt);
    l.YellowMvmt = readColor(ini, QStringLiteral("YELLOW_MVMT_COLOR"), kYellowMvmt);

    s.MapLat = ini.ReadString(kMap, QStringLiteral("LAT"), QStringLiteral("37.1567595259605"));
    s.MapLng = ini.ReadString(kMap, QStringLiteral("LNG"), QStringLiteral("127.06632614135742"));
    s.MapZoom = ini.ReadString(kMap, QStringLiteral("ZOOM"), QStringLiteral("18"));
    // Only a zoom that parses as an integer and exceeds maxZoom is lowered: "20" with maxZoom 19
    // becomes "19". Unparsable text, or a zoom at or below the limit, is kept as read.
    bool ok = false;
    const int zoom = s.MapZoom.trimmed().toInt(&ok);
    if (ok && zoom > maxZoom)
        s.MapZoom = QString::number(maxZoom);
    s.MiniMapWidth = ini.ReadInteger(kMap, QStringLiteral("MINIMAP_WIDTH"), 250);
    s.MiniMapHeight = ini.ReadInteger(kMap, QStringLiteral("MINIMAP_HEIGHT"), 250);
    s.MiniMapZoomLevel = ini.ReadInteger(kMap, QStringLiteral("MINIMAP_ZOOM_LEVEL"), 5);
    // The arrow size comes from its own section, which Write never writes back.
    s.MvmtSize = ini.ReadInteger(QStringLiteral("MOVE-EDIT-WIN"), QStringLiteral("MOVE_SIZE"), 10);
    return s;
}

void Write(TIniFile &ini, const TMainFormSettings &s, const TLayerFlags &flags)
{
    // Width and height are written even for a maximised window, although Read ignores them then.
    ini.WriteBool(kForm, QStringLiteral("FORM_MAXIMIZE"), s.Maximized);
    ini.WriteInteger(kForm, QStringLiteral("HEIGHT"), s.Height);
    ini.WriteInteger(kForm, QStringLiteral("WIDTH"), s.Width);
    ini.WriteInteger(kForm, QStringLiteral("TOP"), s.Top);
    ini.WriteInteger(kForm, QStringLiteral("LEFT"), s.Left);

    const TMapLegend &l = s.Legend;
    writeColor(ini, QStringLiteral("SA_DEFAULT_COLOR"), l.SAColor);
    writeColor(ini, QStringLiteral("SA_SELECTED_COLOR"), l.SASelectedColor);
    ini.WriteInteger(kDisp, QStringLiteral("SA_OPACITY"), l.SAOpacity);
    ini.WriteInteger(kDisp, QStringLiteral("SA_SIZE"), l.SASize);
    for (int i = 0; i < 5; ++i) {
        const QString k = QString::fromLatin1(kClassKey[i]);
        ini.WriteInteger(kDisp, k + QStringLiteral("_TYPE"), l.ShapeIndex[i]);
        ini.WriteInteger(kDisp, k + QStringLiteral("_SIZE"), l.Size[i]);
    }
    for (int tag : kStateTags)
        writeColor(ini, TLcStatusColors::IniKey(tag), l.Status.ByTag(tag));
    ini.WriteBool(kDisp, QStringLiteral("SHOW_MOVENO"), l.ShowMvmtNo);
    writeColor(ini, QStringLiteral("GREEN_MVMT_COLOR"), l.GreenMvmt);
    writeColor(ini, QStringLiteral("YELLOW_MVMT_COLOR"), l.YellowMvmt);

    // A blank latitude or longitude, including one made only of spaces, leaves the stored value in
    // place; ZOOM is always written.
    if (!s.MapLat.trimmed().isEmpty())
        ini.WriteString(kMap, QStringLiteral("LAT"), s.MapLat);
    if (!s.MapLng.trimmed().isEmpty())
        ini.WriteString(kMap, QStringLiteral("LNG"), s.MapLng);
    ini.WriteString(kMap, QStringLiteral("ZOOM"), s.MapZoom);

    // The layer flags come from the caller's TLayerFlags, not from s.
    ini.WriteBool(kEnv, QStringLiteral("NODE_VISIBLE"), flags.Node);
    ini.WriteBool(kEnv, QStringLiteral("LINK_VISIBLE"), flags.Link);
    ini.WriteBool(kEnv, QStringLiteral("TFDT_VISIBLE"), flags.Tfdt);
    ini.WriteBool(kEnv, QStringLiteral("TCDV_VISIBLE"), flags.Tcdv);
    ini.WriteBool(kEnv, QStringLiteral("SA_VISIBLE"), flags.SA);
    ini.WriteBool(kEnv, QStringLiteral("LC_VISIBLE"), flags.LC);
    ini.WriteBool(kEnv, QStringLiteral("MVMT_VISIBLE"), flags.Mvmt);
}

TMainFormSettings ReadForWindow(QWidget *window)
{
    TIniFile ini(DM->IniFileName());
    // Falls back from the window's screen to the primary screen, and to 1024 by 768 when neither
    // exists.
    QScreen *scr = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = scr ? scr->size() : QSize(1024, 768);
    const TMainFormSettings s = Read(ini, screenSize, DM->G_MAP_MAX_ZOOM);
    // The place is the content's (as WindowPlace saves it), brought onto a screen when
    // it lies off every one (a screen removed since the last run).
    if (s.Maximized) {
        // The window is moved before it is maximised, so it maximises on the screen it was moved
        // to.
        window->move(s.Left, s.Top);
        EnsureValidDisplay(window);
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else {
        window->setGeometry(s.Left, s.Top, s.Width, s.Height);
        EnsureValidDisplay(window);
    }
    // Only the map start, mini-map and arrow size go into the data module; the legend and the rest
    // stay in the returned settings.
    DM->G_MAP_INIT_LAT = s.MapLat;
    DM->G_MAP_INIT_LNG = s.MapLng;
    DM->G_MAP_INIT_ZOOM = s.MapZoom;
    DM->G_MINIMAP_WIDTH = s.MiniMapWidth;
    DM->G_MINIMAP_HEIGHT = s.MiniMapHeight;
    DM->G_MINIMAP_ZOOM_LEVEL = s.MiniMapZoomLevel;
    DM->G_MVMT_SIZE = s.MvmtSize;
    return s;
}

TMainFormSettings WindowPlace(const QWidget *window)
{
    TMainFormSettings s;
    // For a maximised window the normal geometry is taken, so the saved size is the one it returns
    // to when un-maximised.
    s.Maximized = window->isMaximized();
    // The content's rectangle, the one ReadForWindow restores: saving the frame's corner
    // and restoring it as the content's moved the window up by a title bar every run.
    const QRect g = window->isMaximized() ? window->normalGeometry() : window->geometry();
    s.Width = g.width();
    s.Height = g.height();
    s.Left = g.left();
    s.Top = g.top();
    return s;
}

void WriteForWindow(const TMainFormSettings &s)
{
    TIniFile ini(DM->IniFileName());
    // The seven layer flags are copied from the data module's globals; Write stores them under
    // COM-ENV.
    TLayerFlags f;
    f.Node = DM->G_NODE_VISIBLE;
    f.Link = DM->G_LINK_VISIBLE;
    f.Tfdt = DM->G_TFDT_VISIBLE;
    f.Tcdv = DM->G_TCDV_VISIBLE;
    f.SA = DM->G_SA_VISIBLE;
    f.LC = DM->G_LC_VISIBLE;
    f.Mvmt = DM->G_MVMT_VISIBLE;
    Write(ini, s, f);
}

} // namespace MainSettings
