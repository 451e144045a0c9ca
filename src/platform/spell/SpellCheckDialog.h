#pragma once

#include <QDialog>
#include <functional>

namespace Ui {
class SpellCheckDialog;
}
class QTextEdit;
class SpellChecker;
class SpellSession;

// The checking dialog: shows each finding of a session in its sentence with suggestions and
// carries out the user's answer. The word is selected in the editor and the dialog keeps
// clear of it. Accepted at the end of the check, rejected when cancelled.
class SpellCheckDialog : public QDialog
{
    Q_OBJECT
public:
    SpellCheckDialog(SpellSession &session,
                     SpellChecker &checker,
                     QTextEdit *editor,
                     QWidget *parent = nullptr);
    ~SpellCheckDialog() override;

    // Called by the Options button; the session's options may have changed after it.
    std::function<void()> onOptions;

    Ui::SpellCheckDialog *ui;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void answer(const std::function<void()> &action);
    void showFinding();
    void fillSuggestions();
    void showInEditor();
    void keepClearOfWord();
    void updateWordCount();

    SpellSession &m_session;
    SpellChecker &m_checker;
    QTextEdit *m_editor;
};
