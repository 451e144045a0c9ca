/*
 * Derives template file names from descriptions and finds the first one still free in a folder. It
 * also turns bare index file names into paths in the template folder and opens the template index.
 */
#include "TemplateNames.h"

#include "EditGlob.h"
#include "ScribletError.h"

#include <QFileInfo>

namespace TemplateNames {

QString BaseName(const QString &description)
{
    // The input is capped at 255 characters, then only letters and digits are kept and cut to
    // MaxBaseLength; an empty result gives FallbackBase.
    const QString base = EditGlob::KeepLettersAndDigits(description.left(255)).left(MaxBaseLength);
    return base.isEmpty() ? FallbackBase : base;
}

static bool isTaken(const QString &folder, const QString &name)
{
    // The name is resolved ignoring case first, so a file that differs only in letter case also
    // counts as taken.
    return QFileInfo::exists(EditGlob::ResolveCaseInsensitive(folder + u'/' + name + Extension));
}

QString FreeName(const QString &folder, const QString &base)
{
    if (!isTaken(folder, base))
        return base;
    // The numbers a one-byte counter runs through from 2 before it comes back to 2.
    for (int step = 2; step < 258; ++step) {
        const QString name = base + QString::number(step % 256);
        if (!isTaken(folder, name))
            return name;
    }
    throw ScribletError(QStringLiteral("Every template file name for this description is taken "
                                       "(%1%2 and %1 with the numbers 0 to 255 in %3).\r\n"
                                       "Delete some templates or choose another description.")
                                .arg(base, Extension, folder));
}

QString PathOf(const QString &fileName)
{
    return EditGlob::ResolveCaseInsensitive(EditGlob::TemplateDir + u'/' + fileName);
}

bool IsBareName(const QString &fileName)
{
    return !fileName.isEmpty() && !fileName.contains(u'/') && fileName != u"." && fileName != u"..";
}

bool Exists(const QString &fileName)
{
    return IsBareName(fileName) && QFileInfo(PathOf(fileName)).isFile();
}

std::unique_ptr<THistList> OpenTemplateIndex()
{
    auto index = std::make_unique<THistList>();
    // The file name must be set before Load, which reads from it.
    index->IndexFileName = EditGlob::TemplateIndexFile;
    index->Load();
    return index;
}

} // namespace TemplateNames
