/*
 * Drives the Open File window, TOpenDiaForm, through child controls found by object name, using
 * files that each test writes into a fresh environment. init and cleanup rebuild the environment,
 * the Docs folder and EditGlob::EditorDir for every test. openWindow shows the form without
 * blocking, so a test can click, type and trigger menu items, then read SelectedFile and result().
 * Message boxes and prompts raised along the way are answered by Modal handlers, which are set up
 * before the action that raises them. The tests cover the starting folder and mask, file-type
 * filters, the preview pane, the search and its Stop button, and the open, delete, rename and
 * page-switching commands.
 */
#include "DocumentTestWindow.h"
#include "EditGlob.h"
#include "FileWidgets.h"
#include "FindAll.h"
#include "OpenDia.h"
#include "RenFrm.h"
#include "RichEdit.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

class tst_OpenDia : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensOnDocumentFolderWithItsType_data();
    void opensOnDocumentFolderWithItsType();
    void opensOnHtmlDocumentWithDefaultFilter();
    void fileTypeSetsMaskAndFilters_data();
    void fileTypeSetsMaskAndFilters();
    void previewShowsFileBeginning_data();
    void previewShowsFileBeginning();
    void previewShowsPicturesAndClearsAfterThem();
    void turnOffPreviewEmptiesIt();
    void invalidPictureIsReportedWindowStays();
    void searchListsFilesDepthFirst();
    void emptySearchMaskIsReported();
    void stopEndsLargeSearchPromptly();
    void openButtonResult();
    void deleteMovesFileToTrash();
    void renameUsesPromptText_data();
    void renameUsesPromptText();
    void ctrlTabSwitchesPagesWrapping();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    // The window as the Open command creates it, shown without blocking the test.
    TOpenDiaForm &openWindow(const QString &currentFileName = QString());
    template<typename T>
    T *control(const char *name)
    {
        // findChild returns null when no child has that name, so a name that does not match hands
        // the caller a null pointer.
        return m_form->findChild<T *>(QString::fromLatin1(name));
    }
    void select(const QString &fileName);
    QString previewText();

    // Recreated by init for every test and dropped by cleanup.
    std::unique_ptr<TestEnvironment> m_environment;
    // Holds the window that openWindow opened last; replacing it destroys the earlier one.
    std::unique_ptr<TOpenDiaForm> m_form;
    // Full path of the Docs folder without a trailing slash; EditGlob::EditorDir holds the same
    // path with one.
    QString m_docs;
};

void tst_OpenDia::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    setUpEditorFolders(*m_environment);
    m_docs = m_environment->documents() + QStringLiteral("/Docs");
    QDir().mkpath(m_docs);
    // Un-named documents open on this folder, as the first row of opensOnDocumentFolderWithItsType
    // checks.
    EditGlob::EditorDir = m_docs + u'/';
}

void tst_OpenDia::cleanup()
{
    // The window is destroyed before the environment whose folders it shows.
    m_form.reset();
    m_environment.reset();
}

TOpenDiaForm &tst_OpenDia::openWindow(const QString &currentFileName)
{
    m_form = std::make_unique<TOpenDiaForm>(currentFileName);
    // QDialog::open shows the window modally and returns at once, unlike exec, so the test keeps
    // control.
    m_form->open();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("the Open File window was not shown");
    return *m_form;
}

void tst_OpenDia::select(const QString &fileName)
{
    auto *files = control<FileListBox>("flb1");
    // Marks the test failed, with the file name, when the list has no such entry.
    QVERIFY2(files->selectFile(fileName), qPrintable(fileName));
}

QString tst_OpenDia::previewText()
{
    // The preview pane's text without formatting, so RTF files compare by their visible words.
    return control<RichEdit>("WPRTF")->toPlainText();
}

void tst_OpenDia::opensOnDocumentFolderWithItsType_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("mask");
    // HOME and DOCS are placeholders that the test body turns into real paths. A missing folder
    // falls back to Docs but keeps the document's extension as the mask, and no document gives
    // Docs with *.rtf.
    QTest::newRow("un-named") << ""
                              << "DOCS"
                              << "*.rtf";
    QTest::newRow("x.txt elsewhere") << "HOME/Other/x.txt"
                                     << "HOME/Other"
                                     << "*.txt";
    QTest::newRow("folder gone") << "HOME/Gone/x.txt"
                                 << "DOCS"
                                 << "*.txt";
}

void tst_OpenDia::opensOnDocumentFolderWithItsType()
{
    QFETCH(QString, document);
    QFETCH(QString, folder);
    QFETCH(QString, mask);
    for (QString *path : {&document, &folder})
        path->replace("HOME", m_environment->home()).replace("DOCS", m_docs);
    TestEnvironment::writeFile(m_environment->home() + "/Other/x.txt", "x");
    TestEnvironment::writeFile(m_environment->home() + "/Other/a.txt", "a");
    // Each folder holds a file for every expected mask, so the list below is never empty.
    TestEnvironment::writeFile(m_docs + "/b.rtf", "{\\rtf1 b}");
    TestEnvironment::writeFile(m_docs + "/c.txt", "c");
    openWindow(document);
    QCOMPARE(control<DirectoryListBox>("DirectoryListBox1")->directory(), folder);
    QCOMPARE(control<QLineEdit>("edFileMask")->text(), mask);
    QCOMPARE(control<FilterComboBox>("FilterComboBox1")->mask(), mask);
    auto *files = control<FileListBox>("flb1");
    QVERIFY(files->count() > 0);
    // On opening, the first listed file is selected: its name fills Edit1, its full path becomes
    // SelectedFile, and the first page of nb1 is shown.
    QCOMPARE(files->currentRow(), 0);
    QCOMPARE(control<QLineEdit>("Edit1")->text(), files->item(0)->text());
    QCOMPARE(m_form->SelectedFile, files->selectedPath());
    QCOMPARE(control<QTabWidget>("nb1")->currentIndex(), 0);
    // The "drives" are the mounted volumes, the root first; the one holding the folder shows.
    auto *drives = control<DriveComboBox>("DriveComboBox1");
    QCOMPARE(drives->itemText(0), "/");
    // This is a prefix check, because the drive text is a mount point and the folder lies
    // somewhere below it.
    QVERIFY(folder.startsWith(drives->currentText()));
}

// A document type without a row of its own leaves the search mask empty and the filter list
// at its default, which lists every file.
void tst_OpenDia::opensOnHtmlDocumentWithDefaultFilter()
{
    const QString document = m_docs + "/page.htm";
    for (const char *name : {"page.htm", "b.rtf", "c.txt"})
        TestEnvironment::writeFile(m_docs + u'/' + QLatin1String(name), "x");
    openWindow(document);
    QCOMPARE(control<QLineEdit>("edFileMask")->text(), QString());
    QCOMPARE(control<FilterComboBox>("FilterComboBox1")->filter(), "All files (*.*)|*.*");
    QCOMPARE(control<FilterComboBox>("FilterComboBox1")->currentText(), "All files (*.*)");
    // The *.* filter lists all three files, the HTML page included.
    QCOMPARE(control<FileListBox>("flb1")->count(), 3);
}

void tst_OpenDia::fileTypeSetsMaskAndFilters_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("filter");
    // Each menu item puts its own type's filter first, followed by the others; the expected
    // strings pin the exact text, spacing and order of every entry.
    QTest::newRow("TXT1") << "TXT1"
                          << "*.txt"
                          << "Text Files    *.[txt]|*.txt|Corrivo Rich Edit   [*.rtf]|*.rtf|Letter "
                             "head files  [*.hed]|*.hed|Template Files   [*.tpt]|*.tpt|All files "
                             "[*.*]|*.*";
    QTest::newRow("TPT1")
            << "TPT1"
            << "*.tpt"
            << "Template Files   [*.tpt]|*.tpt|Corrivo Rich Edit   [*.rtf]|*.rtf|Text "
               "Files    *.[txt]|*.txt|Letter head files  [*.hed]|*.hed|All files "
               "[*.*]|*.*";
    QTest::newRow("HeaderFileshed1")
            << "HeaderFileshed1"
            << "*.hed"
            << "letterhead Files   [*.hed]|*.hed|Corrivo Rich Edit   [*.rtf]|*.rtf|Text Files    "
               "*.[txt]|*.txt|Template Files   [*.tpt]|*.tpt|All files [*.*]|*.*";
    QTest::newRow("N1 all files")
            << "N1"
            << "*.*"
            << "All files [*.*]|*.*|Corrivo Rich Edit   [*.rtf]|*.rtf|Text Files    "
               "*.[txt]|*.txt|Letter head files  [*.hed]|*.hed|Template Files   [*.tpt]|*.tpt|";
    QTest::newRow("RTF1") << "RTF1"
                          << "*.rtf"
                          << "Corrivo Rich Edit   [*.rtf]|*.rtf|Text Files    *.[txt]|*.txt|Letter "
                             "head files  [*.hed]|*.hed|Template Files   [*.tpt]|*.tpt|All files "
                             "[*.*]|*.*";
}

void tst_OpenDia::fileTypeSetsMaskAndFilters()
{
    QFETCH(QString, item);
    QFETCH(QString, mask);
    QFETCH(QString, filter);
    // One file per type plus one with no extension; b.TXT is matched by *.txt, so matching ignores
    // case, and only *.* lists all five.
    for (const char *name : {"a.rtf", "b.TXT", "c.tpt", "d.hed", "e"})
        TestEnvironment::writeFile(m_docs + u'/' + QLatin1String(name), "x");
    openWindow();
    m_form->menuItem(item)->trigger();
    QCOMPARE(control<QLineEdit>("edFileMask")->text(), mask);
    QCOMPARE(control<FilterComboBox>("FilterComboBox1")->filter(), filter);
    auto *files = control<FileListBox>("flb1");
    QCOMPARE(files->count(), mask == "*.*" ? 5 : 1);
    // An extension without a row changes nothing.
    m_form->SetFileType(".htm");
    QCOMPARE(control<QLineEdit>("edFileMask")->text(), mask);
    QCOMPARE(control<FilterComboBox>("FilterComboBox1")->filter(), filter);
}

void tst_OpenDia::previewShowsFileBeginning_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("10 bytes") << QByteArray("0123456789") << "0123456789";
    QByteArray longText;
    // Each pass appends one digit, so the text stops at exactly 12,000 bytes, and only the first
    // 10,000 appear in the preview.
    for (int i = 0; longText.size() < 12000; ++i)
        longText += QByteArray::number(i % 10);
    QTest::newRow("12,000 bytes") << longText << QString::fromLatin1(longText.left(10000));
    // RTF is rendered, so the preview holds the text without its control words.
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi Hello {\\b bold}}") << "Hello bold";
}

void tst_OpenDia::previewShowsFileBeginning()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    TestEnvironment::writeFile(m_docs + "/a.txt", bytes);
    openWindow();
    // TXT1 sets the *.txt mask under which a.txt is listed.
    m_form->menuItem("TXT1")->trigger();
    select("a.txt");
    QCOMPARE(previewText(), shown);
    QVERIFY(control<RichEdit>("WPRTF")->isVisible());
    QCOMPARE(m_form->SelectedFile, m_docs + "/a.txt");
}

void tst_OpenDia::previewShowsPicturesAndClearsAfterThem()
{
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    small.save(m_docs + "/small.bmp", "BMP");
    QImage large(600, 500, QImage::Format_RGB32);
    large.fill(Qt::blue);
    large.save(m_docs + "/large.bmp", "BMP");
    TestEnvironment::writeFile(m_docs + "/head.lhd", "letterhead");
    TestEnvironment::writeFile(m_docs + "/note.txt", "note");
    openWindow();
    // N1 selects all files, so the pictures and the letterhead file are listed.
    m_form->menuItem("N1")->trigger();
    auto *image = control<QLabel>("Image1");
    auto *panel = control<QWidget>("pnlDisplay");
    auto *text = control<RichEdit>("WPRTF");

    // A text file is selected first, so the checks below see the picture replace the text preview.
    select("note.txt");
    select("small.bmp");
    QVERIFY(text->isHidden());
    QCOMPARE(image->size(), QSize(40, 30));
    // A picture smaller than the panel is centred; with a 200 by 150 panel it would sit at (80,
    // 60).
    QCOMPARE(image->pos(), QPoint((panel->width() - 40) / 2, (panel->height() - 30) / 2));
    select("large.bmp");
    // The large picture is placed at the top-left corner instead of being centred.
    QCOMPARE(image->pos(), QPoint(0, 0));
    // A file that is not previewed covers the old picture with an empty text preview.
    select("head.lhd");
    QVERIFY(text->isVisible());
    QVERIFY(previewText().isEmpty());
}

void tst_OpenDia::turnOffPreviewEmptiesIt()
{
    TestEnvironment::writeFile(m_docs + "/a.txt", "first");
    TestEnvironment::writeFile(m_docs + "/b.txt", "second");
    openWindow();
    m_form->menuItem("TXT1")->trigger();
    select("a.txt");
    QCOMPARE(previewText(), "first");
    auto *turnOff = control<QCheckBox>("cbpreview");
    // Ticking cbpreview turns the preview off and clears whatever it showed.
    turnOff->click();
    QVERIFY(previewText().isEmpty());
    select("b.txt");
    QVERIFY(previewText().isEmpty());
    // Selection still updates SelectedFile while the preview is off.
    QCOMPARE(m_form->SelectedFile, m_docs + "/b.txt");
    turnOff->click();
    // Turning the preview back on does not reload the current file; only the next selection fills
    // the preview again.
    QVERIFY(previewText().isEmpty());
    select("a.txt");
    QCOMPARE(previewText(), "first");
}

void tst_OpenDia::invalidPictureIsReportedWindowStays()
{
    TestEnvironment::writeFile(m_docs + "/broken.bmp", "not a picture");
    TestEnvironment::writeFile(m_docs + "/a.txt", "a");
    openWindow();
    m_form->menuItem("N1")->trigger();
    QString message;
    // Set before the selection so the error box is answered and its text captured; waitFor then
    // polls until the text arrives.
    Modal::acknowledgeMessage(&message);
    select("broken.bmp");
    QVERIFY(Modal::waitFor([&] { return !message.isEmpty(); }));
    QVERIFY2(message.contains("broken.bmp"), qPrintable(message));
    // The failed load leaves the window open.
    QVERIFY(m_form->isVisible());
}

void tst_OpenDia::searchListsFilesDepthFirst()
{
    const QString root = m_environment->home() + "/tree";
    for (const char *path : {"/a.rtf",
                             "/B.RTF",
                             "/skip.txt",
                             "/.hidden.rtf",
                             "/sub1/c.rtf",
                             "/sub1/deep/d.rtf",
                             "/sub2/e.rtf",
                             "/.hiddendir/f.rtf"})
        TestEnvironment::writeFile(root + QLatin1String(path), "x");
    openWindow();
    // Page 1 of nb1 is the search page, where the results list shows and the preview checkbox is
    // hidden.
    control<QTabWidget>("nb1")->setCurrentIndex(1);
    QVERIFY(control<QListWidget>("lbFileresults")->isVisible());
    QVERIFY(!control<QCheckBox>("cbpreview")->isVisible());
    control<DirectoryListBox>("dirboxSearch")->setDirectory(root);
    control<QLineEdit>("edFileMask")->setText("*.rtf");
    // Return in the mask field starts the search.
    QTest::keyClick(control<QLineEdit>("edFileMask"), Qt::Key_Return);
    QStringList found;
    auto *results = control<QListWidget>("lbFileresults");
    for (int i = 0; i < results->count(); ++i)
        found.append(results->item(i)->text().mid(root.size()));
    // Five of the eight files are found: skip.txt fails the mask, and the hidden file and the file
    // in the hidden folder are left out, while B.RTF shows the mask ignores case.
    QCOMPARE(found.size(), 5);
    // The two root files come first, in either order.
    QCOMPARE(QSet<QString>(found.begin(), found.begin() + 2), (QSet<QString>{"/a.rtf", "/B.RTF"}));
    // Each folder's files come before those of its subfolders.
    QVERIFY(found.indexOf("/sub1/c.rtf") < found.indexOf("/sub1/deep/d.rtf"));
    // The order of sub1 and sub2 is not fixed, so their nesting is checked only when sub1 comes
    // first.
    const bool sub1First = found.indexOf("/sub1/c.rtf") < found.indexOf("/sub2/e.rtf");
    if (sub1First)
        QVERIFY(found.indexOf("/sub1/deep/d.rtf") < found.indexOf("/sub2/e.rtf"));
    // The warning panel is hidden again once the search has ended.
    QVERIFY(control<QWidget>("pnlWarning")->isHidden());

    results->setCurrentRow(2);
    QTest::mouseClick(results->viewport(),
                      Qt::LeftButton,
                      {},
                      results->visualItemRect(results->item(2)).center());
    // Clicking a result makes its full path the SelectedFile.
    QCOMPARE(m_form->SelectedFile, results->item(2)->text());
}

void tst_OpenDia::emptySearchMaskIsReported()
{
    openWindow();
    control<QTabWidget>("nb1")->setCurrentIndex(1);
    control<QLineEdit>("edFileMask")->clear();
    QString message;
    Modal::acknowledgeMessage(&message);
    // With the mask empty, the search does not run and a message says what is missing.
    control<QAbstractButton>("SearchCMD")->click();
    QCOMPARE(message, "Enter a file name to search for");
    // The activation steps run again when the message closes.
    QVERIFY(Modal::waitFor([&] { return control<QLineEdit>("edFileMask")->text() == "*.rtf"; }));
}

void tst_OpenDia::stopEndsLargeSearchPromptly()
{
    const QString root = m_environment->home() + "/big";
    // 100 folders of 10 subfolders, each holding 100 non-matching files and one hit.rtf: 1,000
    // hits among 101,000 files.
    constexpr int folders = 100, subfolders = 10, filesEach = 100;
    for (int f = 0; f < folders; ++f) {
        for (int s = 0; s < subfolders; ++s) {
            const QString dir = QStringLiteral("%1/f%2/s%3/").arg(root).arg(f).arg(s);
            QDir().mkpath(dir);
            for (int i = 0; i < filesEach; ++i) {
                QFile file(dir + QStringLiteral("n%1.txt").arg(i));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            QFile hit(dir + "hit.rtf");
            QVERIFY(hit.open(QIODevice::WriteOnly));
        }
    }
    openWindow();
    control<QTabWidget>("nb1")->setCurrentIndex(1);
    control<DirectoryListBox>("dirboxSearch")->setDirectory(root);
    control<QLineEdit>("edFileMask")->setText("*.rtf");

    // The window keeps repainting and taking clicks while the walk runs.
    QElapsedTimer clock;
    clock.start();
    // The ticker fires every 5 ms only while events are being processed, so the widest gap between
    // ticks is the longest time the window stopped responding.
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    qint64 stoppedAt = -1;
    int resultsAtStop = 0;
    // Fires 150 ms into the search, which works only because the search processes events while it
    // runs; it records the time and hit count, then presses Stop.
    QTimer::singleShot(150, [&] {
        QVERIFY(control<QWidget>("pnlWarning")->isVisible());
        stoppedAt = clock.elapsed();
        resultsAtStop = control<QListWidget>("lbFileresults")->count();
        control<QAbstractButton>("StopCMD")->click();
    });
    // Reset just before ticking starts, so the time spent creating files does not count as a gap.
    lastTick = clock.elapsed();
    ticker.start(5);
    // The click returns only once the search has ended, whether stopped or finished.
    control<QAbstractButton>("SearchCMD")->click();
    const qint64 endedAt = clock.elapsed();
    ticker.stop();
    // A negative value means the search finished before the timer fired, so Stop was never
    // exercised.
    QVERIFY(stoppedAt >= 0);
    const int results = control<QListWidget>("lbFileresults")->count();
    qInfo("stopped after %d of %d hits; search ended %lld ms after Stop; longest pause %lld ms",
          results,
          folders * subfolders,
          endedAt - stoppedAt,
          longestGap);
    // Fewer than all 1,000 hits are listed, and none were added after Stop.
    QVERIFY(results < folders * subfolders);
    QCOMPARE(results, resultsAtStop);
    // The search must end within 100 ms of Stop and never freeze the window for 250 ms or more.
    QVERIFY2(endedAt - stoppedAt < 100, qPrintable(QString::number(endedAt - stoppedAt)));
    QVERIFY2(longestGap < 250, qPrintable(QString::number(longestGap)));
    QVERIFY(control<QWidget>("pnlWarning")->isHidden());
}

void tst_OpenDia::openButtonResult()
{
    TestEnvironment::writeFile(m_docs + "/a.rtf", "x");
    TestEnvironment::writeFile(m_docs + "/b.rtf", "x");
    openWindow();
    select("b.rtf");
    control<QTabWidget>("nb1")->setCurrentIndex(1);
    control<QAbstractButton>("OpenCMD")->click();
    // No result selected on the Search page: the file selected before stays the result.
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QCOMPARE(m_form->SelectedFile, m_docs + "/b.rtf");

    openWindow();
    control<FileListBox>("flb1")->clearSelection();
    control<QAbstractButton>("OpenCMD")->click();
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    // With nothing selected, Open still accepts but leaves SelectedFile empty.
    QVERIFY(m_form->SelectedFile.isEmpty());

    // Enter on a focused button presses it.
    for (const char *name : {"OpenCMD", "CancelCMD"}) {
        // Each pass opens a new window, replacing the one closed by the previous pass.
        openWindow();
        select("a.rtf");
        auto *button = control<QAbstractButton>(name);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QVERIFY2(!m_form->isVisible(), name);
        // Open accepts and Cancel rejects.
        QCOMPARE(m_form->result(),
                 int(qstrcmp(name, "OpenCMD") == 0 ? QDialog::Accepted : QDialog::Rejected));
    }
}

void tst_OpenDia::deleteMovesFileToTrash()
{
    TestEnvironment::writeFile(m_docs + "/old.rtf", "bye");
    TestEnvironment::writeFile(m_docs + "/stay.rtf", "stay");
    openWindow();
    QString message;
    control<FileListBox>("flb1")->clearSelection();
    Modal::acknowledgeMessage(&message);
    m_form->menuItem("DeleteFile1")->trigger();
    // With nothing selected, Delete only shows a message.
    QCOMPARE(message, "Select a file in the Filelist to delete");

    select("old.rtf");
    QString title;
    // onNext answers the next QMessageBox to appear, here the delete confirmation, by clicking
    // Yes.
    Modal::onNext("QMessageBox", [&](QWidget *widget) {
        auto *box = static_cast<QMessageBox *>(widget);
        title = box->windowTitle();
        box->button(QMessageBox::Yes)->click();
    });
    m_form->menuItem("DeleteFile1")->trigger();
    QCOMPARE(title, "Corrivo File Operations");
    QVERIFY(!QFileInfo::exists(m_docs + "/old.rtf"));
    // Deleting moves the file into the freedesktop trash under the test's home, with its contents
    // under files and a .trashinfo record holding Path= under info.
    const QString trash = m_environment->home() + "/.local/share/Trash";
    QCOMPARE(TestEnvironment::readFile(trash + "/files/old.rtf"), QByteArray("bye"));
    QVERIFY(TestEnvironment::readFile(trash + "/info/old.rtf.trashinfo").contains("Path="));
    // The file list refreshes, leaving only stay.rtf.
    QCOMPARE(control<FileListBox>("flb1")->count(), 1);

    select("stay.rtf");
    Modal::onNext("QMessageBox", [&](QWidget *widget) {
        static_cast<QMessageBox *>(widget)->button(QMessageBox::No)->click();
    });
    m_form->menuItem("DeleteFile1")->trigger();
    // Answering No leaves the file in place.
    QVERIFY(QFileInfo::exists(m_docs + "/stay.rtf"));
}

void tst_OpenDia::renameUsesPromptText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("closedBy");
    QTest::addColumn<QString>("expected");
    // A new name takes effect whether the prompt is closed by a click, by Enter on OK or by its
    // close box; empty, taken, parent-folder and path names are refused with a message, and
    // old.rtf keeps its name.
    QTest::newRow("ok") << "renamed.rtf"
                        << "click"
                        << "renamed.rtf";
    QTest::newRow("Enter on OK") << "renamed.rtf"
                                 << "Enter"
                                 << "renamed.rtf";
    QTest::newRow("close box, no extension") << "bare"
                                             << "close box"
                                             << "bare";
    QTest::newRow("empty") << ""
                           << "click"
                           << "old.rtf";
    QTest::newRow("taken") << "other.rtf"
                           << "click"
                           << "old.rtf";
    QTest::newRow("parent folder") << ".."
                                   << "click"
                                   << "old.rtf";
    QTest::newRow("into another folder") << "../moved.rtf"
                                         << "click"
                                         << "old.rtf";
}

void tst_OpenDia::renameUsesPromptText()
{
    QFETCH(QString, typed);
    QFETCH(QString, closedBy);
    QFETCH(QString, expected);
    TestEnvironment::writeFile(m_docs + "/old.rtf", "old");
    TestEnvironment::writeFile(m_docs + "/other.rtf", "other");
    openWindow();
    m_form->menuItem("N1")->trigger();
    select("old.rtf");
    QString prompted;
    QString message;
    // The handler is set before the menu item raises the prompt: it reads the offered name, types
    // the new one, then closes the prompt the way the row asks.
    Modal::onNext("TGetRenameForm", [&](QWidget *widget) {
        auto *prompt = static_cast<TGetRenameForm *>(widget);
        auto *edit = prompt->findChild<QLineEdit *>("Edit1");
        prompted = edit->text();
        edit->setText(typed);
        // A refused name raises a message box, so a handler for it is set only in those rows.
        if (typed != expected)
            Modal::acknowledgeMessage(&message);
        auto *ok = prompt->findChild<QAbstractButton *>("CloseCMD");
        if (closedBy == "close box")
            prompt->close();
        else if (closedBy == "Enter") {
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
        } else
            ok->click();
    });
    m_form->menuItem("RenameFile1")->trigger();
    QCOMPARE(prompted, "old.rtf");
    // The old contents must be found under the expected name: the new one on success, or old.rtf
    // when the name is refused.
    QCOMPARE(TestEnvironment::readFile(m_docs + u'/' + expected), QByteArray("old"));
    if (typed.isEmpty())
        QCOMPARE(message, "You must enter a new filename");
    if (typed == "other.rtf")
        QVERIFY2(message.contains("already exists"), qPrintable(message));
    if (typed == ".." || typed.contains(u'/'))
        QVERIFY2(message.contains("is not a valid file name"), qPrintable(message));
    // Nothing is moved out of the folder, other.rtf is not overwritten, exactly two files remain,
    // and no busy cursor is left set.
    QVERIFY(!QFileInfo::exists(m_docs + "/../moved.rtf"));
    QCOMPARE(TestEnvironment::readFile(m_docs + "/other.rtf"), QByteArray("other"));
    QCOMPARE(QDir(m_docs).entryList(QDir::Files).size(), 2);
    QVERIFY(!QApplication::overrideCursor());
}

void tst_OpenDia::ctrlTabSwitchesPagesWrapping()
{
    openWindow();
    auto *pages = control<QTabWidget>("nb1");
    QWidget *files = control<QWidget>("flb1");
    // Ctrl+Tab from a control on the first page moves to the search page, and from the search page
    // it wraps back to the first.
    QTest::keyClick(files, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 1);
    QTest::keyClick(control<QWidget>("edFileMask"), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 0);
    // Ctrl+Shift+Tab arrives as Backtab and steps backwards, wrapping from the first page to the
    // last.
    QTest::keyClick(files, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pages->currentIndex(), 1);
}

QTEST_MAIN(tst_OpenDia)
#include "tst_OpenDia.moc"
