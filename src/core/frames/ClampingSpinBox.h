#pragma once
// TClampingSpinBox: a number spinner that takes any whole number the operator
// types and clamps it to its range (above the maximum the maximum, below the
// minimum the minimum), where a plain spinner would refuse the key that leaves
// the range ("15" in a spinner of 1..10 gives 10, not 1). An emptied spinner
// (or a lone "-") reads as its minimum when Enter or leaving takes it.
#include <QSpinBox>

class TClampingSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    void fixup(QString &input) const override;
};
