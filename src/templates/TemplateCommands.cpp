/*
 * Saves the current document as a template with a description line in the template index, and
 * opens a template chosen in TSelectTemplateForm. The chosen template becomes either a new
 * un-named letter or a file opened for editing under its own path. Both directions use RTF through
 * a FormatScope held only while the file is read or written. Saving writes the file before adding
 * the index line, and turns a failure to store the line into an error that names the written path.
 */
#include "TemplateCommands.h"

#include "DocumentCommands.h"
#include "DocumentWindow.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "FormatScope.h"
#include "InputBox.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "SelTmplt.h"
#include "TemplateNames.h"

#include <QFileInfo>
#include <QWidget>

namespace TemplateCommands {

namespace {

const QString noDescription = QStringLiteral("You must enter some kind of description");

// Writes the document as RTF. The template's path becomes the current file name; the
// modified flag stays as it was, as the letter itself has not been saved.
void writeTemplate(RichEdit &editor, const QString &path)
{
    const FormatScope rtf(editor, FormatScope::Save, DocumentIO::Format::Rtf);
    const bool modified = editor.isModified();
    editor.saveToFile(path);
    editor.setModified(modified);
}

void loadTemplate(RichEdit &editor, const QString &path)
{
    editor.clear();
    // The editor is already cleared when the size is checked, and the RTF load scope starts only
    // after the check.
    CheckDocumentSize(path);
    const FormatScope rtf(editor, FormatScope::Load, DocumentIO::Format::Rtf);
    editor.loadFromFile(path);
}

} // namespace

void SaveasTemplate(DocumentWindow &window)
{
    QString description = InputBox(QStringLiteral("Enter a Description "),
                                   QStringLiteral("Enter a Description for this Template"),
                                   QString());
    // An empty answer stops before any name is chosen or any file is written.
    if (description.isEmpty()) {
        ErrorReport::showPlain(noDescription);
        return;
    }
    description = THistList::StoredDescription(description);
    // FreeName throws when every numbered name is taken; nothing has been written at that point.
    const QString name
            = TemplateNames::FreeName(EditGlob::TemplateDir, TemplateNames::BaseName(description));
    const std::unique_ptr<THistList> TemplateIndex = TemplateNames::OpenTemplateIndex();
    // Only a duplicate description brings up the second prompt, and the user may accept the same
    // text unchanged.
    if (TemplateIndex->HasDescription(description)) {
        description = InputBox(QStringLiteral("Duplicate Description "),
                               QStringLiteral("To save confusion, you should alter this "
                                              "description."),
                               description);
        if (description.isEmpty()) {
            ErrorReport::showPlain(noDescription);
            return;
        }
    }
    // The file first: an index line is added only for a template that was written.
    const QString fileName = name + TemplateNames::Extension;
    const QString path = EditGlob::TemplateDir + u'/' + fileName;
    writeTemplate(*window.documentEditor(), path);
    // By this point the file exists, so the rethrown message gives its path.
    try {
        TemplateIndex->AddEntry(THistList::MakeEntry(description, fileName));
    } catch (const ScribletError &error) {
        throw ScribletError(QStringLiteral("The template was saved as %1, but its description "
                                           "could not be stored: %2")
                                    .arg(path, error.message()));
    }
    ErrorReport::showPlain(description + QStringLiteral(" saved"));
}

void OpenFromTemplate(DocumentWindow &window, DocumentCommands &commands)
{
    QString chosen;
    bool UseAsNew = false;
    {
        // The form lives in its own scope, so it and the index it holds are destroyed before the
        // editor is touched.
        TSelectTemplateForm form(window.documentWindow());
        form.exec();
        chosen = form.SelectedTemplate;
        UseAsNew = form.UseAsNew;
    }
    // A cancelled dialog, or a path that is no longer a regular file, leaves the document alone.
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    RichEdit &editor = *window.documentEditor();
    const int answer = EditGlob::AskSaveChanges(editor.lastFileName(), editor.isModified());
    // An answer of 3 keeps the current document as it is.
    if (answer == 3)
        return;
    // A letter still unsaved after the save dialog is kept rather than replaced.
    if (answer == 1 && (!commands.SaveAsWithControl() || editor.isModified()))
        return;
    loadTemplate(editor, chosen);
    // The name the editor holds after loading goes into the recent files before a new letter's
    // name is cleared.
    commands.AddRecentFile(editor.lastFileName());
    if (UseAsNew) {
        // With an empty file name, the letter is no longer tied to the template file.
        editor.setLastFileName(QString());
        window.documentWindow()->setWindowTitle(window.documentCaptionPrefix()
                                                + QStringLiteral("Un-named File"));
    } else {
        window.documentWindow()->setWindowTitle(window.documentCaptionPrefix()
                                                + EditGlob::ShortenPath(editor.lastFileName(), 40));
    }
    // Marked modified in both cases, so the loaded template counts as unsaved work.
    window.SetModifiedState(true);
    editor.reformat();
    editor.viewport()->update();
}

} // namespace TemplateCommands
