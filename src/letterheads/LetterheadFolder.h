#pragma once

#include <QString>
#include <QStringList>

// The letterhead files "<name>.LHD" in the template folder. Names match their files without
// regard to letter case, as the files were named on the system they came from.
namespace LetterheadFolder {

// Names of the files matching "*.LHD" in the order the file system gives them, each without
// its last extension. A folder of such a name is no letterhead: it is neither listed nor
// renamed nor moved to the Trash.
QStringList names();
// The file of the name with the extension; an existing file whose name differs only in case
// when there is one.
QString pathOf(const QString &name, const QString &extension = QStringLiteral(".LHD"));
bool exists(const QString &name);
// True when the name holds only what the name prompt lets one type (letters, digits, blanks,
// hyphens), so that it cannot point outside the folder.
bool isValidName(const QString &name);
// Renames the letterhead; a different letterhead of the new name is replaced. A change of
// letter case only renames the file in place. Throws ScribletError when it fails.
void rename(const QString &oldName, const QString &newName);
// Moves the letterhead's file to the Trash; throws ScribletError when it cannot.
void moveToTrash(const QString &name);

} // namespace LetterheadFolder
