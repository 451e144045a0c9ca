/*
 * Wraps the cups-fixture script, which starts and stops a private CUPS daemon in a temporary
 * folder named after the test and the process id, and adds a helper that types a multi-page
 * letter. CUPS_SERVER points at the daemon only after start succeeds; the destructor stops the
 * daemon and deletes its folder only when it ran.
 */
#include "PrintingFixture.h"

#include "MemoFrm.h"
#include "RichEdit.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

QString fixtureScript()
{
    return TestEnvironment::sourceDir() + "tests/printing/cups-fixture";
}

} // namespace

PrivateCups::PrivateCups(const QString &name)
    : m_folder(QDir::tempPath() + "/" + name + "-"
               + QString::number(QCoreApplication::applicationPid()))
{}

PrivateCups::~PrivateCups()
{
    if (!m_running)
        return;
    QProcess::execute(fixtureScript(), {"stop", m_folder});
    QDir(m_folder).removeRecursively();
}

bool PrivateCups::start()
{
    QProcess fixture;
    fixture.start(fixtureScript(), {"start", m_folder});
    // A script still running after 30 seconds counts as a failure; m_running stays false.
    if (!fixture.waitForFinished(30000))
        return false;
    const QString output = QString::fromUtf8(fixture.readAllStandardOutput());
    // Both a zero exit code and the CUPS_SERVER= line in the output are required.
    m_running = fixture.exitCode() == 0 && output.contains("CUPS_SERVER=");
    if (m_running)
        qputenv("CUPS_SERVER", (m_folder + "/run/cups.sock").toLocal8Bit());
    return m_running;
}

QString PrivateCups::outFolder(const QString &queue) const
{
    return m_folder + "/out/" + queue;
}

void typeLetterPages(int pages)
{
    for (int page = 1; page <= pages; ++page) {
        // Character 12, a form feed, breaks the page, so 3 pages give Body1, break, Body2, break,
        // Body3.
        if (page > 1)
            MemoForm->WPRichText1->insertText(QString(QChar(12)));
        MemoForm->WPRichText1->insertText(QString("Body%1 of the letter").arg(page));
    }
    // Waits until layout reports the expected page count.
    QTRY_COMPARE(MemoForm->WPRichText1->pageCount(), pages);
}
