#pragma once

#include <QIcon>
#include <QString>

// Pictures by their freedesktop standard names ("document-save", "edit-cut", ...). The
// desktop's icon theme is asked first; the theme bundled with the library answers for every
// name the tool panels use where the desktop has none.
namespace IconTheme {

QString bundledThemeName();
QIcon icon(const QString &standardName);

} // namespace IconTheme
