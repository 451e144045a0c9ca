/*
 * Checks that the icon theme compiled into the resources gives a visible picture for each of its
 * names, whichever desktop theme is active, and that its licence files sit beside the pictures.
 * bundledNames reads the names straight from the resource tree, so the test follows whatever
 * pictures are bundled. init saves the desktop theme name and cleanup restores it, because each
 * data row changes the global theme through QIcon::setThemeName.
 */
#include "IconTheme.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>

// The bundled theme answers for every name it holds, whatever theme the desktop has.
class tst_IconTheme : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyBundledNameHasAPicture_data();
    void everyBundledNameHasAPicture();
    void licenceTravelsWithThePictures();

private:
    static QStringList bundledNames();
    QString m_desktopTheme;
};

// Walks every subfolder, since one name may have a picture in several size folders; the set drops
// those repeats, and sorting gives a stable order for failure messages.
QStringList tst_IconTheme::bundledNames()
{
    const QString root = QStringLiteral(":/icons/") + IconTheme::bundledThemeName();
    QSet<QString> names;
    QDirIterator pictures(
            root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext())
        names.insert(QFileInfo(pictures.next()).completeBaseName());
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    return sorted;
}

void tst_IconTheme::init()
{
    m_desktopTheme = QIcon::themeName();
}

void tst_IconTheme::cleanup()
{
    QIcon::setThemeName(m_desktopTheme);
}

void tst_IconTheme::everyBundledNameHasAPicture_data()
{
    QTest::addColumn<QString>("desktopTheme");
    // No theme set, the bare freedesktop base theme, a desktop theme without superscript or
    // select-none pictures, and a theme that is not installed.
    for (const char *theme : {"", "hicolor", "Adwaita", "no-such-theme"})
        QTest::newRow(*theme ? theme : "none") << QString::fromLatin1(theme);
}

void tst_IconTheme::everyBundledNameHasAPicture()
{
    QFETCH(QString, desktopTheme);
    const QStringList names = bundledNames();
    // The floor of 30 catches a resource tree that failed to load or lost most of its pictures; on
    // failure the names found are printed.
    QVERIFY2(names.size() >= 30, qPrintable(names.join(u' ')));
    QVERIFY(names.contains(QStringLiteral("format-text-superscript")));
    QIcon::setThemeName(desktopTheme);
    for (const QString &name : names) {
        const QIcon icon = IconTheme::icon(name);
        QVERIFY2(!icon.isNull(), qPrintable(name));
        const QImage picture = icon.pixmap(22, 22).toImage();
        QVERIFY2(!picture.isNull(), qPrintable(name));
        // Something is drawn: not all pixels are transparent.
        bool drawn = false;
        // Scanning stops at the first pixel with any alpha at all.
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) > 0;
        QVERIFY2(drawn, qPrintable(name));
    }
}

void tst_IconTheme::licenceTravelsWithThePictures()
{
    // The trailing slash lets the file names below be appended directly.
    const QString root = QStringLiteral(":/icons/") + IconTheme::bundledThemeName() + u'/';
    QFile copyright(root + QStringLiteral("COPYRIGHT"));
    QVERIFY(copyright.open(QIODevice::ReadOnly));
    QVERIFY(copyright.readAll().contains("License: LGPL-3+"));
    for (const char *licence : {"LGPL-3", "GPL-3"}) {
        QFile text(root + QString::fromLatin1(licence));
        QVERIFY2(text.open(QIODevice::ReadOnly), licence);
        QVERIFY(text.readAll().contains("GNU"));
    }
}

QTEST_MAIN(tst_IconTheme)
#include "tst_IconTheme.moc"
