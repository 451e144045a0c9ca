#pragma once

#include <QString>
#include <functional>

class QAction;
class QWidget;
class RichEdit;
struct TPaperMargins;

// What the document commands and the Open File and Save As windows need of the editor
// window. The window's menu actions RecentFiles1, N9 and Hist0 to Hist9 and its tool button
// NewCMD are found by object name among the descendants of documentWindow().
class DocumentWindow
{
public:
    virtual ~DocumentWindow() = default;

    // The editor window: parent of the modal windows, holder of the caption and menus.
    virtual QWidget *documentWindow() = 0;
    // The rich-text control WPRichText1.
    virtual RichEdit *documentEditor() = 0;
    // The one place that sets the modified flag with its indications.
    virtual void SetModifiedState(bool value) = 0;
    virtual void ApplyPaperMargins(const TPaperMargins &margins) = 0;
    // CaptionPrefix of the editor window.
    virtual QString documentCaptionPrefix() const = 0;
    // The setting ConfirmSavedFile, written in place by the save confirmations.
    virtual bool &confirmSavedFile() = 0;
    // Refreshes the ruler and tool panels that are visible; called before a file is loaded.
    virtual void refreshDocumentPanels() {}
};

// Opens a help topic by context number; the help viewer installs itself here.
namespace DocumentHelp {
extern std::function<void(int topic)> ShowTopic;
void Show(int topic);
} // namespace DocumentHelp
