/*
 * Runs a modal QInputDialog over the active window and returns the typed text or the default.
 */
#include "InputBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    QInputDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // The dialog's internal line edit is searched for only to name it. If none is found, the name
    // is simply not set.
    if (auto *edit = box.findChild<QLineEdit *>())
        edit->setObjectName(QStringLiteral("Edit"));
    return box.exec() == QDialog::Accepted ? box.textValue() : defaultText;
}
