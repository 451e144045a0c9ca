#include "IconTheme.h"

#include <QStringList>

namespace {

// Makes the bundled theme the fallback of the icon lookup, and the theme itself where none is
// set (no desktop theme configured). Checked on every lookup: the host may change either.
void installBundledTheme()
{
    static const bool searchPathAdded = [] {
        const QString resourceRoot = QStringLiteral(":/icons");
        if (!QIcon::themeSearchPaths().contains(resourceRoot))
            QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << resourceRoot);
        return true;
    }();
    Q_UNUSED(searchPathAdded);
    const QString bundled = IconTheme::bundledThemeName();
    if (QIcon::fallbackThemeName() != bundled)
        QIcon::setFallbackThemeName(bundled);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(bundled);
}

} // namespace

namespace IconTheme {

QString bundledThemeName()
{
    return QStringLiteral("scriblet-breeze");
}

QIcon icon(const QString &standardName)
{
    installBundledTheme();
    return QIcon::fromTheme(standardName);
}

} // namespace IconTheme
