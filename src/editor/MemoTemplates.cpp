// The editor window's template commands.
#include "MemoFrm.h"

#include "DocumentCommands.h"
#include "TemplateCommands.h"

void TMemoForm::SaveasTemplate1Click()
{
    TemplateCommands::SaveasTemplate(*this);
}

void TMemoForm::OpenFromTemplate1Click()
{
    // Opening from a template also gets the form's document commands; saving as a template does
    // not.
    TemplateCommands::OpenFromTemplate(*this, *Commands);
}
