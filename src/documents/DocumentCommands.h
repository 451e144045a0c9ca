#pragma once

#include "RecentFiles.h"

#include <QString>

class DocumentWindow;
class QAction;
class RichEdit;

// Larger files, and plain text with longer lines (whose layout takes minutes), are refused
// with a message rather than loaded.
constexpr qint64 MaxDocumentBytes = 16 * 1024 * 1024;
constexpr qsizetype MaxPlainTextLine = 100000;
// Throws ScribletError naming the file when it is beyond those limits.
void CheckDocumentSize(const QString &path);

// Asks "Save File to: <path>?" while the window's confirmation setting is on; false when the
// user cancels. Unchecking "Always confirm" is stored at once.
bool ConfirmSaveTo(DocumentWindow &window, const QString &path, bool plainText);

// The editor's document commands: New, Open, Save, Save As, reopening a recent file, the
// questions asked before them and the recent-files list. Each handler may throw
// ScribletError; bind them through guarded().
class DocumentCommands
{
public:
    explicit DocumentCommands(DocumentWindow &window);

    TRecentFiles Recent;

    void NewCMDClick();
    void OpenCMDClick();
    void Save1Click();
    void SaveAsClick();
    // sender: the clicked item Hist0 to Hist9.
    void MRUitemClick(QAction *sender);
    // Connects Hist0 to Hist9 of the window to MRUitemClick, each through guarded().
    void bindRecentItems();

    // 0 when no question was needed, else 1 template, 2 document, 3 cancel, 0 closed.
    int AskSaveTemplateOrDocument();
    // Shows the Open File window; true with the chosen path when it closed with OK.
    bool ShowOpenWindow(QString &path);
    // The control's own save: to the current name, or through its save-as dialog.
    bool SaveWithControl();
    // The control's own save-as dialog, whatever the current name.
    bool SaveAsWithControl();

    void LoadRecentFiles() { Recent.LoadRecentFiles(); }
    void AddRecentFile(const QString &path) { Recent.AddRecentFile(path); }
    void RefreshRecentMenu() { Recent.RefreshRecentMenu(); }

private:
    QString currentFileName() const;
    QString currentName() const; // file-name part of the current file name
    void setNamedCaption();
    bool confirmSave();
    void releaseNewButton();
    // Clears the control and loads the file; the startup font for plain text.
    void loadDocument(const QString &path);
    static void showInStartupFont(RichEdit &editor);
    // Runs the save command; false when the document is still unsaved afterwards, so that
    // the command asking does not discard it.
    bool saveFirst(void (DocumentCommands::*save)());

    DocumentWindow &m_window;
};
