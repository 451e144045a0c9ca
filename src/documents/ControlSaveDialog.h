#pragma once

#include <QString>

class QWidget;
class RichEdit;

// The rich-text control's own save-as dialog: a standard file dialog with RTF, HTML and text
// filters. The chosen type decides the written format; a name without an extension gets the
// type's. Returns false when the dialog was cancelled; throws ScribletError when writing
// fails, leaving the document's name and modified flag as they were.
bool SaveAsWithControlDialog(RichEdit &editor, const QString &startDirectory, QWidget *parent);

// Saves to the current file name, or through the dialog above when there is none. False when
// the dialog was cancelled.
bool SaveWithControl(RichEdit &editor, const QString &startDirectory, QWidget *parent);
