#include "EmailFrm.h"
#include "MemoFrm.h"

#include <QApplication>

// Opens the e-mail window, or brings the one that is open to the front.
void TMemoForm::EMail1Click()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *open = qobject_cast<TEmailForm *>(window);
        if (!open)
            continue;
        open->setDocumentSource(WPRichText1);
        if (open->isMinimized())
            open->showNormal();
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto *form = new TEmailForm();
    form->setDocumentSource(WPRichText1);
    form->setRecipientText(RecipientEmail);
    form->show();
    form->activateWindow();
}
