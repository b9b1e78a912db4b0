/*
 * Supplies the grid's named cell styles and the delegates that show and edit cells by a repository
 * item's rules. The styles are a fixed list built once on first use and looked up by name with a
 * linear scan. CreateDelegate wraps a copy of a named item in TRepositoryDelegate. That delegate
 * sends shown text through DisplayText and parses line-edit text back through ValueFromText, so
 * both directions follow one set of rules per EditKind. It also installs itself as an event filter
 * on every editor it makes, so it can swallow wheel events and turn arrow, Ctrl-arrow and Delete
 * keys into steps, cell moves or clears.
 */
#include "core/grid/GridResources.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "core/texts/siLang.h"
#include "core/db/untDM.h"

namespace {

// Each entry is name, background, text colour, bold. The order shows only in StyleNamesForTest,
// which lists the names in this order.
QList<TGridStyle> makeStyles()
{
    return {
        {"stlDefault", {}, {}, false},
        {"stlBold", {}, {}, true},
        {"stlReadOnly", QColor(179, 179, 179), {}, false},
        {"stlEven", QColor(237, 237, 237), {}, false},
        {"stlSelection", QColor(220, 230, 245), {}, false},
        {"stlEOP", QColor(220, 124, 124), {}, false},
        {"stlEvent", QColor(237, 237, 205), {}, false},
        {"stlKey", QColor(161, 200, 221), {}, false},
        {"stlDisable", {}, QColor(179, 179, 179), false},
        {"stlStatic", QColor(226, 147, 92), {}, false},
        {"stlLabel", QColor(215, 234, 218), {}, false},
        {"stlGridSelection", QColor(225, 225, 225), {}, false},
        {"stlInvalidate", {}, QColor(255, 0, 0), true},
        {"stlReadOnly2", QColor(112, 146, 190), QColor(255, 255, 255), false},
        {"stlIndicator", QColor(245, 245, 245), {}, false},
        {"stlInvalidate2", QColor(197, 64, 64), QColor(255, 255, 255), false},
    };
}

const QList<TGridStyle> &styles()
{
    // A function-local static is built on the first call and never changed, so the pointers Style
    // returns stay valid for the life of the program.
    static const QList<TGridStyle> s = makeStyles();
    return s;
}

// Compares values as text, so a stored int 3 matches a qint64 3 or the string "3".
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.toString() == b.toString();
}

} // namespace

namespace GridResources {

const TGridStyle *Style(const QString &name)
{
    // The first entry with the name wins. The names in makeStyles are all distinct.
    for (const TGridStyle &s : styles())
        if (s.Name == name)
            return &s;
    return nullptr;
}

QStringList StyleNamesForTest()
{
    QStringList l;
    for (const TGridStyle &s : styles())
        l << s.Name;
    return l;
}

QList<QPair<QVariant, QString>> ItemValues(const TRepositoryItem &item)
{
    auto *lang = TsiLangDispatcher::instance();
    const QString table = QStringLiteral("GridResources");
    const int language = lang->ActiveLanguage();
    QList<QPair<QVariant, QString>> list;
    list.reserve(item.Values.size());
    for (const auto &v : item.Values) {
        // The lookup key is "<item>.<value>": item "X" with value 2 gives "X.2". The item's own
        // caption is used when the language table has no text for that key.
        const QString key = item.Name + QLatin1Char('.') + v.first.toString();
        list.append({v.first, lang->HasText(table, key, language) ? lang->TextIn(table, key, language) : v.second});
    }
    return list;
}


QAbstractItemDelegate *CreateDelegate(const QString &name, QObject *parent)
{
    const TRepositoryItem *i = Item(name);
    return i ? new TRepositoryDelegate(*i, parent) : nullptr;
}

QString DisplayText(const TRepositoryItem &item, const QVariant &value)
{
    // A null or invalid value shows an empty cell, whatever the kind.
    if (value.isNull() || !value.isValid())
        return QString();
    switch (item.EditKind) {
    case TRepositoryItem::Spin: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            return value.toString();
        // Only a numeric 0 is blanked by HideZero. Text that is not a number is shown as it is.
        return item.HideZero && v == 0 ? QString() : QString::number(v);
    }
    case TRepositoryItem::Check: {
        bool ok = false;
        const int v = value.toInt(&ok);
        // Any non-zero number shows Y and zero shows N. A value that is not a number shows empty.
        return ok ? (v != 0 ? QStringLiteral("Y") : QStringLiteral("N")) : QString();
    }
    case TRepositoryItem::Currency: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        // The C locale with its default options keeps the group separator, so 1234.6 rounds to
        // 1235 and shows "1,235".
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(qint64(qRound64(v)));
    }
    case TRepositoryItem::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case TRepositoryItem::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case TRepositoryItem::ImageCombo:
    case TRepositoryItem::MvmtPicture:
        // A value missing from the list shows blank rather than its raw code.
        for (const auto &v : ItemValues(item))
            if (sameValue(v.first, value))
                return v.second;
        return QString();
    case TRepositoryItem::Text:
    case TRepositoryItem::Mask:
        break;
    }
    return value.toString();
}

QVariant ValueFromText(const TRepositoryItem &item, const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    switch (item.EditKind) {
    case TRepositoryItem::Spin: {
        if (t.isEmpty())
            return QVariant(QMetaType::fromType<qint64>());
        bool good = false;
        qint64 v = t.toLongLong(&good);
        if (!good) {
            *ok = false;
            return QVariant();
        }
        // Clamps to the item's range: with Min 0 and Max 99, "150" gives 99. Values up to
        // 2147483647 go out as int, larger ones as qint64.
        v = qBound(item.Min, v, item.Max);
        return v <= 2147483647 ? QVariant(int(v)) : QVariant(v);
    }
    case TRepositoryItem::Mask: {
        if (t.isEmpty())
            return QVariant(QMetaType::fromType<QString>());
        // anchoredPattern makes the whole trimmed text match: pattern "[0-9]{3}" rejects "1234".
        const QRegularExpression re(QRegularExpression::anchoredPattern(item.Pattern));
        if (!re.match(t).hasMatch()) {
            *ok = false;
            return QVariant();
        }
        return t;
    }
    case TRepositoryItem::Currency: {
        if (t.isEmpty())
            return QVariant(QMetaType::fromType<double>());
        QString digits = t;
        // Strips the group commas that DisplayText writes, so "1,235" reads back as 1235.
        digits.remove(QLatin1Char(','));
        bool good = false;
        const double v = digits.toDouble(&good);
        if (!good) {
            *ok = false;
            return QVariant();
        }
        return v;
    }
    default:
        // Other kinds get the text untrimmed, with ok left true.
        return text;
    }
}

QString EmptyViewText()
{
    // The Korean text is chosen only when DM is non-null and its G_L10N_LANGUAGE equals "Korean";
    // otherwise the English text is returned.
    if (DM && DM->G_L10N_LANGUAGE == QLatin1String("Korean"))
        return QStringLiteral("데이터가 존재하지 않습니다.");
    return QStringLiteral("<No data to display>");
}

} // namespace GridResources

// ---------------------------------------------------------------------------

TRepositoryDelegate::TRepositoryDelegate(const TRepositoryItem &item, QObject *parent)
    : QStyledItemDelegate(parent), FItem(item)
{
    // The delegate's object name is the item's name.
    setObjectName(item.Name);
}

QString TRepositoryDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // The view's locale is ignored: formats are fixed by DisplayText.
    return GridResources::DisplayText(FItem, value);
}

void TRepositoryDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // An alignment the model supplies wins. The item's Align applies only when the model gives
    // none.
    if (!index.data(Qt::TextAlignmentRole).isValid())
        option->displayAlignment = FItem.Align;
}

QWidget *TRepositoryDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &) const
{
    // Read-only items and checks get no editor. Checks are toggled in editorEvent instead.
    if (FItem.ReadOnly || FItem.EditKind == TRepositoryItem::Check)
        return nullptr;
    switch (FItem.EditKind) {
    case TRepositoryItem::Date: {
        auto *e = new QDateEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // createEditor is const, but installEventFilter needs a non-const object, hence the
        // const_cast.
        e->installEventFilter(const_cast<TRepositoryDelegate *>(this));
        return e;
    }
    case TRepositoryItem::DateTime: {
        auto *e = new QDateTimeEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        e->installEventFilter(const_cast<TRepositoryDelegate *>(this));
        return e;
    }
    case TRepositoryItem::ImageCombo: {
        auto *c = new QComboBox(parent);
        for (const auto &v : GridResources::ItemValues(FItem))
            c->addItem(v.second, v.first);
        // StrongFocus, together with the filter swallowing wheel events, keeps the wheel from
        // changing the combo's choice.
        c->setFocusPolicy(Qt::StrongFocus);
        c->installEventFilter(const_cast<TRepositoryDelegate *>(this)); // no wheel
        return c;
    }
    default: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(FItem.Align);
        // The Spin validator accepts a leading minus only when Min is negative. An empty text is
        // accepted, so the cell can be cleared to NULL.
        if (FItem.EditKind == TRepositoryItem::Spin)
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(FItem.Min < 0 ? QStringLiteral("-?[0-9]*") : QStringLiteral("[0-9]*")), e));
        else if (FItem.EditKind == TRepositoryItem::Mask)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(FItem.Pattern), e));
        e->installEventFilter(const_cast<TRepositoryDelegate *>(this));
        return e;
    }
    }
}

void TRepositoryDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *c = qobject_cast<QComboBox *>(editor)) {
        // The last matching entry wins. Index -1 leaves nothing selected when the value is not in
        // the list.
        int at = -1;
        for (int i = 0; i < c->count(); ++i)
            if (sameValue(c->itemData(i), v))
                at = i;
        c->setCurrentIndex(at);
    } else if (auto *d = qobject_cast<QDateTimeEdit *>(editor)) {
        // QDateEdit derives from QDateTimeEdit, so both editors take this branch. A null value
        // opens the editor at today.
        if (FItem.EditKind == TRepositoryItem::Date)
            d->setDate(v.isNull() ? QDate::currentDate() : v.toDate());
        else
            d->setDateTime(v.isNull() ? QDateTime::currentDateTime() : v.toDateTime());
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        // Spin values are shown as whole-number text.
        e->setText(v.isNull() ? QString() : FItem.EditKind == TRepositoryItem::Spin ? QString::number(v.toLongLong()) : v.toString());
    }
}

void TRepositoryDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    if (auto *c = qobject_cast<QComboBox *>(editor)) {
        // With no selection nothing is written, so the old value stays.
        if (c->currentIndex() >= 0)
            model->setData(index, c->currentData(), Qt::EditRole);
    } else if (auto *d = qobject_cast<QDateTimeEdit *>(editor)) {
        // scCleared is set by eventFilter's Delete handling and makes this branch write NULL.
        if (d->property("scCleared").toBool())
            model->setData(index, QVariant(), Qt::EditRole);
        else if (FItem.EditKind == TRepositoryItem::Date)
            model->setData(index, d->date(), Qt::EditRole);
        else
            model->setData(index, d->dateTime(), Qt::EditRole);
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        // A whole number goes to the model as typed: past the range the column's
        // rule (TGridColumn::Fits) refuses it with its bounds and the grid shows
        // why; nothing cuts it to the range.
        if (FItem.EditKind == TRepositoryItem::Spin) {
            bool number = false;
            const qint64 typed = e->text().trimmed().toLongLong(&number);
            if (number) {
                // The value is not clamped. "3000000000" is stored as qint64 and "-5" as int.
                model->setData(index, typed <= 2147483647 && typed >= -2147483647 - 1 ? QVariant(int(typed))
                                                                                      : QVariant(typed),
                               Qt::EditRole);
                return;
            }
        }
        bool ok = false;
        // Empty Spin text fails toLongLong above and ends here, where ValueFromText returns a
        // typed NULL. Unacceptable text leaves the model unchanged.
        const QVariant v = GridResources::ValueFromText(FItem, e->text(), &ok);
        if (ok)
            model->setData(index, v, Qt::EditRole);
    }
}

bool TRepositoryDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only editable cells toggle.
    if (FItem.EditKind == TRepositoryItem::Check && (index.flags() & Qt::ItemIsEditable)) {
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease)
            toggle = option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::KeyPress)
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        if (toggle) {
            const QVariant v = index.data(Qt::EditRole);
            // NULL or 0 becomes 1, and any other value becomes 0.
            model->setData(index, (!v.isNull() && v.toInt() != 0) ? 0 : 1, Qt::EditRole);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool TRepositoryDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Wheel events are swallowed for every editor this delegate filters.
    if (event->type() == QEvent::Wheel)
        return true; // never changes a value
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (FItem.EditKind == TRepositoryItem::Spin) {
            auto *e = qobject_cast<QLineEdit *>(object);
            if (e && (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down)) {
                if (ke->modifiers() & Qt::ControlModifier) {
                    bool ok = false;
                    qint64 v = e->text().toLongLong(&ok);
                    if (!ok)
                        v = ke->key() == Qt::Key_Up ? FItem.Min - 1 : FItem.Min + 1;
                    v += ke->key() == Qt::Key_Up ? 1 : -1;
                    e->setText(QString::number(qBound(FItem.Min, v, FItem.Max)));
                    return true;
                }
                // plain arrows: leave the cell, the grid moves
                emit commitData(e);
                emit closeEditor(e, ke->key() == Qt::Key_Up ? QAbstractItemDelegate::EditPreviousItem
                                                             : QAbstractItemDelegate::EditNextItem);
                return true;
            }
            // Delete clears the text only when the item allows it; otherwise the key goes on to
            // default handling.
            if (e && ke->key() == Qt::Key_Delete && FItem.ClearOnDelete) {
                e->clear();
                return true;
            }
        }
        if (auto *d = qobject_cast<QDateTimeEdit *>(object)) {
            if (ke->key() == Qt::Key_Delete) {
                // The flag stays on the editor until setModelData reads it during the commit that
                // follows.
                d->setProperty("scCleared", true);
                emit commitData(d);
                emit closeEditor(d);
                return true;
            }
        }
    }
    // Everything else goes to the base filter, which handles Tab, Enter and Escape.
    return QStyledItemDelegate::eventFilter(object, event);
}
