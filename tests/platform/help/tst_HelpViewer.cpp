/*
 * Tests the help system: HelpBook, which loads a folder of HTML pages with a context map,
 * contents, titles and a word search, and HelpViewer, the single window reached through
 * HelpViewer::current() that showContext, showContents and the F1 handler open. initTestCase
 * points the viewer at the built help folder; cleanup closes any open viewer, waits until
 * current() is null and restores that folder, so each test starts with no window. Static checks
 * compare the pages against HelpContext::All and against context numbers scanned from the source
 * tree, while the widget tests reach viewer parts by object name through part().
 */
#include "HelpBook.h"
#include "HelpContexts.h"
#include "HelpViewer.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <set>

namespace {

QString helpFolder()
{
    // Callers append page names directly to this folder, so it must end in a slash.
    return TestEnvironment::builtHostDir() + "help/";
}

QString pageText(const QString &page)
{
    // Only the part before '#' names the file; for example, "fax.html#driver" reads fax.html.
    return QString::fromUtf8(TestEnvironment::readFile(helpFolder() + page.section('#', 0, 0)));
}

// A page name with an optional anchor names a file of the help and, when given, an id in it.
bool pageExists(const QString &page)
{
    if (!QFileInfo::exists(helpFolder() + page.section('#', 0, 0)))
        return false;
    // section('#', 1) takes everything after the first '#', or an empty string when there is none,
    // so "fax.html" only needs the file to exist, while "fax.html#driver" also needs id="driver"
    // in its text.
    const QString anchor = page.section('#', 1);
    return anchor.isEmpty() || pageText(page).contains("id=\"" + anchor + "\"");
}

// Help context numbers written as literals in calls that open the help, anywhere in src/.
std::set<int> literalContextsInSource()
{
    std::set<int> found;
    // Captures the first decimal literal after showContext, DocumentHelp::Show or a "helpContext"
    // argument, allowing spaces and an opening parenthesis; for example, showContext(42) and
    // setProperty("helpContext", 42) both yield 42, while calls given a named constant are not
    // seen.
    static const QRegularExpression call(
            "(?:showContext|DocumentHelp::Show|helpContext\"\\s*,)\\s*\\(?\\s*(\\d+)");
    QDirIterator files(TestEnvironment::sourceDir() + "/src",
                       {"*.cpp", "*.h"},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString text = QString::fromUtf8(TestEnvironment::readFile(files.next()));
        for (const auto &match : call.globalMatch(text))
            found.insert(match.captured(1).toInt());
    }
    return found;
}

HelpViewer *viewer()
{
    return HelpViewer::current();
}

template<typename T>
T *part(const char *name)
{
    // findChild searches all descendants by object name; this needs a viewer to be open, because
    // current() is read anew on each call.
    return viewer()->findChild<T *>(name);
}

} // namespace

class tst_HelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void everyContextOpensItsPage_data();
    void everyContextOpensItsPage();
    void sourceOpensOnlyListedContexts();
    void linksAndContentsResolve();
    void unknownContextFallsBackToContents();
    void searchFindsLetterhead();
    void indexLeadsToPages();
    void backAndForward();
    void f1OpensTheNearestContext();
    void missingHelpFolderShowsANoteNotAnError();

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_HelpViewer::initTestCase()
{
    m_environment = std::make_unique<TestEnvironment>();
    HelpViewer::setHelpFolder(helpFolder());
    // The whole suite depends on the built help containing contents.html.
    QVERIFY(QFileInfo::exists(helpFolder() + "contents.html"));
}

void tst_HelpViewer::cleanup()
{
    if (viewer())
        viewer()->close();
    // Processes events until no viewer is current, so the next test never meets a window that is
    // still closing.
    QTRY_VERIFY(!viewer());
    // Undoes the folder changes made by unknownContextFallsBackToContents and
    // missingHelpFolderShowsANoteNotAnError.
    HelpViewer::setHelpFolder(helpFolder());
}

void tst_HelpViewer::cleanupTestCase()
{
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_HelpViewer::everyContextOpensItsPage_data()
{
    QTest::addColumn<int>("context");
    // One data row per listed context, named by its number.
    for (int context : HelpContext::All)
        QTest::addRow("%d", context) << context;
}

void tst_HelpViewer::everyContextOpensItsPage()
{
    QFETCH(int, context);
    HelpBook book;
    QVERIFY(book.load(helpFolder()));
    const QString page = book.pageForContext(context);
    QVERIFY2(!page.isEmpty(), "no page mapped");
    QVERIFY2(pageExists(page), qPrintable(page));
    // A mapped context must lead to a specific topic; the contents page is what unmapped or broken
    // contexts fall back to.
    QVERIFY(page != HelpBook::ContentsPage);
    HelpViewer::showContext(context);
    QCOMPARE(viewer()->currentPage(), page);
    QCOMPARE(viewer()->windowTitle(), "Scriblet Help - " + book.title(page));
    // Requires more than 200 characters of visible text, so an empty or stub page fails.
    QVERIFY(part<QTextBrowser>("Topic")->toPlainText().size() > 200);
}

void tst_HelpViewer::sourceOpensOnlyListedContexts()
{
    const std::set<int> listed(HelpContext::All.begin(), HelpContext::All.end());
    const std::set<int> literals = literalContextsInSource();
    QVERIFY(!literals.empty()); // the scan sees the Open File and Save As windows' numbers
    // Each literal number found in src/ must be in HelpContext::All; the failure message names the
    // unlisted number.
    for (int context : literals)
        QVERIFY2(listed.count(context), qPrintable(QString::number(context)));
}

void tst_HelpViewer::linksAndContentsResolve()
{
    HelpBook book;
    QVERIFY(book.load(helpFolder()));
    QVERIFY(book.pages().size() >= 20);
    // Captures every href and src value, images included; each one is checked as a page of the
    // help folder, so only links inside the help pass.
    static const QRegularExpression link("(?:href|src)=\"([^\"]+)\"");
    for (const QString &page : book.pages()) {
        QVERIFY2(!book.title(page).isEmpty(), qPrintable(page));
        for (const auto &match : link.globalMatch(pageText(page))) {
            QString target = match.captured(1);
            // A same-page anchor such as "#top" is prefixed with the current page, giving
            // "page.html#top".
            if (target.startsWith('#'))
                target = page + target;
            QVERIFY2(pageExists(target), qPrintable(page + " -> " + target));
        }
    }
    QVERIFY(book.contents().size() > 20);
    for (const HelpTopic &topic : book.contents())
        QVERIFY2(pageExists(topic.page), qPrintable(topic.page));
    // Every page can be reached from the contents.
    QStringList listed;
    // Anchors are dropped, so a contents entry "x.html#part" counts as listing x.html.
    for (const HelpTopic &topic : book.contents())
        listed << topic.page.section('#', 0, 0);
    for (const QString &page : book.pages())
        QVERIFY2(listed.contains(page), qPrintable(page));
}

void tst_HelpViewer::unknownContextFallsBackToContents()
{
    HelpViewer::showContext(12345);
    QCOMPARE(viewer()->currentPage(), HelpBook::ContentsPage);
    viewer()->close();
    QTRY_VERIFY(!viewer());

    // A map entry whose page is missing falls back too.
    const QString folder = m_environment->home() + "/help/";
    QDir().mkpath(folder);
    QFile::copy(helpFolder() + "contents.html", folder + "contents.html");
    // The map sends context 1 to gone.html, which the copied folder lacks, so the viewer must fall
    // back rather than show a missing page.
    TestEnvironment::writeFile(folder + "contexts.txt", "1 gone.html\n");
    HelpViewer::setHelpFolder(folder);
    HelpViewer::showContext(1);
    QCOMPARE(viewer()->currentPage(), HelpBook::ContentsPage);
}

void tst_HelpViewer::searchFindsLetterhead()
{
    HelpViewer::showContents();
    auto *text = part<QLineEdit>("SearchText");
    QTest::keyClicks(text, "letterhead");
    part<QPushButton>("SearchCMD")->click();
    auto *results = part<QListWidget>("SearchResults");
    QStringList titles;
    for (int row = 0; row < results->count(); ++row)
        titles << results->item(row)->text();
    QVERIFY(titles.contains("Letterheads"));
    QVERIFY(titles.contains("The letterhead designer"));
    QVERIFY(!titles.contains("Faxing a letter"));
    // Emits the signal directly instead of clicking with the mouse; the row is found by its title.
    emit results->itemClicked(results->item(titles.indexOf("Letterheads")));
    QCOMPARE(viewer()->currentPage(), QString("letterheads.html"));

    // All words must be there; none found says so.
    HelpBook book;
    book.load(helpFolder());
    // Search requires every word: "fax driver" finds fax.html but not pref-margins.html, and
    // "zebra letterhead" finds nothing even though "letterhead" alone has matches.
    QVERIFY(book.search("fax driver").contains("fax.html"));
    QVERIFY(!book.search("fax driver").contains("pref-margins.html"));
    QVERIFY(book.search("zebra letterhead").isEmpty());
    text->setText("zebra");
    part<QPushButton>("SearchCMD")->click();
    // With no hits, the list holds a single note row instead of being empty.
    QCOMPARE(results->count(), 1);
    QCOMPARE(results->item(0)->text(), QString("No topic holds these words."));
}

void tst_HelpViewer::indexLeadsToPages()
{
    HelpViewer::showContents();
    auto *filter = part<QLineEdit>("IndexFilter");
    auto *list = part<QListWidget>("IndexList");
    const int all = list->count();
    QVERIFY(all > 50);
    QTest::keyClicks(filter, "twips");
    // Typing filters the index live, down to one entry; Return opens that entry's page, and
    // clearing the filter restores the full count.
    QCOMPARE(list->count(), 1);
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(viewer()->currentPage(), QString("pref-margins.html"));
    filter->clear();
    QCOMPARE(list->count(), all);
}

void tst_HelpViewer::backAndForward()
{
    HelpViewer::showContext(HelpContext::Editor);
    // The Preferences context maps to pref-general.html, as the Forward check below confirms.
    HelpViewer::showContext(HelpContext::Preferences);
    auto *back = viewer()->findChild<QAction *>("Back");
    auto *forward = viewer()->findChild<QAction *>("Forward");
    QVERIFY(back->isEnabled());
    back->trigger();
    QCOMPARE(viewer()->currentPage(), QString("editor.html"));
    QVERIFY(forward->isEnabled());
    forward->trigger();
    QCOMPARE(viewer()->currentPage(), QString("pref-general.html"));
    // A link followed in the page goes on the same history.
    part<QTextBrowser>("Topic")->setSource(QUrl("preferences.html"));
    QCOMPARE(viewer()->currentPage(), QString("preferences.html"));
    back->trigger();
    QCOMPARE(viewer()->currentPage(), QString("pref-general.html"));
    // The contents tree opens its topics.
    auto *tree = part<QTreeWidget>("ContentsTree");
    const auto items = tree->findItems("Margins", Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(items.size(), 1);
    emit tree->itemClicked(items.first(), 0);
    QCOMPARE(viewer()->currentPage(), QString("pref-margins.html"));
}

void tst_HelpViewer::f1OpensTheNearestContext()
{
    // The map gives a context by class name for widgets with no helpContext property on their
    // chain; here any QWidget falls back to Symbols.
    HelpViewer::installF1Handler({{"QWidget", HelpContext::Symbols}});
    QWidget window;
    auto *page = new QWidget(&window);
    page->setProperty("helpContext", HelpContext::PrefPageNumbers);
    auto *edit = new QLineEdit(page);
    auto *outside = new QLineEdit(&window);
    outside->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // contextFor takes the nearest helpContext property up the parent chain, so edit inherits
    // PrefPageNumbers from page, while outside has no property on its chain yet.
    QCOMPARE(HelpViewer::contextFor(edit), HelpContext::PrefPageNumbers);
    QCOMPARE(HelpViewer::contextFor(outside), HelpContext::Symbols); // by the window's class
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    QVERIFY(viewer());
    QCOMPARE(viewer()->currentPage(), QString("pref-page-numbers.html"));
    // Setting the property after installing the handler changes what F1 opens for outside, so the
    // property is read when the key is pressed.
    window.setProperty("helpContext", HelpContext::Templates);
    QTest::keyClick(outside, Qt::Key_F1);
    QCOMPARE(viewer()->currentPage(), QString("templates.html"));
}

void tst_HelpViewer::missingHelpFolderShowsANoteNotAnError()
{
    // A folder that does not exist.
    HelpViewer::setHelpFolder(m_environment->home() + "/nowhere/");
    HelpViewer::showContext(HelpContext::Editor);
    QVERIFY(viewer()->isVisible());
    QVERIFY(part<QTextBrowser>("Topic")->toPlainText().contains("Help is not installed"));
    // No modal dialog may appear; the missing help is reported only inside the topic pane.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(tst_HelpViewer)
#include "tst_HelpViewer.moc"
