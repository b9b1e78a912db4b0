#pragma once
// The read-only search box of the history windows: centred text, a picker
// button (Ctrl+Enter) and a clear button hidden until a value is picked.
#include <QString>

class QAction;
class QLineEdit;
class QWidget;

struct TPickerEdit
{
    QLineEdit *Edit = nullptr;
    QAction *Pick = nullptr;
    QAction *Clear = nullptr;
};
// The box named `name` on `owner`, `width` pixels wide; the buttons are named
// pickName and clearName. The picker's shortcut is added to `owner`.
TPickerEdit NewPickerEdit(QWidget *owner, const QString &name, int width, const QString &pickName,
                          const QString &clearName);
