#pragma once

#include "DocumentCommands.h"
#include "DocumentWindow.h"
#include "IniUnit.h"
#include "TestEnvironment.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QWidget;

// A small editor window with the menu items and tool button the document commands use.
class DocumentTestWindow : public QMainWindow, public DocumentWindow
{
    Q_OBJECT
public:
    DocumentTestWindow();

    QWidget *documentWindow() override { return this; }
    RichEdit *documentEditor() override { return WPRichText1; }
    void SetModifiedState(bool value) override;
    void ApplyPaperMargins(const TPaperMargins &margins) override;
    QString documentCaptionPrefix() const override { return QStringLiteral("Inkalo 3.1.64.2  "); }
    bool &confirmSavedFile() override { return ConfirmSavedFile; }

    QAction *menuAction(const QString &name) const;

    RichEdit *WPRichText1;
    bool ConfirmSavedFile = true;
    bool IsModified = false;
    int modifiedStateCalls = 0;
    TPaperMargins appliedMargins{};
    DocumentCommands commands{*this};
};

// Points the editor's folders into the test's own HOME and creates them.
void setUpEditorFolders(const TestEnvironment &environment);

namespace Modal {
// Setting it true stops a watcher silently.
using Cancel = std::shared_ptr<bool>;
// Runs the action on the next visible modal window that inherits the class or has the
// object name; a time-out fails the test and hands nullptr to the action.
Cancel
onNext(const QString &classOrName, std::function<void(QWidget *)> action, int timeoutMs = 5000);
// Answers the program's question window with button 1, 2 or 3, or 0 for its close box;
// the question's text goes to shown when given.
void answerQuestion(int button, QString *shown = nullptr);
// Accepts the next message box, keeping its text.
void acknowledgeMessage(QString *shown = nullptr);
// Processes events until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);
} // namespace Modal
