#pragma once
// TFormSaTool: the outline tool of the administrator. It lists every group with
// its outline, writes the list to a workbook, loads such a workbook back into
// the list and writes the outlines of the list into the database. The rows,
// files and statements are SaOutlines'; no refresh flag is raised. A list
// loaded from a workbook and not yet written is the window's unsaved edit:
// closing asks first (its edit session).
#include <QList>

#include "core/frames/EditSession.h"
#include "core/frames/untBase.h"
#include "plans/SaOutlines.h"

class QPushButton;
class TGridView;
class TGridModel;

class TFormSaTool : public TfrmBase
{
    Q_OBJECT
public:
    explicit TFormSaTool(QWidget *owner = nullptr);

    TGridView *gtvGrid = nullptr;
    QPushButton *btnSaveToExcel = nullptr, *btnLoad = nullptr, *btnSaveToDB = nullptr;

    // The rows the list holds.
    QList<SaOutlines::TOutline> OutlinesForTest() const { return FRows; }
    TGridModel *Model() const;
    // Unsaved edits of the session ask before they are dropped.

public slots:
    void ListOutlines();
    bool actSaveToExcelExecute();
    bool actLoadExecute();
    bool actSaveToDBExecute();

protected:
    void Retranslate() override;

private:
    void ShowRows();
    QList<SaOutlines::TOutline> FRows;
    bool FLoaded = false; // the list comes from a workbook and is not written yet
};
