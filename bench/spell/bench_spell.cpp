// Prints the spell checker's figures on a 200-page letter: the whole-document check rate
// against Hunspell's own, the memory the en_US dictionary and thesaurus take, and the longest
// time the window does not answer while live checking marks a newly opened letter.
// Run: bench_spell HOST_DIR [pages] (HOST_DIR holds American.dct/.aff and ADDICT.THR/.IDX;
// QT_QPA_PLATFORM=offscreen or under Xvfb).
#include "DocumentIO.h"
#include "LiveSpell.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "SpellCheck.h"
#include "SpellSession.h"
#include "SpellWords.h"
#include "Thesaurus.h"

#include <hunspell/hunspell.hxx>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

namespace {

// Resident memory of this process in kB.
long residentKb()
{
    // Reads the VmRSS line of /proc/self/status, whose value follows the label in kB; without the
    // file or the line the result is 0, and the memory figures then show 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A letter of correctly spelled varied sentences, nine paragraphs a page.
void fillLetter(QTextDocument &document, int pages, bool withMisspellings)
{
    // Paragraph i holds 2 + i mod 4 sentences starting at sentence i mod 4: paragraph 5 has three,
    // sentences 1, 2 and 3.
    const QStringList sentences
            = {QStringLiteral("We write to confirm the arrangements made on the telephone and "
                              "enclose the papers you asked for."),
               QStringLiteral("Please let us know whether the delivery date suits your office, "
                              "and whether anything else is needed."),
               QStringLiteral("Our accountant will send the statement for the last quarter as "
                              "soon as the figures are complete."),
               QStringLiteral("Thank you for your patience and for the kind words about our "
                              "service during the move.")};
    QTextCursor cursor(&document);
    for (int i = 0; i < pages * 9; ++i) {
        // A block is inserted only after the first paragraph, so the letter has exactly pages × 9
        // paragraphs and no empty one.
        if (i > 0)
            cursor.insertBlock();
        QString text;
        for (int s = 0; s < 2 + i % 4; ++s)
            text += sentences.at((i + s) % sentences.size()) + u' ';
        // Every third paragraph, from the first, gets three misspelled words for live checking to
        // mark.
        if (withMisspellings && i % 3 == 0)
            text += QStringLiteral("Teh recieved adress. ");
        cursor.insertText(text);
    }
}

double wholeDocumentCheck(SpellCheck &spell, QTextDocument &document, int *words)
{
    QElapsedTimer timer;
    timer.start();
    // The range stops at characterCount() - 1 to leave out the final paragraph separator
    // QTextDocument counts; the time includes building the session, and next() is called until it
    // returns false.
    SpellSession session(
            document, spell.checker(), spell.options(), 0, document.characterCount() - 1);
    while (session.next())
        ;
    *words = session.wordsChecked();
    return timer.nsecsElapsed() / 1e9;
}

double rawHunspellRate(const QString &hostDir, QTextDocument &document, int *words, int *correct)
{
    Hunspell hunspell(QFile::encodeName(hostDir + QStringLiteral("American.aff")).constData(),
                      QFile::encodeName(hostDir + QStringLiteral("American.dct")).constData());
    // Words are cut with the same scanner and default options before the timer starts, so only the
    // spell() calls are timed and the rate is words per second of those.
    std::vector<std::string> list;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (const SpellWords::Word &word : SpellWords::scan(block.text(), DefaultSpellOptions))
            list.push_back(word.text.toStdString());
    QElapsedTimer timer;
    timer.start();
    *correct = 0;
    for (const std::string &word : list)
        *correct += hunspell.spell(word) ? 1 : 0;
    *words = int(list.size());
    return list.size() / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_spell HOST_DIR [pages]\n");
        return 2;
    }
    QString hostDir = QString::fromLocal8Bit(argv[1]);
    if (!hostDir.endsWith(u'/'))
        hostDir += u'/';
    // At least one page: a non-numeric count reads as 0 and becomes 1.
    const int pages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    // Spell.cfg and the saved letter live in this folder, removed when main returns.
    QTemporaryDir config;

    const long before = residentKb();
    SpellCheck spell;
    spell.configure(hostDir, config.filePath(QStringLiteral("Spell.cfg")));
    // Called between the two readings so whatever it loads counts in the dictionary figure; the
    // lookup below does the same for the thesaurus.
    spell.checker();
    const long withDictionary = residentKb();
    Thesaurus thesaurus;
    thesaurus.setFileName(hostDir + QStringLiteral("ADDICT.THR"));
    thesaurus.lookup(QStringLiteral("happy"));
    const long withThesaurus = residentKb();
    std::printf("memory: dictionary %.1f MB, thesaurus %.1f MB, together %.1f MB\n",
                (withDictionary - before) / 1024.0,
                (withThesaurus - withDictionary) / 1024.0,
                (withThesaurus - before) / 1024.0);

    RichDocument letter;
    fillLetter(letter, pages, false);
    int rawWords = 0;
    int rawCorrect = 0;
    const double raw = rawHunspellRate(hostDir, letter, &rawWords, &rawCorrect);
    std::printf("Hunspell spell() alone: %d words (%d correct), %.2f M words/s\n",
                rawWords,
                rawCorrect,
                raw / 1e6);
    // Two rounds on the same checker and letter, so the first round can be told apart from a
    // repeat.
    for (int round = 1; round <= 2; ++round) {
        int words = 0;
        const double seconds = wholeDocumentCheck(spell, letter, &words);
        std::printf("whole-document check, round %d: %d words in %.1f ms, %.2f M words/s\n",
                    round,
                    words,
                    seconds * 1e3,
                    words / seconds / 1e6);
    }

    // Opening a letter with live checking on: the longest gap between two turns of the event
    // loop while the marks are made is the longest a key waits.
    RichDocument misspelled;
    fillLetter(misspelled, pages, true);
    // Saved as RTF so that each opening goes through loadFromFile like a real file.
    const QString file = config.filePath(QStringLiteral("letter.rtf"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(DocumentIO::save(misspelled, DocumentIO::Format::Rtf));
    }
    RichEdit edit;
    edit.resize(1000, 800);
    edit.show();
    // Shown and exposed before loading, so layout, painting and the viewport lookup below work as
    // on screen; 1 if it never appears.
    if (!QTest::qWaitForWindowExposed(&edit))
        return 1;
    LiveSpellInterface live(edit, spell);
    // The same opening without live checking first: what the editor itself costs.
    for (bool liveOn : {false, true}) {
        live.setActive(liveOn);
        // Cleared so both rounds open into an empty editor.
        edit.clear();
        QElapsedTimer load;
        load.start();
        edit.loadFromFile(file);
        const double loadMs = load.nsecsElapsed() / 1e6;
        QElapsedTimer marking;
        marking.start();
        QElapsedTimer gap;
        gap.start();
        double longest = 0;
        int turns = 0;
        QTimer ticker;
        ticker.setInterval(1);
        // A 1 ms timer: each timeout records the time since the previous one, so longest is the
        // largest gap between turns of the loop; the first gap also counts from gap.start().
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed() / 1e6);
            gap.restart();
            ++turns;
        });
        ticker.start();
        double firstScreen = -1;
        // Runs while live checking sweeps, and for at least 300 ms and three ticks, so the round
        // with checking off is watched for a comparable time.
        while (live.isSweeping() || turns < 3 || marking.elapsed() < 300) {
            app.processEvents(QEventLoop::AllEvents, 5);
            // The paragraph at the top-left of the view; firstScreen stays -1, and prints so, if
            // that paragraph never gets a mark.
            const QTextBlock top = edit.cursorAtViewportPoint(QPointF(0, 0)).block();
            if (firstScreen < 0 && !live.marks(top).isEmpty())
                firstScreen = marking.nsecsElapsed() / 1e6;
        }
        int marks = 0;
        // Marks are counted over every paragraph once the sweep has ended.
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
            marks += int(live.marks(block).size());
        std::printf("open, live checking %s: load %.1f ms; first visible paragraph marked after "
                    "%.1f ms; %d marks; longest wait for the event loop in the first %.0f ms: "
                    "%.1f ms\n",
                    liveOn ? "on" : "off",
                    loadMs,
                    firstScreen,
                    marks,
                    marking.nsecsElapsed() / 1e6,
                    longest);
    }
    return 0;
}
