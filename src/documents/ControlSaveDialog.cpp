/*
 * Shows a Qt, non-native save dialog offering the RTF, HTML and text types of saveTypes, then
 * writes the editor's document in the type the user picked. The editor's text save format is
 * switched for that one write. A scope guard puts the old format back, even when the write throws.
 * SaveWithControl skips the dialog when the editor already has a file name.
 */
#include "ControlSaveDialog.h"

#include "DocumentIO.h"
#include "RichEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

struct SaveType
{
    const char16_t *filter;
    const char16_t *suffix;
    DocumentIO::Format format;
};

const SaveType saveTypes[] = {
        {u"RTF files (*.rtf)", u"rtf", DocumentIO::Format::Rtf},
        {u"HTML files (*.htm *.html)", u"htm", DocumentIO::Format::Html},
        {u"Text files (*.txt)", u"txt", DocumentIO::Format::Ansi},
};

} // namespace

bool SaveAsWithControlDialog(RichEdit &editor, const QString &startDirectory, QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("WPSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveType &type : saveTypes)
        filters.append(QString::fromUtf16(type.filter));
    dialog.setNameFilters(filters);
    dialog.setDirectory(startDirectory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;

    // indexOf gives -1 when the selected filter is not in the list; qMax turns that into 0, the
    // RTF entry.
    const SaveType &type
            = saveTypes[qMax<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()))];
    QString fileName = dialog.selectedFiles().constFirst();
    // Example: "notes" under the HTML filter becomes "notes.htm". "notes.txt" chosen under the RTF
    // filter keeps its name but is still written as RTF.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + QString::fromUtf16(type.suffix);
    const DocumentIO::Format previous = editor.textSaveFormat();
    const auto restore = qScopeGuard([&] { editor.setTextSaveFormat(previous); });
    editor.setTextSaveFormat(type.format);
    editor.saveToFile(fileName);
    return true;
}

bool SaveWithControl(RichEdit &editor, const QString &startDirectory, QWidget *parent)
{
    if (editor.lastFileName().isEmpty())
        return SaveAsWithControlDialog(editor, startDirectory, parent);
    editor.saveToFile(editor.lastFileName());
    return true;
}
