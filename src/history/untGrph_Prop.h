#pragma once
// TfrmGrph_Prop: the series dialog of the analysis chart's legend: the series title
// (shown only), whether it is shown, its colour (a swatch; a click opens the colour
// dialog) and its kind (line or bar, a radio button each with a picture button that
// selects it). OK leaves the choices in the dialog for the caller; Cancel nothing.
#include <QDialog>
#include <functional>

#include "history/AnalysisSeries.h"

class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QToolButton;

class TfrmGrph_Prop : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGrph_Prop(QWidget *owner = nullptr);

    QLabel *lblType = nullptr;
    QLabel *lblSrsTitle = nullptr;
    QLabel *RzLabel1 = nullptr;
    QCheckBox *chxSrsActive = nullptr;
    QLabel *RzLabel2 = nullptr;
    QLabel *lblSrsColor = nullptr;
    QLabel *RzLabel3 = nullptr;
    QRadioButton *rbnGrpTypeLine = nullptr;
    QRadioButton *rbnGrpTypeBar = nullptr;
    QToolButton *btnGrpTypeLine = nullptr;
    QToolButton *btnGrpTypeBar = nullptr;
    QToolButton *btnSelect = nullptr;
    QToolButton *btnClose = nullptr;
    QAction *actOk = nullptr;
    QAction *actCancel = nullptr;

    // The kind chosen at OK; line at creation.
    TSeriesType FSeriesType = stSRS_LINE;
    void SetSrsTypeBtn(TSeriesType type);

    // The swatch's colour.
    QColor SrsColor() const;
    void SetSrsColor(const QColor &c);
    // The colour dialog of the swatch (replaceable for tests): the preset colour in,
    // the chosen colour out (invalid when cancelled).
    std::function<QColor(QWidget *, const QColor &)> dlgColor;

    void lblSrsColorClick();
    void actOkExecute();
    void actCancelExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
