/*
 * Maps letterhead names to files "<name>.LHD" in the template folder, and lists, renames and
 * trashes them. Lookups go through pathOf, which takes an existing file of the name in any letter
 * case, while rename writes the new name exactly as given. Failures are thrown as ScribletError.
 */
#include "LetterheadFolder.h"

#include "EditGlob.h"
#include "InpDlg.h"
#include "ScribletError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace LetterheadFolder {

QStringList names()
{
    QStringList result;
    const QString folder = EditGlob::AddTrailingBackslash(EditGlob::TemplateDir);
    for (const QString &file :
         EditGlob::ListFiles(EditGlob::TemplateDir, QStringLiteral("*.LHD"))) {
        // ListFiles gives bare names, so the folder is prefixed for the test that drops folders
        // matching the mask.
        if (QFileInfo(folder + file).isFile())
            result.append(QFileInfo(file).completeBaseName());
    }
    return result;
}

QString pathOf(const QString &name, const QString &extension)
{
    return EditGlob::ResolveCaseInsensitive(EditGlob::AddTrailingBackslash(EditGlob::TemplateDir)
                                            + name + extension);
}

bool exists(const QString &name)
{
    return QFileInfo::exists(pathOf(name));
}

bool isValidName(const QString &name)
{
    const TCharSet allowed = AllowedCharsFor(inAlphaNumber);
    for (const QChar c : name) {
        // Codes below 32 or past the end of the set are refused before test is called, so test
        // never reads outside the set.
        if (c.unicode() < 32 || c.unicode() >= allowed.size() || !allowed.test(c.unicode()))
            return false;
    }
    return !name.trimmed().isEmpty();
}

void rename(const QString &oldName, const QString &newName)
{
    const QString source = pathOf(oldName);
    if (!QFileInfo(source).isFile())
        return;
    const QString replaced = pathOf(newName);
    const QString target = EditGlob::AddTrailingBackslash(EditGlob::TemplateDir) + newName
                           + QStringLiteral(".LHD");
    // rename(2) replaces a file of exactly the target's name in one step.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData())
        != 0)
        throw ScribletError(QStringLiteral("Cannot rename %1 to %2.").arg(source, target));
    // Example: renaming "A" to "b" while "B.LHD" exists gives target "b.LHD" and replaced "B.LHD",
    // and the old "B.LHD" is then removed. When replaced is the source itself, as in a change of
    // case only, nothing is removed.
    const bool otherFileOfThatName
            = QFileInfo::exists(replaced) && replaced != target && replaced != source;
    if (otherFileOfThatName && !QFile::remove(replaced))
        throw ScribletError(QStringLiteral("Cannot remove the old copy %1.").arg(replaced));
}

void moveToTrash(const QString &name)
{
    const QString path = pathOf(name);
    if (!QFileInfo(path).isFile())
        return;
    // Qt finds the home Trash only when the data folder exists; a new account may not have it.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!QFile::moveToTrash(path))
        throw ScribletError(QStringLiteral("Cannot move \"%1\" to the Trash.").arg(path));
}

} // namespace LetterheadFolder
