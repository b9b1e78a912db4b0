/*
 * Shows eleven check entries, each a glyph label beside a push button, and keeps their states in
 * FSelection, where 1 means chosen and 2 not chosen. A click on either the label (caught in
 * eventFilter) or the button goes to Click, which applies the static Toggle rule and then redraws
 * every glyph through ShowImages. OK closes only when AnyChosen finds some entry from 2 to 11
 * chosen, while Cancel closes at once. After the dialog closes, SelectedTable gives the caller the
 * eleven states in index order.
 */
#include "core/pickers/SelectTableDlgForm.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/texts/KitTexts.h"
#include "core/services/Quorval.h"
#include "core/db/untDM.h"

// Builds one grid row per entry k, with the label in column 0 and the button in column 1, both
// tagged with k. The arrays start at index 1, so the widget index, the tag and the selection index
// always agree.
TFormSelectTableDlg::TFormSelectTableDlg(QWidget *owner) : TfrmBase(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *root = new QVBoxLayout(this);
    grpTables = new QGroupBox(this);
    grpTables->setObjectName("grpTables");
    auto *grid = new QGridLayout(grpTables);
    for (int k = 1; k <= 11; ++k) {
        img[k] = new QLabel(grpTables);
        img[k]->setObjectName(QStringLiteral("img%1").arg(k));
        img[k]->setProperty("Tag", k);
        img[k]->setFixedWidth(20);
        // A label has no click signal, so its mouse release is caught in eventFilter instead.
        img[k]->installEventFilter(this);
        btn[k] = new QPushButton(grpTables);
        btn[k]->setObjectName(QStringLiteral("btn%1").arg(k));
        btn[k]->setProperty("Tag", k);
        btn[k]->setStyleSheet(QStringLiteral("text-align: left"));
        connect(btn[k], &QPushButton::clicked, this, [this, k] { Click(k); });
        grid->addWidget(img[k], k - 1, 0);
        grid->addWidget(btn[k], k - 1, 1);
    }
    root->addWidget(grpTables);
    auto *bar = new QHBoxLayout;
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    bar->addStretch(1);
    bar->addWidget(btnOK);
    bar->addWidget(btnCancel);
    root->addLayout(bar);
    connect(btnOK, &QPushButton::clicked, this, &TFormSelectTableDlg::actOKExecute);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Enter moves between the controls (key preview), so no button takes it.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Every entry starts as not chosen, and this is set before ShowImages so the first glyphs
    // match the state.
    for (int k = 1; k <= 11; ++k)
        FSelection[k] = 2;
    ShowImages();
    InitLanguage();
}

void TFormSelectTableDlg::Toggle(TSelection &s, int k)
{
    // A k outside 1 to 11 is ignored, so a stray tag cannot index past the array.
    if (k < 1 || k > 11)
        return;
    // Flips between 1 and 2; any value other than 1 becomes 1.
    s[k] = s[k] == 1 ? 2 : 1;
    // Entry 1 copies its new state to entries 2 to 11, so it acts as select all or clear all.
    if (k == 1) {
        for (int i = 2; i <= 11; ++i)
            s[i] = s[1];
        return;
    }
    // Entry 1 follows the others: ten entries at 1 sum to 10. For example, nine chosen and one not
    // gives 9 + 2 = 11, so entry 1 becomes 2.
    int sum = 0;
    for (int i = 2; i <= 11; ++i)
        sum += s[i];
    s[1] = sum == 10 ? 1 : 2;
}

bool TFormSelectTableDlg::AnyChosen(const TSelection &s)
{
    int sum = 0;
    for (int i = 2; i <= 11; ++i)
        sum += s[i];
    // Ten entries at 2 sum to 20, so any other sum means at least one entry is chosen; entry 1 is
    // not counted.
    return sum != 20;
}

// Shared by label releases and button clicks so that both follow the same rule.
void TFormSelectTableDlg::Click(int k)
{
    Toggle(FSelection, k);
    ShowImages();
}

void TFormSelectTableDlg::ShowImages()
{
    // Draws a checked box for 1 and an empty box for any other value.
    for (int k = 1; k <= 11; ++k)
        img[k]->setText(FSelection[k] == 1 ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
}

// Index 0 of the array is left out, so the list holds exactly entries 1 to 11.
QList<quint8> TFormSelectTableDlg::SelectedTable() const
{
    QList<quint8> list;
    for (int k = 1; k <= 11; ++k)
        list << FSelection[k];
    return list;
}

void TFormSelectTableDlg::actOKExecute()
{
    // With nothing chosen among entries 2 to 11, an error message is shown and the dialog stays
    // open.
    if (!AnyChosen(FSelection)) {
        ShowMsgDlg(this, KitAppTitle(), Tx(QStringLiteral("IDS_SelectTable")),
                   KIT_T(T_ValidationCaption), QString(), mkError);
        return;
    }
    done(mrOK);
}

bool TFormSelectTableDlg::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        const int k = obj->property("Tag").toInt();
        // The tag alone is not enough: the object must be the label of that entry, so other
        // watched objects fall through to the base filter.
        if (k >= 1 && k <= 11 && obj == img[k]) {
            Click(k);
            // Returning true keeps the release from reaching the label.
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

void TFormSelectTableDlg::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Shift+Enter moves focus backwards. The event is accepted here, so the base handler never
        // sees Enter.
        focusNextPrevChild(!(e->modifiers() & Qt::ShiftModifier));
        e->accept();
        return;
    }
    TfrmBase::keyPressEvent(e);
}
