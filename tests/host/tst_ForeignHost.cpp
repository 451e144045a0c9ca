/*
 * Loads the built shared library, looks up RunMemoStandard and calls it through
 * callWithForeignRecord with a record laid out byte by byte, then checks the editor window the
 * call leaves shown. The ten lines fill the record's return address and address references; the
 * expected text shows the address lines only, with the null reference skipped and the long line
 * cut to forty characters.
 */
#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <dlfcn.h>

extern "C" {
typedef void (*Entry)(const void *record);
void callWithForeignRecord(Entry entry,
                           const char *const lines[10],
                           uint8_t mode,
                           const char *startText);
}

class tst_ForeignHost : public QObject
{
    Q_OBJECT
private slots:
    void entryReadsRecordLaidOutByBytes();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }

private:
    TestEnvironment m_environment;
};

void tst_ForeignHost::entryReadsRecordLaidOutByBytes()
{
    const QByteArray library = (TestEnvironment::builtHostDir() + "libScriblet.so").toLocal8Bit();
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here with
    // dlerror's message.
    void *handle = dlopen(library.constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(handle, dlerror());
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "RunMemoStandard"));
    QVERIFY(entry);

    const char *const lines[10] = {"Return Line",
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   "Ms Aoife Kelly",
                                   "University Road",
                                   nullptr,
                                   "Cork",
                                   "A line that is much longer than forty characters, cut"};
    // The record and its strings are freed as soon as the entry returns.
    callWithForeignRecord(entry, lines, 0, "a.kelly@example.net");

    QWidget *editor = nullptr;
    // The editor is found by object name among visible top-level widgets.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "MemoForm" && widget->isVisible())
            editor = widget;
    }
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QString("Inkalo 3.1.64.2  Un-named File"));
    auto *text = editor->findChild<QTextEdit *>("WPRichText1");
    QVERIFY(text);
    QCOMPARE(text->toPlainText(),
             QString("Ms Aoife Kelly\nUniversity Road\nCork\n"
                     "A line that is much longer than forty ch\n"));
    // Closing it lets cleanupTestCase find no visible top-level window.
    editor->close();
    QTRY_VERIFY(!editor->isVisible());
}

QTEST_MAIN(tst_ForeignHost)
#include "tst_ForeignHost.moc"
