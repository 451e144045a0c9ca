/*
 * Starts the editor for a host request, or brings back the editor window that is already open
 * instead of making a second one. run first searches the top-level widgets for a TMemoForm whose
 * InstanceId is 1. Only when there is none does it build a new form, under a wait cursor, with any
 * failure caught by ErrorReport. startEditor creates the global MemoForm, copies the addresses
 * from the request, starts autosave and carries out the start mode, then queues the recovery
 * offer.
 */
#include "EditorStart.h"

#include "ErrorReport.h"
#include "FontHndl.h"
#include "HostRecord.h"
#include "MemoFrm.h"
#include "MemoRecovery.h"
#include "RichEdit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

namespace EditorStart {

namespace {

// True when an editor window was open and has been brought back.
bool raiseOpenEditor()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *form = qobject_cast<TMemoForm *>(window);
        // Only a form with InstanceId 1 counts, and startEditor gives its form that mark; other
        // TMemoForm windows are skipped.
        if (!form || form->InstanceId != 1)
            continue;
        if (form->isMinimized())
            form->showNormal();
        else {
            form->raise();
            form->activateWindow();
        }
        return true;
    }
    return false;
}

void carryOutStartMode(TMemoForm &form, const HostRequest &request)
{
    switch (request.StartMode) {
    case smNewLetter:
        form.RecipientEmail = request.StartText;
        form.ShowEditorWindow();
        if (form.ShowAddressAutomatically)
            form.InsertAddressBlock();
        ApplyFontSetting(*form.WPRichText1, StartupFont);
        SaveCaretAttributes(*form.WPRichText1);
        // The modified flag is cleared last, so the address block and font applied just above do
        // not count as unsaved changes.
        form.SetModifiedState(false);
        break;
    case smOpenFile:
        form.ShowEditorWindow();
        form.WPRichText1->loadFromFile(request.StartText);
        form.SetModifiedState(false);
        break;
    default:
        form.ShowEditorWindow();
        break;
    }
}

void startEditor(const TRunMemoParams *params)
{
    MemoForm = new TMemoForm();
    MemoForm->InitEditor();
    MemoForm->InstanceId = 1;
    MemoForm->RecipientEmail.clear();
    MemoForm->ReturnAddress.clear();
    MemoForm->Address.clear();
    const HostRequest request = params ? HostRecord::read(*params) : HostRequest();
    MemoForm->ReturnAddress = request.ReturnAddress;
    MemoForm->Address = request.Address;
    MemoRecovery::startAutosave(*MemoForm);
    carryOutStartMode(*MemoForm, request);
    // A zero-delay timer runs the recovery offer once the event loop is running, after the start
    // mode has shown the window.
    QTimer::singleShot(0, MemoForm, guarded([] { MemoRecovery::offerRecovery(*MemoForm); }));
}

} // namespace

void run(const TRunMemoParams *params)
{
    if (raiseOpenEditor())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    const bool started = ErrorReport::runCapturing([params] { startEditor(params); }, failure);
    QGuiApplication::restoreOverrideCursor();
    if (!started) {
        // If the form was already visible when the failure happened, it stays open with its text
        // cleared; otherwise it is deleted.
        if (MemoForm && MemoForm->isVisible())
            MemoForm->WPRichText1->clear();
        else
            delete MemoForm;
        ErrorReport::showPlain(QStringLiteral("error trying to create new TMemoForm"), failure);
    }
}

} // namespace EditorStart
