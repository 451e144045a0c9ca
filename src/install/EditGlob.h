#pragma once

#include <QString>
#include <QStringList>

// Folders and files of the editor, formed at each editor start, and the file routines.
class QWidget;

namespace EditGlob {

extern QString HostDir;             // host executable's folder, ends with "/"
extern QString DataDir;             // Documents + "Corrivo/", ends with "/"
extern QString TemplateDir;         // DataDir + "TEMPLATE", no trailing separator
extern QString TemplateIndexFile;   // TemplateDir + "/TMPLATES.IDX"
extern QString LetterheadIndexFile; // TemplateDir + "/HEDFILES.IDX"
extern QString SettingsFileName;    // DataDir + "SCRIBLET.INI"
extern QString EditorDir;           // last folder used for documents
extern bool UseHtmlHelp;
extern bool LiveSpellCheck; // process-wide, survives editor restarts

QString AddTrailingBackslash(const QString &path);
// The user's Documents folder; on failure shows the standard message and returns "".
QString GetShellFolder();
// Where a save dialog starts: the last folder used, else the user's Documents folder.
QString SaveStartDir();
bool IsDirEmpty(const QString &dir);
// Names of the entries matching the mask, compared without regard to case.
QStringList ListFiles(const QString &dir, const QString &mask);
void CopyFilesByMask(const QString &sourceDir, const QString &destinationDir, const QString &mask);
// Copies the file into the folder under its own name; throws "Error Opening "/"Error Creating ".
void CopyFileTo(const QString &sourceFile, const QString &destinationDir);
// Moves the file or folder to the user's Trash, from where it can be restored.
bool MoveToTrash(const QString &path);
// Asks for a picture file to insert (the dialog "OpenPictureDialog1"), starting in folder;
// empty when the user cancels.
QString ChoosePictureFile(QWidget *parent, const QString &folder);
// Asks where to write a PDF, in the Documents folder with suggestedName; empty when cancelled.
QString ChoosePdfFile(QWidget *parent,
                      const QString &objectName,
                      const QString &caption,
                      const QString &suggestedName);
// The path itself, or the same path differing only in case when only that one exists.
QString ResolveCaseInsensitive(const QString &path);

QString ShortenPath(const QString &path, int maximum);
// The text without every character that is not an ASCII letter or digit.
QString KeepLettersAndDigits(const QString &text);
// 0 when not modified, else the answer of the save question (1 save, 2 no, 3 cancel, 0 closed).
int AskSaveChanges(const QString &name, bool modified);

} // namespace EditGlob
