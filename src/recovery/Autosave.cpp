/*
 * Writes timed recovery copies of an editor's modified document. The timer calls tick, which runs
 * writeNow and logs any failure instead of showing it. writeNow saves the document as RTF,
 * together with the file name, the time and the first line, into a recovery folder created on the
 * first copy. Editor changes set m_changedSinceCopy, so an unchanged document is not written
 * again. When the document turns unmodified the copy is removed, and the destructor removes the
 * folder.
 */
#include "Autosave.h"

#include "DocumentIO.h"
#include "ErrorReport.h"
#include "IniUnit.h"
#include "RecoveryFolder.h"
#include "RichDocument.h"
#include "RichEdit.h"

#include <QTextBlock>

namespace {

QString firstLine(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Object replacement characters stand for embedded objects and carry no text, so they are
        // dropped before the emptiness test. The first paragraph that is not blank is cut to 80
        // characters.
        const QString text = block.text().remove(QChar::ObjectReplacementCharacter).trimmed();
        if (!text.isEmpty())
            return text.left(80);
    }
    return QString();
}

} // namespace

Autosave::Autosave(RichEdit &editor, const QString &recoveryRoot)
    : QObject(&editor)
    , m_editor(editor)
    , m_root(recoveryRoot)
{
    m_timer.callOnTimeout(this, [this] { tick(); });
    connect(&editor, &RichEdit::changed, this, [this] { m_changedSinceCopy = true; });
    connect(editor.document(),
            &QTextDocument::modificationChanged,
            this,
            &Autosave::modificationChanged);
}

Autosave::~Autosave()
{
    if (m_folder)
        m_folder->remove();
}

void Autosave::setIntervalSeconds(int seconds)
{
    if (seconds <= 0) {
        m_timer.stop();
        return;
    }
    // Seconds become milliseconds: 300 gives 300000. Calling start on a running timer restarts it
    // with the new interval.
    m_timer.start(seconds * 1000);
}

int Autosave::intervalSeconds() const
{
    // A stopped timer reports 0, matching how setIntervalSeconds treats 0.
    return m_timer.isActive() ? m_timer.interval() / 1000 : 0;
}

QString Autosave::folderPath() const
{
    return m_folder ? m_folder->path() : QString();
}

int Autosave::configuredSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("SCRIBLET_AUTOSAVE_SECONDS", &ok);
    // The environment variable, when it holds a number, overrides the saved setting and is read in
    // seconds. The saved setting is in minutes, so 5 gives 300.
    return ok ? seconds : LoadAutosaveMinutes() * 60;
}

void Autosave::writeNow()
{
    // Both conditions are needed: a modified document with no edit since the last copy is not
    // written again.
    if (!m_editor.isModified() || !m_changedSinceCopy)
        return;
    if (!m_folder)
        m_folder = RecoveryFolder::create(m_root);
    const RichDocument &document = *m_editor.richDocument();
    m_folder->writeCopy(
            DocumentIO::save(document, DocumentIO::Format::Rtf),
            {m_editor.lastFileName(), QDateTime::currentDateTime(), firstLine(document)});
    // The flag is cleared only after writeCopy returns, so a write that throws leaves it set and
    // the next tick tries again.
    m_changedSinceCopy = false;
}

// A failed copy is no reason to interrupt the writer: the next interval tries again.
void Autosave::tick()
{
    QString failure;
    if (!ErrorReport::runCapturing([this] { writeNow(); }, failure))
        qWarning("Autosave: %s", qUtf8Printable(failure));
}

void Autosave::modificationChanged(bool modified)
{
    // Only a change to unmodified, such as after a save, removes the copy, and only when a folder
    // exists. The folder itself stays until the destructor.
    if (modified || !m_folder)
        return;
    m_folder->removeCopy();
    m_changedSinceCopy = false;
}
