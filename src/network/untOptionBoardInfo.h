#pragma once
// TfrmOptionBoardInfo: the priority list of one intersection (or of all while
// "All" is ticked) as an option board keeps it: agency code, route or vehicle
// number (0 to 4294967295) and a description, which is required here. Two rows
// with one intersection, agency and number are refused before anything is written,
// rows marked for deletion included.
#include "network/PpcEntriesForm.h"

class TfrmOptionBoardInfo : public TfrmPpcEntries
{
    Q_OBJECT
public:
    explicit TfrmOptionBoardInfo(QWidget *owner = nullptr);
    TGridView *gtvGrid = nullptr;
};
