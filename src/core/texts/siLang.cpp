/*
 * Keeps every text table in one process-wide dispatcher, filled from the tab-separated language
 * file. Lookups go through TextIn, which falls back from the window's table to [TDM], from the
 * asked language to the other, and finally to the key itself. SetActiveLanguage is the single
 * switch: it swaps Qt's translator and emits languageChanged. Each TsiLangLinked, a child of its
 * window, reacts by resetting the font, the named component texts and the window's callback.
 * siOnLanguageChanged gives plain functions the same notice.
 */
#include "core/texts/siLang.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

TsiLangDispatcher::TsiLangDispatcher(QObject *parent) : QObject(parent) {}

TsiLangDispatcher *TsiLangDispatcher::instance()
{
    // Created on the first call with no parent; every later call returns the same object.
    static TsiLangDispatcher *dispatcher = new TsiLangDispatcher(nullptr);
    return dispatcher;
}

QString TsiLangDispatcher::Unescape(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar n = text.at(i + 1);
            if (n == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
            if (n == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
            if (n == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
        }
        out += c;
    }
    return out;
}

void TsiLangDispatcher::LoadFromText(const QString &text)
{
    // Lines before the first header go into [TDM].
    QString table = QStringLiteral("TDM");
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // A bracketed line counts as a header only when it has no tab, so "[X]<TAB>text" is still
        // read as a key.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))
            && !line.contains(QLatin1Char('\t'))) {
            table = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString key = parts.value(0).trimmed();
        if (key.isEmpty())
            continue;
        // Lines for an existing key merge into its entry. "KEY<TAB>text" sets only Korean and
        // keeps any English already loaded, while "KEY<TAB>text<TAB>" sets English to empty and
        // marks it present.
        Entry &e = FTables[table][key];
        if (parts.size() > 1) { e.ko = Unescape(parts.at(1)); e.hasKo = true; }
        if (parts.size() > 2) { e.en = Unescape(parts.at(2)); e.hasEn = true; }
    }
}

bool TsiLangDispatcher::LoadFromFile(const QString &fileName)
{
    // The name is recorded even when opening fails. The tables are cleared only after a successful
    // open, so a failed load keeps the previous texts.
    FFileName = fileName;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("language file %s cannot be read", qPrintable(fileName));
        return false;
    }
    FTables.clear();
    LoadFromText(QString::fromUtf8(f.readAll()));
    return true;
}

void TsiLangDispatcher::Clear()
{
    FTables.clear();
}

bool TsiLangDispatcher::HasText(const QString &table, const QString &key, int language) const
{
    const auto t = FTables.constFind(table);
    if (t == FTables.cend())
        return false;
    const auto e = t->constFind(key);
    if (e == t->cend())
        return false;
    return language == LangEnglish ? e->hasEn : e->hasKo;
}

QString TsiLangDispatcher::TextIn(const QString &table, const QString &key, int language) const
{
    // The first table holding the key wins, even when it has text only in the other language.
    for (const QString &name : {table, QStringLiteral("TDM")}) {
        const auto t = FTables.constFind(name);
        if (t == FTables.cend())
            continue;
        const auto e = t->constFind(key);
        if (e == t->cend())
            continue;
        // A missing language falls back to the other, so an entry with only Korean text still
        // shows in English.
        if (language == LangEnglish)
            return e->hasEn ? e->en : e->ko;
        return e->hasKo ? e->ko : e->en;
    }
    return key;
}

QString TsiLangDispatcher::Text(const QString &table, const QString &key) const
{
    return TextIn(table, key, FActiveLanguage);
}

QStringList TsiLangDispatcher::Tables() const
{
    QStringList l = FTables.keys();
    // Sorted because hash order is arbitrary.
    l.sort();
    return l;
}

QStringList TsiLangDispatcher::Keys(const QString &table) const
{
    QStringList l = FTables.value(table).keys();
    l.sort();
    return l;
}

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    // Any value other than 2 means Korean, so 0 or 3 select 1. Nothing is emitted when the
    // language stays the same.
    if (language != LangEnglish)
        language = LangKorean;
    if (language == FActiveLanguage)
        return;
    FActiveLanguage = language;
    ApplyQtTranslations();
    emit languageChanged(language);
}

void TsiLangDispatcher::ApplyQtTranslations()
{
    // FQtLanguage starts at 0, so the first call is not mistaken for a repeat. Without an
    // application it returns before recording the language, so a later call tries again.
    if (FQtLanguage == FActiveLanguage || !QCoreApplication::instance())
        return;
    FQtLanguage = FActiveLanguage;
    if (FQtTranslator) {
        QCoreApplication::removeTranslator(FQtTranslator);
        delete FQtTranslator;
        FQtTranslator = nullptr;
    }
    if (FActiveLanguage != LangKorean)
        return;
    auto *translator = new QTranslator(this);
    // "qt_ko" gathers the Korean catalogues of every Qt module (Debian's qt6-translations-l10n).
    if (translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qt"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        FQtTranslator = translator;
    } else {
        // A failed load leaves no translator, but FQtLanguage already reads Korean, so loading is
        // not retried until the language changes.
        delete translator;
    }
}

QString TsiLangDispatcher::LanguageName(int language)
{
    return language == LangEnglish ? QStringLiteral("English") : QStringLiteral("Korean");
}

int TsiLangDispatcher::LanguageFromName(const QString &name, bool *known)
{
    const QString word = name.trimmed();
    // Trimmed and case-insensitive: " english " gives 2, and "French" gives 1 with *known false.
    const bool english = word.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
    if (known)
        *known = english || word.isEmpty() || word.compare(QLatin1String("Korean"), Qt::CaseInsensitive) == 0;
    return english ? LangEnglish : LangKorean;
}

QString TsiLangDispatcher::FontFamily(int language)
{
    return language == LangEnglish ? QStringLiteral("DejaVu Sans")
                                   : QStringLiteral("Noto Sans CJK KR");
}

QString siText(const QString &table, const QString &key)
{
    return TsiLangDispatcher::instance()->Text(table, key);
}

// ---------------------------------------------------------------------------

TsiLangLinked::TsiLangLinked(QWidget *owner, const QString &table,
                             std::function<void()> retranslate)
    : QObject(owner), FOwner(owner), FTable(table), FRetranslate(std::move(retranslate))
{
    setObjectName(QStringLiteral("siLangLinked_") + table);
    // The receiver is this object, a child of the window, so the connection ends with the window.
    connect(TsiLangDispatcher::instance(), &TsiLangDispatcher::languageChanged, this,
            [this](int) { Retranslate(); });
}

QString TsiLangLinked::Text(const QString &key) const
{
    return TsiLangDispatcher::instance()->Text(FTable, key);
}

void TsiLangLinked::TranslateComponents()
{
    if (!FOwner)
        return;
    TsiLangDispatcher *d = TsiLangDispatcher::instance();
    const int lang = d->ActiveLanguage();
    auto lookup = [&](const QString &key, QString *out) {
        // 3 - lang is the other language. A key counts when the window's own table has it in
        // either language, without the [TDM] fallback, and TextIn then supplies the missing
        // language.
        if (!d->HasText(FTable, key, lang) && !d->HasText(FTable, key, 3 - lang))
            return false;
        *out = d->TextIn(FTable, key, lang);
        return true;
    };
    QString s;
    if (lookup(QStringLiteral("Caption"), &s))
        FOwner->setWindowTitle(s);
    const QList<QObject *> children = FOwner->findChildren<QObject *>();
    for (QObject *o : children) {
        const QString name = o->objectName();
        if (name.isEmpty())
            continue;
        if (lookup(name + QStringLiteral(".Caption"), &s)) {
            // Casts run from most to least specific. QAbstractButton, QLabel and QGroupBox are all
            // QWidgets and would otherwise only get a window title.
            if (auto *a = qobject_cast<QAction *>(o)) a->setText(s);
            else if (auto *b = qobject_cast<QAbstractButton *>(o)) b->setText(s);
            else if (auto *l = qobject_cast<QLabel *>(o)) l->setText(s);
            else if (auto *g = qobject_cast<QGroupBox *>(o)) g->setTitle(s);
            else if (auto *w = qobject_cast<QWidget *>(o)) w->setWindowTitle(s);
        }
        if (lookup(name + QStringLiteral(".Text"), &s)) {
            // .Text is applied only to line edits.
            if (auto *e = qobject_cast<QLineEdit *>(o)) e->setText(s);
        }
        if (lookup(name + QStringLiteral(".Hint"), &s)) {
            if (auto *a = qobject_cast<QAction *>(o)) a->setToolTip(s);
            else if (auto *w = qobject_cast<QWidget *>(o)) w->setToolTip(s);
        }
    }
}

void TsiLangLinked::Retranslate()
{
    if (!FOwner)
        return;
    // The font comes first, then the key texts, then the window's callback, which can therefore
    // override texts set from keys.
    QFont f = FOwner->font();
    f.setFamily(TsiLangDispatcher::instance()->ActiveFontFamily());
    FOwner->setFont(f);
    TranslateComponents();
    if (FRetranslate)
        FRetranslate();
}

QMetaObject::Connection siOnLanguageChanged(QObject *context, std::function<void()> fn,
                                            bool callNow)
{
    // fn runs before the connection exists, so the immediate call is not repeated by a signal. The
    // connection ends when context is destroyed.
    if (callNow && fn)
        fn();
    return QObject::connect(TsiLangDispatcher::instance(), &TsiLangDispatcher::languageChanged,
                            context, [fn](int) { if (fn) fn(); });
}
