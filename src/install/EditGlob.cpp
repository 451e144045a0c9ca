/*
 * Holds the editor's global folder and option settings, together with file helpers: listing and
 * copying by wildcard mask, moving to the Trash, case-insensitive lookup, shortening paths for
 * display, and the confirm, picture and PDF file dialogs. The copy helpers raise ScribletError
 * with the failing path. ListFiles keeps the event loop running while it scans.
 */
#include "EditGlob.h"

#include "MsgDia.h"
#include "SafeWrite.h"
#include "ScribletError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

namespace EditGlob {

QString HostDir;
QString DataDir;
QString TemplateDir;
QString TemplateIndexFile;
QString LetterheadIndexFile;
QString SettingsFileName;
QString EditorDir;
bool UseHtmlHelp = true;
bool LiveSpellCheck = true;

// Appends '/' unless the path already ends with one: "a" gives "a/" and "a/" stays as it is.
QString AddTrailingBackslash(const QString &path)
{
    if (path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString GetShellFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) {
        QMessageBox::information(nullptr,
                                 QCoreApplication::applicationName(),
                                 QStringLiteral("error getting this path: \r\n") + path);
    }
    return path;
}

// Falls back from the editor folder to Documents, then to the home folder.
QString SaveStartDir()
{
    if (!EditorDir.isEmpty() && QFileInfo(EditorDir).isDir())
        return EditorDir;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

bool IsDirEmpty(const QString &dir)
{
    return QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The mask must match the whole name, ignoring case, so "*.TXT" matches "a.txt".
static QRegularExpression maskExpression(const QString &mask)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                              QRegularExpression::CaseInsensitiveOption);
}

// Returns bare names, including folders that match, and lets pending events run after each entry
// it reads.
QStringList ListFiles(const QString &dir, const QString &mask)
{
    const QRegularExpression expression = maskExpression(mask);
    QStringList names;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (expression.match(it.fileName()).hasMatch())
            names.append(it.fileName());
        QCoreApplication::processEvents();
    }
    return names;
}

void CopyFilesByMask(const QString &sourceDir, const QString &destinationDir, const QString &mask)
{
    const QString source = AddTrailingBackslash(sourceDir);
    for (const QString &name : ListFiles(sourceDir, mask)) {
        // Folders that match the mask are skipped.
        if (QFileInfo(source + name).isFile())
            CopyFileTo(source + name, destinationDir);
    }
}

// Reads the whole file into memory before writing. A read failure raises "Error Opening" and a
// write failure raises "Error Creating", each with the path.
void CopyFileTo(const QString &sourceFile, const QString &destinationDir)
{
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("Error Opening ") + sourceFile);
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw ScribletError(QStringLiteral("Error Opening ") + sourceFile);
    const QString destinationName
            = AddTrailingBackslash(destinationDir) + QFileInfo(sourceFile).fileName();
    try {
        SafeWrite::writeFile(destinationName, bytes);
    } catch (const ScribletError &) {
        throw ScribletError(QStringLiteral("Error Creating ") + destinationName);
    }
}

// Qt finds the home Trash only when the data folder exists; a new account may not have it.
bool MoveToTrash(const QString &path)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(path);
}

// Only the last part of the path is matched without case; the first entry whose name matches wins,
// and the path is returned unchanged when none does.
QString ResolveCaseInsensitive(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QStringList candidates
            = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &candidate : candidates) {
        if (candidate.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(candidate);
    }
    return path;
}

// "/data/letters/file.txt" with a maximum of 15 keeps the tail "/file.txt" (9), a head of 15-9-3 =
// 3 and gives "/da.../file.txt". A tail at least as long as the maximum is returned alone, and a
// path without '/' is returned whole.
QString ShortenPath(const QString &path, int maximum)
{
    if (path.size() <= maximum)
        return path;
    const qsizetype separator = path.lastIndexOf(u'/');
    if (separator < 0)
        return path;
    const QString tail = path.mid(separator);
    if (tail.size() < maximum) {
        const qsizetype headLength = maximum - tail.size() - 3;
        return path.left(qMax<qsizetype>(headLength, 0)) + QStringLiteral("...") + tail;
    }
    return tail;
}

QString KeepLettersAndDigits(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        // Only ASCII letters and digits are kept: "Zoë 2" gives "Zo2".
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            kept.append(c);
    }
    return kept;
}

int AskSaveChanges(const QString &name, bool modified)
{
    // 0 means nothing needs saving; otherwise the result is DiaAsk's answer.
    if (!modified)
        return 0;
    const QString shown = name.isEmpty() ? QStringLiteral("Un-named File") : name;
    return DiaAsk(QStringLiteral(" Do you want to save ") + shown + QStringLiteral(" first?"),
                  QStringLiteral(" &Yes "),
                  QStringLiteral(" &No "),
                  QStringLiteral(" &Cancel "));
}

QString ChoosePictureFile(QWidget *parent, const QString &folder)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("All (*.jpg *.jpeg *.gif *.bmp *.ico *.emf *.wmf)"),
                           QStringLiteral("JPEG Image File (*.jpg)"),
                           QStringLiteral("JPEG Image File (*.jpeg)"),
                           QStringLiteral("GIF Image (*.gif)"),
                           QStringLiteral("Bitmaps (*.bmp)"),
                           QStringLiteral("Icons (*.ico)"),
                           QStringLiteral("Enhanced Metafiles (*.emf)"),
                           QStringLiteral("Metafiles (*.wmf)"),
                           QStringLiteral("PNG Image File (*.png)")});
    // A cancelled dialog returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString ChoosePdfFile(QWidget *parent,
                      const QString &objectName,
                      const QString &caption,
                      const QString &suggestedName)
{
    // Opens in the Documents folder with the suggested name. A name typed without an extension
    // gets ".pdf" added, and a cancelled dialog returns an empty string.
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(GetShellFolder());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace EditGlob
