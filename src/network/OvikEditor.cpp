#include "network/OvikEditor.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "core/db/SchemaColumns.h"
#include "core/texts/siLang.h"
#include "foundation/Cp949.h"
#include "foundation/JsEscape.h"
#include "network/NetJson.h"

namespace {

QString Field(const QStringList &f, int n) // f2..f7 of a controller message
{
    const int i = n - 2;
    return i >= 0 && i < f.size() ? f.at(i) : QString();
}

QVariant LengthCell(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A whole number typed into an identifier cell, as a script number.
QString IdNum(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? JsNum(v) : QStringLiteral("0");
}

// UTF-8 text as the body of a single-quoted script string. The double quotes of a
// layer's JSON text (hundreds of thousands in a city's) stay as they are, so the
// page reads the string without an escape in most of it; backslashes, single
// quotes, line ends, the line separators and "<" and ">" (no "</script>" in a
// script) are escaped.
QByteArray SingleQuotedBody(const QByteArray &utf8)
{
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 64 + 16);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.at(i));
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '<': out += "\\u003C"; break;
        case '>': out += "\\u003E"; break;
        default:
            if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8.at(i + 1)) == 0x80
                && (static_cast<unsigned char>(utf8.at(i + 2)) == 0xA8 || static_cast<unsigned char>(utf8.at(i + 2)) == 0xA9)) {
                out += static_cast<unsigned char>(utf8.at(i + 2)) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
            } else if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

// A stored node or link as the page's store keeps it: its properties (an object,
// its member names and their values' texts) and its points' numbers (longitude,
// latitude, ...). Only a feature the page would take into its store is packed: an
// object whose properties are an object (no member named "__proto__", which a
// script object does not take as a name) and whose geometry is a Point (nodes) or
// a LineString of at least one point (links), each position at least two numbers
// (the first two are the point). Anything else goes to the page as it is.
struct TPackedFeature
{
    QList<QByteArray> Names;
    QByteArray Values; // the values' texts, each followed by a comma
    QByteArray Id;     // the text of the last identifier's value ("null" when none)
    QByteArray Coords; // the numbers' texts, each followed by a comma
    int Points = 0;
    qsizetype Size() const { return Values.size() + Id.size() + Coords.size() + 5; }
};

bool PackPosition(const TNetJson &p, TPackedFeature *out)
{
    if (!p.IsArray() || p.Items().size() < 2 || !p.Items()[0].IsNumber() || !p.Items()[1].IsNumber())
        return false;
    out->Coords += p.Items()[0].RawText();
    out->Coords += ',';
    out->Coords += p.Items()[1].RawText();
    out->Coords += ',';
    ++out->Points;
    return true;
}

bool PackFeature(const TNetJson &f, bool node, TPackedFeature *out)
{
    if (!f.IsObject())
        return false;
    const TNetJson *props = f.Member("properties"), *geometry = f.Member("geometry");
    if (!props || !props->IsObject() || !geometry || !geometry->IsObject())
        return false;
    const TNetJson *type = geometry->Member("type"), *coords = geometry->Member("coordinates");
    if (!type || !type->IsString() || type->RawText() != (node ? "Point" : "LineString") || !coords
        || !coords->IsArray())
        return false;
    if (node) {
        if (!PackPosition(*coords, out))
            return false;
    } else {
        if (coords->Items().empty())
            return false;
        for (const TNetJson &p : coords->Items())
            if (!PackPosition(p, out))
                return false;
    }
    const char *idName = node ? "NODE_ID" : "LINK_ID";
    out->Id = "null";
    for (const auto &m : props->Members()) {
        if (m.first == "__proto__")
            return false;
        out->Names << m.first;
        const QByteArray value = m.second.Write();
        out->Values += value;
        out->Values += ',';
        if (m.first == idName)
            out->Id = value;
    }
    return true;
}

// A piece of packed features of one list of property names, written as the page's
// ovikAddPacked reads it: the text {"n":[names],"i":[identifier of each],
// "c":[points of each],"p":[longitude, latitude, ... as the layer writes them]},
// which the page reads as the piece comes, and beside it the text of the values,
// [values, feature after feature], which it reads only when a feature's properties
// are first asked for. (The page's JSON reader takes a flat array of numbers faster
// than any other form tried, base64 of the numbers' bytes included.)
struct TPackedPiece
{
    QList<QByteArray> Names;
    QByteArray Values, Ids, Counts, Coords;
    int Count = 0;
    qsizetype Size() const { return Values.size() + Ids.size() + Counts.size() + Coords.size() + 40; }
    void Add(TPackedFeature f)
    {
        if (!Count)
            Names = std::move(f.Names);
        Values += f.Values;
        Ids += f.Id + ',';
        Counts += QByteArray::number(f.Points) + ',';
        Coords += f.Coords;
        ++Count;
    }
    static QByteArray List(QByteArray items)
    {
        if (items.endsWith(','))
            items.chop(1);
        return '[' + items + ']';
    }
    QByteArray Text() const
    {
        QByteArray names;
        for (const QByteArray &n : Names) {
            if (!names.isEmpty())
                names += ',';
            names += TNetJson::Str(QString::fromUtf8(n)).Write();
        }
        return "{\"n\":[" + names + "],\"i\":" + List(Ids) + ",\"c\":" + List(Counts) + ",\"p\":" + List(Coords)
            + '}';
    }
    QByteArray ValuesText() const { return List(Values); }
};

} // namespace

QString OvikDrawTextsScript(const std::function<QString(const QString &key)> &text)
{
    // Where each text goes in the plug-in's table, and its key in the language table.
    static const char *const places[][2] = {
        {"draw.toolbar.actions.title", "strDrawCancelTitle"},
        {"draw.toolbar.actions.text", "strDrawCancel"},
        {"draw.toolbar.finish.title", "strDrawFinishTitle"},
        {"draw.toolbar.finish.text", "strDrawFinish"},
        {"draw.toolbar.undo.title", "strDrawUndoTitle"},
        {"draw.toolbar.undo.text", "strDrawUndo"},
        {"draw.toolbar.buttons.polyline", "strDrawLink"},
        {"draw.toolbar.buttons.circlemarker", "strDrawNode"},
        {"draw.toolbar.buttons.marker", "strDrawTfdt"},
        {"draw.handlers.circlemarker.tooltip.start", "strDrawNodeTip"},
        {"draw.handlers.marker.tooltip.start", "strDrawTfdtTip"},
        {"draw.handlers.polyline.error", "strDrawLinkCross"},
        {"draw.handlers.polyline.tooltip.start", "strDrawLinkStart"},
        {"draw.handlers.polyline.tooltip.cont", "strDrawLinkCont"},
        {"draw.handlers.polyline.tooltip.end", "strDrawLinkEnd"},
        {"edit.toolbar.actions.save.title", "strEditSaveTitle"},
        {"edit.toolbar.actions.save.text", "strEditSave"},
        {"edit.toolbar.actions.cancel.title", "strEditCancelTitle"},
        {"edit.toolbar.actions.cancel.text", "strEditCancel"},
        {"edit.toolbar.actions.clearAll.title", "strEditClearAllTitle"},
        {"edit.toolbar.actions.clearAll.text", "strEditClearAll"},
        {"edit.toolbar.buttons.edit", "strEditObjects"},
        {"edit.toolbar.buttons.editDisabled", "strEditNoObjects"},
        {"edit.toolbar.buttons.remove", "strRemoveObjects"},
        {"edit.toolbar.buttons.removeDisabled", "strRemoveNoObjects"},
        {"edit.handlers.edit.tooltip.text", "strEditTip"},
        {"edit.handlers.edit.tooltip.subtext", "strEditSubTip"},
        {"edit.handlers.remove.tooltip.text", "strRemoveTip"},
    };
    QString script = QStringLiteral(" (function (d) { if (!d) { return; } ");
    for (const auto &place : places)
        script += QStringLiteral("d.%1 = %2; ").arg(QLatin1String(place[0]), JsStr(text(QLatin1String(place[1]))));
    return script + QStringLiteral("})(window.L && L.drawLocal); ");
}

QString TOvikEditorModel::ObjectTable(int layer)
{
    switch (layer) {
    case OvikLayer::Node: return QStringLiteral("nodeObj");
    case OvikLayer::Link: return QStringLiteral("linkObj");
    case OvikLayer::Tfdt: return QStringLiteral("tfdtObj");
    case OvikLayer::Tcdv: return QStringLiteral("tcdvObj");
    default: return QString();
    }
}

QString TOvikEditorModel::KindText(int layer)
{
    switch (layer) {
    case OvikLayer::Node: return QStringLiteral("node");
    case OvikLayer::Link: return QStringLiteral("link");
    case OvikLayer::Tfdt: return QStringLiteral("tfdt");
    case OvikLayer::Tcdv: return QStringLiteral("tcdv");
    default: return QString();
    }
}

int TOvikEditorModel::LayerOfKind(const QString &kind)
{
    for (int l = OvikLayer::Node; l <= OvikLayer::Tcdv; ++l)
        if (KindText(l) == kind) return l;
    return 0;
}

int TOvikEditorModel::FindByKey(int layer, qint64 key) const
{
    const QList<TNetRow> &rows = Rows(layer);
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).KeyValue == key) return i;
    return -1;
}

int TOvikEditorModel::FindByID(int layer, const QString &id) const
{
    const QList<TNetRow> &rows = Rows(layer);
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).ID == id) return i;
    return -1;
}

bool TOvikEditorModel::PageMessage(const QString &name, const QVariantList &args)
{
    auto arg = [&](int i) { return i < args.size() ? args.at(i) : QVariant(); };
    // The layers' ends; the page's own end is not the model's (false).
    if (FLoad.Handle(name, args, nullptr, nullptr, TMapPageHost{}) == TMapPageLink::psLoadStep) {
        if (FLoad.LastLayer().isEmpty()) return false;
        if (FLoad.LastLayer() == KindText(OvikLayer::Tfdt))
            ApplyKept(OvikLayer::Tfdt);
        // the page has drawn the layer's stored objects: the rows kept edited go over them
        if (const QString kept = KeptScript(LayerOfKind(FLoad.LastLayer())); !kept.isEmpty())
            Script(kept);
        if (FLoad.LastLayer() == KindText(OvikLayer::Link) && F.LinkLoaded) F.LinkLoaded();
        Changed(0);
        return true;
    }
    if (name == QLatin1String("mouseMove")) {
        Lat = JsNum(arg(0).toDouble());
        Lng = JsNum(arg(1).toDouble());
        return true;
    }
    if (name == QLatin1String("zoomEnd")) {
        Zoom = QString::number(arg(0).toInt());
        return true;
    }
    if (name == QLatin1String("gridBeginUpdateEx") || name == QLatin1String("gridEndUpdateEx")) {
        const int layer = arg(0).toInt();
        const bool begin = name == QLatin1String("gridBeginUpdateEx");
        QList<int> layers;
        if (layer == OvikLayer::All) layers = {1, 2, 3};
        else if (layer >= 1 && layer <= 4) layers = {layer};
        for (int l : layers) {
            int &depth = FUpdate[Index(l)];
            depth = begin ? depth + 1 : qMax(0, depth - 1);
            if (!begin) Changed(l);
        }
        return true;
    }
    if (name == QLatin1String("selectLayer")) {
        SelectedLayer = arg(0).toString();
        int panel = 0;
        if (SelectedLayer == QLatin1String("node") || SelectedLayer == QLatin1String("link")) panel = OvikLayer::Node;
        else if (SelectedLayer == QLatin1String("tfdt")) panel = OvikLayer::Tfdt;
        else if (SelectedLayer == QLatin1String("tcdv")) panel = OvikLayer::Tcdv;
        if (panel && F.ActivatePanel) F.ActivatePanel(panel);
        return true;
    }
    if (name == QLatin1String("controller")) {
        QStringList fields;
        for (int i = 2; i < 8; ++i) fields << arg(i).toString();
        Controller(arg(0).toInt(), arg(1).toInt(), fields);
        return true;
    }
    return false;
}

void TOvikEditorModel::Controller(int layer, int operation, const QStringList &f)
{
    if (layer == OvikLayer::All) {
        if (operation == 6 && F.Focus)
            for (int l = OvikLayer::Node; l <= OvikLayer::Tfdt; ++l) F.Focus(l, -1, false);
        return;
    }
    if (layer < OvikLayer::Node || layer > OvikLayer::Tcdv) return;
    QList<TNetRow> &rows = Rows(layer);
    ++FUpdate[Index(layer)];
    auto fill = [&](TNetRow &r) {
        r.ID = Field(f, 2);
        if (layer == OvikLayer::Link) {
            r.FNode = Field(f, 3);
            r.TNode = Field(f, 4);
            r.Length = LengthCell(Field(f, 5));
            r.Detail = Field(f, 6);
        } else {
            if (layer != OvikLayer::Tcdv) r.Name = Field(f, 3);
            r.Lat = Field(f, 4);
            r.Lng = Field(f, 5);
        }
        r.KeyValue = Field(f, 7).toLongLong();
        r.TmpID = r.ID;
    };
    bool keyOk = false;
    const qint64 key = Field(f, 7).toLongLong(&keyOk);
    const int row = keyOk ? FindByKey(layer, key) : -1;
    // A stored node or link the operator moved, reshaped or deleted on the page
    // before its loader answered has no row yet: the operation waits for the row.
    if (row < 0 && keyOk && (operation == 3 || operation == 4 || operation == 8)
        && (layer == OvikLayer::Node || layer == OvikLayer::Link) && !FLoaderAnswered[Index(layer)]) {
        FPending[Index(layer)].append({operation, f});
        --FUpdate[Index(layer)];
        return;
    }
    auto focus = [&](int r, bool selected) { if (F.Focus) F.Focus(layer, r, selected); };
    switch (operation) {
    case 1: {
        TNetRow r;
        fill(r);
        rows.append(r);
        break;
    }
    case 2: {
        TNetRow r;
        fill(r);
        r.State = QStringLiteral("I");
        rows.prepend(r);
        FEdited[Index(layer)] = true;
        focus(0, false);
        break;
    }
    case 3:
        if (row < 0) break;
        focus(row, false);
        FEdited[Index(layer)] = true;
        if (layer == OvikLayer::Link) {
            rows[row].FNode = Field(f, 3);
            rows[row].TNode = Field(f, 4);
            rows[row].Length = LengthCell(Field(f, 5));
            rows[row].Detail = Field(f, 6);
        } else {
            rows[row].Lat = Field(f, 4);
            rows[row].Lng = Field(f, 5);
        }
        rows[row].State = rows[row].State == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("M");
        break;
    case 4:
        if (row < 0) break;
        if (rows[row].State == QLatin1String("I")) {
            rows.removeAt(row);
        } else {
            rows[row].State = QStringLiteral("D");
            FEdited[Index(layer)] = true;
        }
        break;
    case 5:
    case 6:
        if (row >= 0) focus(row, operation == 5);
        break;
    case 7:
        if (layer == OvikLayer::Link && row >= 0) {
            rows[row].Length = LengthCell(Field(f, 5));
            rows[row].Detail = Field(f, 6);
        }
        break;
    case 8:
        if (row < 0) break;
        if (rows[row].State != QLatin1String("D")) {
            rows[row].TmpState = rows[row].State;
            rows[row].State = QStringLiteral("D");
        } else {
            rows[row].State = rows[row].TmpState;
            rows[row].TmpState.clear();
        }
        FEdited[Index(layer)] = true;
        break;
    default:
        break;
    }
    --FUpdate[Index(layer)];
    const bool oneRow = row >= 0 && row < rows.size() && operation != 1 && operation != 2
        && !(operation == 4 && rows.at(row).KeyValue != key);
    if (oneRow)
        RowChanged(layer, row);
    else
        Changed(layer);
}

void TOvikEditorModel::CellEdited(int layer, int row, TOvikCol col, const QString &value)
{
    if (layer < OvikLayer::Node || layer > OvikLayer::Tcdv || row < 0 || row >= Rows(layer).size()) return;
    TNetRow &r = Rows(layer)[row];
    switch (col) {
    case TOvikCol::ID: r.ID = OvikIdText(value); break;
    case TOvikCol::Name: r.Name = value; break;
    case TOvikCol::Lat: r.Lat = value; break;
    case TOvikCol::Lng: r.Lng = value; break;
    case TOvikCol::FNode: r.FNode = OvikIdText(value); break;
    case TOvikCol::TNode: r.TNode = OvikIdText(value); break;
    case TOvikCol::Length: r.Length = LengthCell(value); break;
    case TOvikCol::Detail: r.Detail = value; break;
    }
    if (r.State.isEmpty()) r.State = QStringLiteral("I");
    else if (r.State == QLatin1String("N")) r.State = QStringLiteral("M");
    if (r.State != QLatin1String("N")) FEdited[Index(layer)] = true;

    const QString obj = ObjectTable(layer);
    const QString key = JsNum(r.KeyValue);
    const QString head = QStringLiteral("%1[%2]").arg(obj, key);
    if (layer == OvikLayer::Link) {
        if (col == TOvikCol::ID) {
            const QString v = IdNum(value);
            Script(QStringLiteral(" var l = %1; l.feature.properties.LINK_ID = %2; if (linkSeq < %2) linkSeq = %2; "
                                  "l.bindTooltip(l.feature.properties.LINK_ID.toString()); ").arg(head, v));
        } else {
            Script(QStringLiteral(" %1.feature.properties.%2 = %3; ")
                       .arg(head, col == TOvikCol::FNode ? QStringLiteral("FNODE") : QStringLiteral("TNODE"),
                            JsStr(col == TOvikCol::FNode ? r.FNode : r.TNode)));
        }
        RowChanged(layer, row);
        return;
    }
    const QString idName = layer == OvikLayer::Node ? QStringLiteral("NODE_ID") : QStringLiteral("TFDT_ID");
    const QString nameName = layer == OvikLayer::Node ? QStringLiteral("NODE_NAME") : QStringLiteral("TFDT_NAME");
    if (col == TOvikCol::ID && layer == OvikLayer::Tcdv) {
        Script(QStringLiteral(" var l = %1; l.feature.properties.TCDV_ID = %2; if (tcdvSeq < %2) tcdvSeq = %2; "
                              "l.bindTooltip(l.feature.properties.TCDV_ID); ").arg(head, IdNum(value)));
    } else if (col == TOvikCol::ID) {
        // Detectors have no counter of their own: nodeSeq follows both.
        // The tooltip shows the name and number as text (libs/ovik-text.js), never as markup.
        Script(QStringLiteral(" var l = %1; l.feature.properties.%3 = %2; if (nodeSeq < %2) nodeSeq = %2; "
                              "l.bindTooltip(ovikNameTip(l.feature.properties.%4, l.feature.properties.%3)); ")
                   .arg(head, IdNum(value), idName, nameName));
    } else if (col == TOvikCol::Name && layer != OvikLayer::Tcdv) {
        Script(QStringLiteral(" var l = %1; l.feature.properties.%4 = %2; "
                              "l.bindTooltip(ovikNameTip(l.feature.properties.%4, l.feature.properties.%3)); ")
                   .arg(head, JsStr(value), idName, nameName));
    } else {
        const QString lat = JsNumText(r.Lat), lng = JsNumText(r.Lng);
        Script(QStringLiteral(" %1.setLatLng(L.latLng(%2,%3)); %1.feature.geometry = [%2, %3]; ").arg(head, lat, lng));
    }
    RowChanged(layer, row);
}

QString TOvikEditorModel::PanScript(int layer, int row) const
{
    if (row < 0 || row >= Rows(layer).size()) return QString();
    return QStringLiteral(
               " var layer = %1[%2]; map.addLayer(layer); var latlng; if (layer instanceof L.LinkPolyline) "
               "{ latlng = layer.getCenter() } else latlng = layer.getLatLng(); map.panTo(latlng); "
               "if (! map.hasLayer(imhereMarker)) { imhereMarker = L.marker(latlng, {icon: L.AwesomeMarkers.icon("
               "{icon: \"arrow-down\", prefix: \"glyphicon\", markerColor: \"darkblue\"}) }).addTo(map) .bounce(3); "
               "setTimeout(function () { map.removeLayer(imhereMarker) }, 3000);} ")
        .arg(ObjectTable(layer), JsNum(Rows(layer).at(row).KeyValue));
}

QString TOvikEditorModel::CounterScript(int layer, qint64 number)
{
    const QString counter = layer == OvikLayer::Node ? QStringLiteral("nodeSeq")
                            : layer == OvikLayer::Link ? QStringLiteral("linkSeq")
                                                       : QString();
    if (counter.isEmpty()) return QString();
    return QStringLiteral(" if (%1 < %2) %1 = %2; ").arg(counter, JsNum(number));
}

QStringList TOvikEditorModel::LayerHandover(const QString &nodeLayer, const QString &linkLayer, int zoomOffset,
                                           int appPort, qsizetype pieceBytes)
{
    QStringList out;
    LayerHandover(nodeLayer, linkLayer, zoomOffset, appPort, pieceBytes, [&out](const QString &s) { out << s; });
    return out;
}

namespace {
// The pieces of a run of one layer's features, in their order, and the highest
// stored number among them.
struct TPieceRun
{
    QStringList Scripts;
    qint64 Highest = 0;
};

// Makes the pieces of features [first, last) of a scanned layer: packed ones where
// the features allow, the others as their text.
TPieceRun MakePieceRun(int kind, const TNetJson::TFeatureSpans &spans, size_t first, size_t last,
                       const char *idName, qsizetype pieceBytes)
{
    TPieceRun run;
    const QByteArray kindText = QByteArray::number(kind);
    // The piece being made: either plain features (the text of their array, for
    // the page's collection reader) or packed ones (one list of property names,
    // their values, the number of points of each and the points' numbers).
    QByteArray plain;
    TPackedPiece packed;
    const auto flushPlain = [&] {
        if (plain.isEmpty())
            return;
        run.Scripts << QString::fromUtf8(" ovikAddFeatures(" + kindText + ", '[" + SingleQuotedBody(plain) + "]'); ");
        plain.clear();
    };
    const auto flushPacked = [&] {
        if (packed.Count == 0)
            return;
        run.Scripts << QString::fromUtf8(" ovikAddPacked(" + kindText + ", '" + SingleQuotedBody(packed.Text()) + "', '"
                                         + SingleQuotedBody(packed.ValuesText()) + "'); ");
        packed = TPackedPiece();
    };
    // The run's features stand one after another in the scanned text: read as one
    // array (its texts shared as in one reading of the layer).
    if (first >= last)
        return run;
    const QByteArray text = "{\"f\":["
        + QByteArray::fromRawData(spans.Text.constData() + spans.Items[first].Begin,
                                  spans.Items[last - 1].End - spans.Items[first].Begin)
        + "]}";
    TNetJson rest;
    TNetJson::ParseItems(text, "f", [&](TNetJson &f) {
        if (const TNetJson *props = f.IsObject() ? f.Member("properties") : nullptr; props && props->IsObject()) {
            const TNetJson *id = props->Member(idName);
            if (id && (id->IsString() || id->IsNumber()) && OvikCellFits(TOvikCol::ID, id->Text()))
                run.Highest = qMax(run.Highest, id->Text().toLongLong());
        }
        TPackedFeature p;
        if (PackFeature(f, kind == OvikLayer::Node, &p)) {
            flushPlain();
            if (packed.Count && (packed.Names != p.Names || packed.Size() + p.Size() > pieceBytes))
                flushPacked();
            packed.Add(std::move(p));
            return true;
        }
        const QByteArray bytes = f.Write();
        flushPacked();
        if (!plain.isEmpty() && plain.size() + bytes.size() + 1 > pieceBytes)
            flushPlain();
        if (!plain.isEmpty())
            plain += ',';
        plain += bytes;
        return true;
    }, &rest);
    flushPlain();
    flushPacked();
    return run;
}

// Features a run holds: a city's layer is made by a few threads, each taking the
// next run, and its pieces go out in order as each run is done.
constexpr size_t kPieceRunFeatures = 8192;
} // namespace

void TOvikEditorModel::LayerHandover(const QString &nodeLayer, const QString &linkLayer, int zoomOffset, int appPort,
                                     qsizetype pieceBytes, const std::function<void(const QString &script)> &take)
{
    // Each layer's text is first read through once (a text that does not read to its
    // end gives none), which tells where each feature stands; the features are then
    // made into pieces in runs, on as many threads as the machine spares, and each
    // piece goes to `take` in the layer's order as soon as its run is done (the
    // first while the rest of a city's layer is still being made). The link layer
    // is read through beside the nodes' pieces.
    const auto scan = [](const QString &text, const char *idName) {
        TNetJson::TFeatureSpans spans;
        const bool read = TNetJson::ScanFeatures(text.toUtf8(), idName, &spans);
        return std::make_pair(read, std::move(spans));
    };
    auto linkScan = std::async(std::launch::async, scan, linkLayer, "LINK_ID");
    take(QStringLiteral(" ovikBeginLayers(%1, %2); ").arg(zoomOffset).arg(appPort));
    const int makers = qBound(1, QThread::idealThreadCount() - 1, 4);
    QString counters;
    const auto layer = [&](int kind, const std::pair<bool, TNetJson::TFeatureSpans> &scanned, const char *idName) {
        qint64 highest = 0;
        const TNetJson::TFeatureSpans &spans = scanned.second;
        const size_t count = scanned.first ? spans.Items.size() : 0;
        const size_t runs = (count + kPieceRunFeatures - 1) / kPieceRunFeatures;
        const auto runOf = [&](size_t r) {
            return MakePieceRun(kind, spans, r * kPieceRunFeatures, qMin(count, (r + 1) * kPieceRunFeatures), idName,
                                pieceBytes);
        };
        const auto give = [&](const TPieceRun &run) {
            highest = qMax(highest, run.Highest);
            for (const QString &s : run.Scripts) take(s);
        };
        if (runs <= 1 || makers <= 1) {
            for (size_t r = 0; r < runs; ++r) give(runOf(r));
        } else {
            std::vector<std::promise<TPieceRun>> made(runs);
            std::vector<std::future<TPieceRun>> done;
            done.reserve(runs);
            for (auto &m : made) done.push_back(m.get_future());
            std::atomic<size_t> next{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < makers && size_t(t) < runs; ++t)
                threads.emplace_back([&] {
                    for (size_t r; (r = next++) < runs;) made[r].set_value(runOf(r));
                });
            for (auto &d : done) give(d.get());
            for (auto &t : threads) t.join();
        }
        take(QStringLiteral(" ovikEndLayer(%1); ").arg(kind));
        counters += CounterScript(kind, highest);
    };
    layer(OvikLayer::Node, scan(nodeLayer, "NODE_ID"), "NODE_ID");
    layer(OvikLayer::Link, linkScan.get(), "LINK_ID");
    take(QStringLiteral(" ovikEndLayers(); ") + counters);
}

namespace {
// Whether row `a` comes before row `b` as the loaders read the layer's table.
bool LoadedBefore(int layer, const TNetRow &a, const TNetRow &b)
{
    if (layer == OvikLayer::Link)
        return a.ID.toLongLong() > b.ID.toLongLong();
    return a.ID < b.ID;
}
bool SavedState(const TNetRow &r)
{
    return r.State == QLatin1String("I") || r.State == QLatin1String("M") || r.State == QLatin1String("D");
}
} // namespace

QList<TNetRow> TOvikEditorModel::SavedRows(int layer, const QList<TNetRow> &before, QList<TNetRow> stored,
                                           QList<qsizetype> *from)
{
    const auto less = [layer](const TNetRow &a, const TNetRow &b) { return LoadedBefore(layer, a, b); };
    std::stable_sort(stored.begin(), stored.end(), less);
    QList<TNetRow> out;
    out.reserve(before.size() + stored.size());
    if (from) {
        from->clear();
        from->reserve(before.size() + stored.size());
    }
    auto next = stored.cbegin();
    const auto addStored = [&](const TNetRow &r) {
        out << r;
        if (from)
            *from << -1;
    };
    for (qsizetype i = 0; i < before.size(); ++i) {
        const TNetRow &r = before.at(i);
        if (SavedState(r))
            continue;
        for (; next != stored.cend() && less(*next, r); ++next)
            addStored(*next);
        out << r;
        if (from)
            *from << i;
    }
    for (; next != stored.cend(); ++next)
        addStored(*next);
    return out;
}

QString TOvikEditorModel::SavedObjectsScript(int layer, const QList<TNetRow> &before, const QList<TNetRow> &stored,
                                             const QByteArray &features)
{
    QStringList drop;
    for (const TNetRow &r : before)
        if (SavedState(r))
            drop << JsNum(r.KeyValue);
    qint64 highest = 0;
    for (const TNetRow &r : stored)
        highest = std::max(highest, r.ID.toLongLong());
    return QStringLiteral(" ovikSaved(%1, [%2], %3); ")
               .arg(QString::number(layer), drop.join(QLatin1Char(',')), JsStr(QString::fromUtf8(features)))
        + (stored.isEmpty() ? QString() : CounterScript(layer, highest));
}

void TOvikEditorModel::TakeSaved(int layer, QList<TNetRow> rows)
{
    Rows(layer) = std::move(rows);
    FEdited[Index(layer)] = false;
    FPending[Index(layer)].clear();
    Changed(layer);
}

qint64 TOvikEditorModel::HighestDrawnID(int layer) const
{
    qint64 highest = 0;
    for (const TNetRow &r : Rows(layer))
        if (r.State == QLatin1String("I") && OvikCellFits(TOvikCol::ID, r.ID)) highest = qMax(highest, r.ID.toLongLong());
    return highest;
}

QString TOvikEditorModel::LengthScript(int row) const
{
    const QList<TNetRow> &rows = Rows(OvikLayer::Link);
    if (row < 0 || row >= rows.size()) return QString();
    const QString key = JsNum(rows.at(row).KeyValue);
    return QStringLiteral(" window.controller(LINK, CALC, \"\", \"\", \"\", linkObj[%1].length_in_meters().toString(), "
                          "wkt.fromObject(linkObj[%1].toGeoJSON().geometry).write(), \"%1\") ")
        .arg(key);
}

QStringList TOvikEditorModel::LengthRequests(int top, int visible) const
{
    QStringList out;
    const QList<TNetRow> &rows = Rows(OvikLayer::Link);
    if (top < 0 || top >= rows.size()) return out;
    for (int i = top; i <= top + visible && i < rows.size(); ++i)
        if (rows.at(i).Length.isNull()) out << LengthScript(i);
    return out;
}

void TOvikEditorModel::ResetLoad()
{
    FLoad.Restart();
    for (int i = 0; i < 4; ++i) {
        FEdited[i] = false;
        FUpdate[i] = 0;
        FRows[i].clear();
        FLoaderAnswered[i] = false;
        FPending[i].clear();
    }
    for (int l = OvikLayer::Node; l <= OvikLayer::Tcdv; ++l) Changed(l);
    Changed(0);
}

void TOvikEditorModel::LoaderFailed(int layer)
{
    // no rows will come: what waited for them is dropped
    FLoaderAnswered[Index(layer)] = true;
    FPending[Index(layer)].clear();
    FLoad.LayerEnded(KindText(layer), nullptr);
    Changed(0);
}

void TOvikEditorModel::SetLoaded(int layer, const QList<TNetRow> &rows)
{
    // What the operator drew before the loader answered stays, above the stored
    // rows (where new rows go). The page numbers what is drawn from 1 until the
    // loader tells it the highest stored number, so a drawn object may carry a
    // stored object's number and key: its row stays all the same (the save's
    // duplicate check then asks for another number). A row the page sent as
    // stored (state N) of an object the loader also brings is the loader's.
    QList<TNetRow> merged;
    if (!Rows(layer).isEmpty()) { // the loader's keys are looked at only when rows are there
        QSet<qint64> loaded;
        loaded.reserve(rows.size());
        for (const TNetRow &r : rows)
            loaded.insert(r.KeyValue);
        for (const TNetRow &r : std::as_const(Rows(layer)))
            if (r.State != QLatin1String("N") || !loaded.contains(r.KeyValue))
                merged << r;
    }
    // the loader's rows as they came when nothing drawn stays (no copy of a city's rows)
    if (merged.isEmpty()) {
        Rows(layer) = rows;
    } else {
        merged << rows;
        Rows(layer) = std::move(merged);
    }
    FLoaderAnswered[Index(layer)] = true;
    // The rows are shown first (the loader's rows as they came, after the drawn
    // ones); then the page's operations on stored objects that came before their
    // rows, each of which changes its one row.
    Changed(layer);
    ApplyKept(layer);
    const QList<TPendingOp> pending = std::exchange(FPending[Index(layer)], {});
    for (const TPendingOp &op : pending)
        Controller(layer, op.Operation, op.Fields);
}

void TOvikEditorModel::ApplyKept(int layer)
{
    const QList<TNetRow> &kept = FKept[Index(layer)];
    if (kept.isEmpty())
        return;
    // (kept until the next save: a load the window starts again by itself keeps them too)
    NetworkData::PutKept(Rows(layer), kept);
    FEdited[Index(layer)] = true;
    Changed(layer);
}

QString TOvikEditorModel::KeptScript(int layer) const
{
    QString out;
    if (layer < OvikLayer::Node || layer > OvikLayer::Tfdt)
        return out;
    for (const TNetRow &k : FKept[Index(layer)]) {
        const QString head = QStringLiteral(" ovikKept(%1, %2").arg(layer).arg(JsNum(k.KeyValue));
        if (k.State == QLatin1String("D")) {
            out += head + QStringLiteral(", null); ");
            continue;
        }
        QStringList points;
        if (layer == OvikLayer::Link) {
            QList<TNetVertex> vertices = k.Detail.isEmpty() ? FKeptShapes.value(k.TmpID) : QList<TNetVertex>();
            QString error;
            if (k.Detail.isEmpty() || NetworkData::ParseVertexText(k.Detail, &vertices, &error))
                for (const TNetVertex &v : std::as_const(vertices))
                    points << QStringLiteral("[%1,%2]").arg(JsNumText(v.Lat), JsNumText(v.Lng));
        } else {
            points << QStringLiteral("[%1,%2]").arg(JsNumText(k.Lat), JsNumText(k.Lng));
        }
        const bool link = layer == OvikLayer::Link;
        out += head
            + QStringLiteral(", %1, %2, %3, [%4]); ")
                  .arg(JsStr(k.ID), JsStr(link ? k.FNode : k.Name), JsStr(link ? k.TNode : QString()),
                       points.join(QLatin1Char(',')));
    }
    // The page numbers what is drawn next from the highest stored number its loader
    // told it: a kept row drawn before the save (its key above that number) keeps
    // its key, and no object drawn later takes it.
    qint64 top = 0;
    for (const TNetRow &k : FKept[Index(layer)])
        top = qMax(top, k.KeyValue);
    const char *seq = layer == OvikLayer::Node ? "nodeSeq" : layer == OvikLayer::Link ? "linkSeq" : "tfdtSeq";
    if (top > 0)
        out += QStringLiteral(" if (%1 < %2) { %1 = %2; } ").arg(QLatin1String(seq), JsNum(top));
    return out;
}

namespace {

// A number as the page keys its object, without a copy: a well-formed number
// without its leading zeros ("012" is 12), any other text as it is.
QStringView IdKey(const QString &v)
{
    if (!OvikCellFits(TOvikCol::ID, v))
        return v;
    qsizetype lead = 0;
    while (lead + 1 < v.size() && v.at(lead) == QLatin1Char('0'))
        ++lead;
    return QStringView(v).mid(lead);
}

bool Blank(const QString &v)
{
    return QStringView(v).trimmed().isEmpty();
}

} // namespace

bool TOvikEditorModel::Validate(const QString &requiredMsg, const QString &duplicateMsg, int *layer, int *row,
                                QString *msg) const
{
    for (int l = OvikLayer::Node; l <= OvikLayer::Tfdt; ++l) {
        const QList<TNetRow> &rows = Rows(l);
        // Only the rows the operator changed are checked (a city's stored links are
        // 100,000 rows, of which a save changes a few): each without a required
        // value, or whose number another row of the layer holds too.
        QList<int> edited;
        for (int i = 0; i < rows.size(); ++i) {
            const QString &state = rows.at(i).State;
            if (!state.isEmpty() && state != QLatin1String("N"))
                edited << i;
        }
        if (edited.isEmpty())
            continue;
        const auto missing = [l](const TNetRow &r) {
            return l == OvikLayer::Link ? Blank(r.ID) || Blank(r.FNode) || Blank(r.TNode)
                                        : Blank(r.ID) || Blank(r.Name) || Blank(r.Lat) || Blank(r.Lng);
        };
        // How many rows hold each changed row's number, counted in one pass over
        // the layer that makes no text: one number written two ways ("12", "012")
        // is one object on the page.
        QHash<QStringView, int> holders;
        holders.reserve(edited.size());
        for (int i : std::as_const(edited))
            if (!missing(rows.at(i)))
                holders.insert(IdKey(rows.at(i).ID), 0);
        if (!holders.isEmpty())
            for (const TNetRow &r : rows) {
                const auto h = holders.find(IdKey(r.ID));
                if (h != holders.end())
                    ++*h;
            }
        for (int i : std::as_const(edited)) {
            const TNetRow &r = rows.at(i);
            const bool gap = missing(r);
            if (gap || holders.value(IdKey(r.ID)) > 1) {
                *layer = l;
                *row = i;
                *msg = gap ? requiredMsg : duplicateMsg;
                return false;
            }
        }
    }
    return true;
}

bool OvikInWorld(double lat, double lng)
{
    return std::fabs(lat) <= 90.0 && std::fabs(lng) <= 180.0; // false for NaN too
}

int OvikFirstNameNotCp949(const QList<TNetRow> &rows)
{
    for (int r = 0; r < rows.size(); ++r) {
        const QString &state = rows.at(r).State;
        if ((state == QLatin1String("I") || state == QLatin1String("M")) && !Cp949Fits(rows.at(r).Name))
            return r;
    }
    return -1;
}

QString TOvikEditorModel::NameColumnOf(int layer)
{
    return layer == OvikLayer::Node ? QStringLiteral("NODE_NAME")
        : layer == OvikLayer::Tfdt  ? QStringLiteral("TFDT_NAME")
                                    : QString();
}

bool TOvikEditorModel::FirstNameNotFitting(int *layer, int *row) const
{
    for (int l : {OvikLayer::Node, OvikLayer::Tfdt}) {
        const TTextColumnWidth width = SchemaTextColumn(
            l == OvikLayer::Node ? QStringLiteral("SCS_M_NODE") : QStringLiteral("SCS_M_TFDT"), NameColumnOf(l));
        const QList<TNetRow> &rows = Rows(l);
        for (int i = 0; i < rows.size(); ++i) {
            const QString &state = rows.at(i).State;
            if ((state == QLatin1String("I") || state == QLatin1String("M")) && !TextFits(width, rows.at(i).Name)) {
                *layer = l;
                *row = i;
                return true;
            }
        }
    }
    return false;
}

int TOvikEditorModel::FirstNameNotCp949() const
{
    return OvikFirstNameNotCp949(Rows(OvikLayer::Node));
}

QList<int> TOvikEditorModel::StoredNamesNotCp949(const QList<TNetRow> &nodes)
{
    QList<int> out;
    for (int r = 0; r < nodes.size(); ++r)
        if ((nodes.at(r).State == QLatin1String("N") || nodes.at(r).State.isEmpty()) && !Cp949Fits(nodes.at(r).Name))
            out << r;
    return out;
}

bool TOvikEditorModel::FirstOutsideWorld(int *layer, int *row) const
{
    for (int l = OvikLayer::Node; l <= OvikLayer::Tfdt; ++l) {
        const QList<TNetRow> &rows = Rows(l);
        for (int i = 0; i < rows.size(); ++i) {
            const TNetRow &r = rows.at(i);
            if (r.State != QLatin1String("I") && r.State != QLatin1String("M"))
                continue;
            bool outside = false;
            if (l == OvikLayer::Link) {
                // a vertex text that does not parse is the save's to refuse, with its message
                QList<TNetVertex> vertices;
                QString error;
                if (!r.Detail.isEmpty() && NetworkData::ParseVertexText(r.Detail, &vertices, &error))
                    for (const TNetVertex &v : std::as_const(vertices)) {
                        bool okLat = false, okLng = false;
                        const double lat = NetworkData::CoordinateOf(v.Lat, &okLat);
                        const double lng = NetworkData::CoordinateOf(v.Lng, &okLng);
                        outside = outside || (okLat && okLng && !OvikInWorld(lat, lng));
                    }
            } else {
                bool okLat = false, okLng = false;
                const double lat = NetworkData::CoordinateOf(r.Lat.trimmed(), &okLat);
                const double lng = NetworkData::CoordinateOf(r.Lng.trimmed(), &okLng);
                outside = okLat && okLng && !OvikInWorld(lat, lng);
            }
            if (outside) {
                *layer = l;
                *row = i;
                return true;
            }
        }
    }
    return false;
}

namespace {

// Identifiers (and a link's node numbers) are whole numbers 0 to 9999999999,
// coordinates digits, a point and digits.
const QString kIdPattern = QStringLiteral("[0-9]{1,10}");
const QString kCoordPattern = QStringLiteral("[0-9]+\\.[0-9]+");

QString PatternOf(TOvikCol c)
{
    switch (c) {
    case TOvikCol::ID:
    case TOvikCol::FNode:
    case TOvikCol::TNode: return kIdPattern;
    case TOvikCol::Lat:
    case TOvikCol::Lng: return kCoordPattern;
    default: return QString();
    }
}

} // namespace

QString OvikIdText(const QString &v)
{
    const QStringView key = IdKey(v);
    return key.size() == v.size() ? v : key.toString();
}

QString OvikListedKeys(const QStringList &keys, int most, const QString &moreFormat)
{
    if (keys.size() <= most)
        return keys.join(QStringLiteral(", "));
    return keys.mid(0, most).join(QStringLiteral(", ")) + QLatin1Char(' ') + moreFormat.arg(keys.size() - most);
}

QString OvikStaleQuestion(const QStringList &nodes, const QStringList &links, const QStringList &tfdts,
                          bool othersSaved, const TOvikNamedRows &gone, const TOvikNamedRows &taken,
                          const TOvikRenumbered &renumbered, const TOvikNamedRows &withThem)
{
    const auto tx = [](const char *key) {
        return TsiLangDispatcher::instance()->Text(QStringLiteral("TFormOvikEditor"), QLatin1String(key));
    };
    QStringList lines;
    // at most twenty numbers a line: the box keeps its buttons on the screen
    constexpr int kMost = 20;
    const auto list = [&](const QStringList &keys, const char *key) {
        if (!keys.isEmpty())
            lines << tx(key).arg(OvikListedKeys(keys, kMost, tx("strStaleMore")));
    };
    const auto without = [](QStringList keys, const QStringList &named) {
        for (const QString &k : named)
            keys.removeAll(k);
        return keys;
    };
    const auto section = [&](const char *head, const QStringList &n, const QStringList &l, const QStringList &t) {
        if (n.isEmpty() && l.isEmpty() && t.isEmpty())
            return;
        lines << tx(head);
        list(n, "strStaleNodes");
        list(l, "strStaleLinks");
        list(t, "strStaleTfdts");
    };
    // "old -> new" of each renumbered row, in the order the rows are named
    const auto moved = [](const QStringList &keys, const QHash<QString, QString> &to) {
        QStringList out;
        for (const QString &k : keys)
            if (to.contains(k))
                out << QStringLiteral("%1 \u2192 %2").arg(k, to.value(k));
        return out;
    };
    const auto notMoved = [](QStringList keys, const QHash<QString, QString> &to) {
        keys.removeIf([&to](const QString &k) { return to.contains(k); });
        return keys;
    };
    section("strStaleChanged", notMoved(without(without(nodes, gone.Nodes), taken.Nodes), renumbered.Nodes),
            notMoved(without(without(links, gone.Links), taken.Links), renumbered.Links),
            notMoved(without(without(tfdts, gone.Tfdts), taken.Tfdts), renumbered.Tfdts));
    section("strStaleRenumbered", moved(nodes, renumbered.Nodes), moved(links, renumbered.Links),
            moved(tfdts, renumbered.Tfdts));
    section("strStaleDeleted", gone.Nodes, gone.Links, gone.Tfdts);
    section("strStaleTaken", taken.Nodes, taken.Links, taken.Tfdts);
    lines << tx("strStaleOverwrite");
    if (othersSaved) {
        lines << tx("strStaleNoSavesOthers");
        section("strStaleNoWithThem", withThem.Nodes, withThem.Links, withThem.Tfdts);
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {
// The numbers of new rows another console stored first, and what follows them.
QString ClashLines(const QStringList &nodes, const QStringList &links, const QStringList &tfdts, const char *last)
{
    const auto tx = [](const char *key) {
        return TsiLangDispatcher::instance()->Text(QStringLiteral("TFormOvikEditor"), QLatin1String(key));
    };
    QStringList lines{tx("strClashStored")};
    const auto list = [&](const QStringList &keys, const char *key) {
        if (!keys.isEmpty())
            lines << tx(key).arg(OvikListedKeys(keys, 20, tx("strStaleMore")));
    };
    list(nodes, "strStaleNodes");
    list(links, "strStaleLinks");
    list(tfdts, "strStaleTfdts");
    lines << tx(last);
    return lines.join(QLatin1Char('\n'));
}
} // namespace

QString OvikClashText(const QStringList &nodes, const QStringList &links, const QStringList &tfdts)
{
    return ClashLines(nodes, links, tfdts, "strClashTakeNext");
}

QString OvikTakenText(const QStringList &nodes, const QStringList &links, const QStringList &tfdts)
{
    return ClashLines(nodes, links, tfdts, "strClashRetype");
}

bool OvikCellFits(TOvikCol c, const QString &v)
{
    // The patterns above, scanned by hand: an import checks every identifier and
    // coordinate of a city's network.
    const auto digits = [&v](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (v.at(i) < QLatin1Char('0') || v.at(i) > QLatin1Char('9')) return false;
        return to > from;
    };
    switch (c) {
    case TOvikCol::ID:
    case TOvikCol::FNode:
    case TOvikCol::TNode: return v.size() <= 10 && digits(0, v.size());
    case TOvikCol::Lat:
    case TOvikCol::Lng: {
        const qsizetype point = v.indexOf(QLatin1Char('.'));
        return point > 0 && digits(0, point) && digits(point + 1, v.size());
    }
    default: return PatternOf(c).isEmpty();
    }
}
