#pragma once

#include <QDialog>
#include <QTextDocument>

#include <memory>

namespace Ui {
class FindReplaceDialog;
}
class RichEdit;

// The control's modeless find dialog, or with the replace row its replace dialog.
class FindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Find, Replace };

    FindReplaceDialog(RichEdit *editor, Mode mode);
    ~FindReplaceDialog() override;

    Mode mode() const { return m_mode; }

    // Selects the next match from the cursor in the chosen direction, wrapping once.
    bool findNext();
    // Replaces the selected match, then finds the next one.
    void replace();
    // Replaces every match in the document as one undo step; returns how many.
    int replaceAll();

signals:
    void replacedAll(int count);

private:
    QTextDocument::FindFlags flags() const;
    bool selectionMatches() const;
    void showStatus(const QString &text);

    std::unique_ptr<Ui::FindReplaceDialog> m_ui;
    RichEdit *m_editor;
    Mode m_mode;
};
