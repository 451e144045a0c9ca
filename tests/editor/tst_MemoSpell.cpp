/*
 * Drives the memo editor's spell checking, live spell marks and thesaurus through their own
 * dialogs and menus, then checks the text, its formatting, the modified state and the files left
 * behind. Each test gets a fresh TestEnvironment and a newly started editor with live checking
 * off. Cleanup closes the letter unsaved and turns live checking back on. Modal windows are
 * answered by steps queued with answerModals, or by the polling whenModal, and these are
 * registered before the command that opens them is called. The tests read the values those steps
 * capture by reference right after the command call, once its modal windows have been answered.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "LiveSpell.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "SpellCheckDialog.h"
#include "SpellConfigDialog.h"
#include "TestEnvironment.h"
#include "ThesaurusDialog.h"
#include "ThesaurusLookup.h"
#include "ui_SpellCheckDialog.h"
#include "ui_SpellConfigDialog.h"
#include "ui_ThesaurusDialog.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

namespace {

// Sends a window-activation event straight to the form instead of raising a real window. Tests
// call this after setting EditGlob::LiveSpellCheck, and the checks that follow expect the new
// setting to be in force: liveMarksFollowTheSwitch sees the live checker stop only after this
// call.
void activateEditor()
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(MemoForm, &activate);
}

using Step = std::function<void(QWidget *)>;

// Runs each step on the modal window showing at its turn.
void answerModals(QList<Step> steps)
{
    // An empty list ends the chain, so no handler is left waiting for a modal that never shows.
    if (steps.isEmpty())
        return;
    // The lambda owns its own copy of the remaining steps and is mutable so that takeFirst can
    // shorten it. The rest is handed on only after the current step returns, so a step must not
    // make the next modal show before it returns; optionsChangeTheRunningCheck defers its click
    // for this reason.
    ModalDriver::onNextModal([steps](QWidget *window) mutable {
        const Step step = steps.takeFirst();
        step(window);
        answerModals(steps);
    });
}

Ui::SpellCheckDialog &checkDialog(QWidget *window)
{
    // Returned when another window shows instead, so callers still get a valid reference; its
    // widget pointers are never set up, and the logged warning names the window that came.
    static Ui::SpellCheckDialog none;
    auto *dialog = qobject_cast<SpellCheckDialog *>(window);
    if (!dialog) {
        qWarning("not the checking dialog: %s", window ? qPrintable(window->objectName()) : "none");
        return none;
    }
    return *dialog->ui;
}

QString selectedInEditor()
{
    // Reads the editor's own selection, which the checking dialog is expected to place on the word
    // it stops at.
    return MemoForm->WPRichText1->textCursor().selectedText();
}

} // namespace

// Each private slot is one QtTest case; init and cleanup run around every one of them.
class tst_MemoSpell : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkingDialogAnswers();
    void addedWordIsAcceptedNextStart();
    void cancelStillMarksModified();
    void checkingDialogKeepsClearOfTheWord();
    void optionsChangeTheRunningCheck();
    void selectionQuestion_data();
    void selectionQuestion();
    void missingDictionary();
    void repeatedWordIsRemoved();
    void liveMarksAreOnlyInTheView();
    void liveMarksFollowTheSwitch();
    void liveMarksPaintedLineByLine();
    void liveRightClickReplacesAsOneStep();
    void thesaurusReplacesInTheWordsCase();
    void thesaurusFindsTheStemAndSaysWhenNothingIsFound();

private:
    void startEditor();
    void setText(const QString &text);
    QStringList markedWords();
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_MemoSpell::startEditor()
{
    // Runs again on every start, including the restart in addedWordIsAcceptedNextStart.
    TestEnvironment::provideHostFiles();
    QVERIFY(EditorSession::startShowingOnly());
    // Activation and focus make typing sent by QTest::keyClicks reach the rich text control.
    MemoForm->activateWindow();
    MemoForm->WPRichText1->setFocus();
}

void tst_MemoSpell::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    // Live checking is off by default, so marks appear only in tests that switch it on; cleanup
    // sets it back to true.
    EditGlob::LiveSpellCheck = false;
    startEditor();
}

void tst_MemoSpell::cleanup()
{
    // The editor is closed before the environment it was started in is released.
    QVERIFY(EditorSession::closeDiscardingLetter());
    EditGlob::LiveSpellCheck = true;
    m_environment.reset();
}

void tst_MemoSpell::setText(const QString &text)
{
    MemoForm->WPRichText1->clear();
    MemoForm->WPRichText1->insertText(text);
    // A cursor built on the document sits at position 0, so a check that starts from the cursor
    // covers the whole text.
    QTextCursor start(MemoForm->WPRichText1->document());
    MemoForm->WPRichText1->setTextCursor(start);
    // Cleared so that a "modified" status afterwards comes from the spell check and not from this
    // setup.
    MemoForm->SetModifiedState(false);
}

QStringList tst_MemoSpell::markedWords()
{
    QStringList words;
    const QTextDocument *document = MemoForm->WPRichText1->document();
    // Mark start and length are offsets inside the block's text, so for "Thsi is a tset" a mark at
    // 0 with length 4 yields "Thsi".
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (const LiveSpellInterface::Mark &mark : MemoForm->LiveSpell->marks(block))
            words.append(block.text().mid(mark.start, mark.length));
    return words;
}

void tst_MemoSpell::checkingDialogAnswers()
{
    // The text holds nine words (Thsi, is, a, tset, of, teh, speling, Thsi, again), which the
    // final message counts.
    setText("Thsi is a tset of teh speling. Thsi again.");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor tset(MemoForm->WPRichText1->document());
    // Positions 10 to 14 cover "tset"; making it bold lets the end of the test check that a
    // replacement keeps the format of the word it replaces.
    tset.setPosition(10);
    tset.setPosition(14, QTextCursor::KeepAnchor);
    tset.mergeCharFormat(bold);
    // Cleared again because the bold format changed the document after setText.
    MemoForm->SetModifiedState(false);
    QString endMessage;
    // In order, the steps answer: Change All for "Thsi", a typed change for "tset", an Undo and
    // the same change again, Ignore All for "teh", Add for "speling", and finally the closing
    // message box.
    answerModals({
            [](QWidget *window) {
                Ui::SpellCheckDialog &ui = checkDialog(window);
                QCOMPARE(ui.lblNotFound->text(), "Not Found:");
                QCOMPARE(ui.edtReplaceWith->text(), "Thsi");
                QVERIFY(ui.edtContext->toPlainText().startsWith("Thsi is a tset"));
                QCOMPARE(selectedInEditor(), "Thsi");
                const auto found = ui.lstSuggestions->findItems("This", Qt::MatchExactly);
                QVERIFY(!found.isEmpty());
                QVERIFY(ui.lstSuggestions->count() <= 50);
                ui.lstSuggestions->setCurrentItem(found.first());
                QCOMPARE(ui.edtReplaceWith->text(), "This");
                // Nothing has been changed yet, so Undo starts disabled.
                QVERIFY(!ui.btnUndo->isEnabled());
                ui.btnChangeAll->click();
            },
            [](QWidget *window) {
                Ui::SpellCheckDialog &ui = checkDialog(window);
                QCOMPARE(ui.edtReplaceWith->text(), "tset");
                QCOMPARE(selectedInEditor(), "tset");
                // The replacement is typed into the field instead of being chosen from the list.
                ModalDriver::type(window, "edtReplaceWith", "test");
                ui.btnChange->click();
            },
            [](QWidget *window) {
                Ui::SpellCheckDialog &ui = checkDialog(window);
                QCOMPARE(ui.edtReplaceWith->text(), "teh");
                QVERIFY(MemoForm->WPRichText1->toPlainText().contains("a test of"));
                ui.btnUndo->click(); // takes the change of "tset" back
                QCOMPARE(ui.edtReplaceWith->text(), "tset");
                QVERIFY(MemoForm->WPRichText1->toPlainText().contains("a tset of"));
                // The same word is changed a second time so that the run goes on to "teh".
                ModalDriver::type(window, "edtReplaceWith", "test");
                ui.btnChange->click();
            },
            [](QWidget *window) {
                Ui::SpellCheckDialog &ui = checkDialog(window);
                QCOMPARE(ui.edtReplaceWith->text(), "teh");
                ui.btnIgnoreAll->click();
            },
            [](QWidget *window) {
                Ui::SpellCheckDialog &ui = checkDialog(window);
                QCOMPARE(ui.edtReplaceWith->text(), "speling");
                ui.btnAdd->click(); // the second "Thsi" is changed on its own
            },
            [&endMessage](QWidget *window) {
                auto *box = qobject_cast<QMessageBox *>(window);
                QVERIFY(box);
                // Both parts of the message are joined so that one comparison covers the heading
                // and the word count.
                endMessage = box->text() + " / " + box->informativeText();
                box->accept();
            },
    });
    MemoForm->SpellCMDClick();
    QCOMPARE(endMessage, "Spell Check Complete / Words Checked: 9");
    // Only "teh", left alone by Ignore All, and "speling", added to the dictionary, keep their
    // spelling.
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), "This is a test of teh speling. This again.");
    QTextCursor changed(MemoForm->WPRichText1->document());
    changed.setPosition(11);
    // Position 11 lies inside the replaced "test", which must still be bold.
    QCOMPARE(changed.charFormat().fontWeight(), int(QFont::Bold));
    // Add wrote the word into the user dictionary in the data folder, ending it with a line break.
    QCOMPARE(TestEnvironment::readFile(m_environment->dataDir() + "default.udt"), "speling\n");
    // The check changed the text, so the status label reads modified and saving is enabled.
    QCOMPARE(MemoForm->findChild<QLabel *>("stChanged")->text(), "modified");
    QVERIFY(MemoForm->findChild<QToolButton *>("SaveCMD")->isEnabled());
}

void tst_MemoSpell::addedWordIsAcceptedNextStart()
{
    // The user dictionary is written before the editor starts again, so the word has to be read at
    // startup.
    TestEnvironment::writeFile(m_environment->dataDir() + "default.udt", "Zorblax\n");
    MemoForm->close();
    // MemoForm becomes null once the form is gone, and QTRY_VERIFY waits for that before the new
    // start.
    QTRY_VERIFY(MemoForm.isNull());
    startEditor();
    setText("Zorblax is here");
    QString endMessage;
    // Only a message box may show here; if "Zorblax" were flagged, the checking dialog would come
    // first and QVERIFY2 would print its object name.
    answerModals({[&endMessage](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY2(box, qPrintable(window->objectName()));
        endMessage = box->informativeText();
        box->accept();
    }});
    MemoForm->action("SpellCheck1")->trigger();
    // There are three words: Zorblax, is and here.
    QCOMPARE(endMessage, "Words Checked: 3");
}

void tst_MemoSpell::cancelStillMarksModified()
{
    setText("Thsi tset");
    answerModals({[](QWidget *window) {
        // Cancel at the first stop ends the whole check.
        checkDialog(window).btnCancel->click();
    }});
    MemoForm->findChild<QToolButton *>("SpellCMD")->click();
    // No modal window stays open and the text is unchanged, yet the status still reads modified.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), "Thsi tset");
    QCOMPARE(MemoForm->findChild<QLabel *>("stChanged")->text(), "modified");
}

void tst_MemoSpell::checkingDialogKeepsClearOfTheWord()
{
    // A fixed window size gives the editor a known viewport for the geometry below.
    MemoForm->resize(700, 600);
    // Eight line breaks push the word down from the top of the view.
    setText(QString(8, QChar(12)).replace(QChar(12), "\n") + "Thsi is here");
    // Starts true so that the test fails if the step never runs.
    bool covered = true;
    answerModals({[&covered](QWidget *window) {
        RichEdit *editor = MemoForm->WPRichText1;
        QCOMPARE(selectedInEditor(), "Thsi");
        // The caret sits on the selected word; its rectangle is mapped from document to viewport
        // coordinates and then to screen coordinates.
        const QRectF caret = editor->caretRect(editor->textCursor());
        const QPoint top = editor->viewport()->mapToGlobal(
                editor->documentToViewport(caret.topLeft()).toPoint());
        // The band spans the whole viewport width at the caret's height, so the dialog must stay
        // clear of the word's entire line and not only of the word.
        const QRect line(QPoint(editor->viewport()->mapToGlobal(QPoint(0, 0)).x(), top.y()),
                         QSize(editor->viewport()->width(), int(caret.height())));
        covered = window->frameGeometry().intersects(line);
        checkDialog(window).btnCancel->click();
    }});
    MemoForm->SpellCMDClick();
    QVERIFY(!covered);
}

// Runs the action once a modal window of type T shows (another one may show first).
template<typename T>
void whenModal(std::function<void(T *)> action)
{
    // Polls every 10 ms and re-arms itself until the active modal widget is a T, so an earlier
    // modal of another type is passed over; if no such window ever shows, it keeps polling.
    QTimer::singleShot(10, [action] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget()))
            action(window);
        else
            whenModal<T>(action);
    });
}

void tst_MemoSpell::optionsChangeTheRunningCheck()
{
    // "XQZW" is in capitals and lies between the two misspellings.
    setText("Thsi XQZW tset.");
    QString next;
    answerModals({[&next](QWidget *window) {
        QCOMPARE(checkDialog(window).edtReplaceWith->text(), "Thsi");
        // Registered first so that it is waiting when the options dialog opens; it queues the
        // answer for the checking dialog only after clicking OK.
        whenModal<SpellConfigDialog>([&next](SpellConfigDialog *options) {
            options->ui->chkUpcase->setChecked(true);
            options->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
            answerModals({[&next](QWidget *window) {
                checkDialog(window).btnIgnore->click();
                // Read right after Ignore, this is the next word the check stops at under the new
                // option.
                next = checkDialog(window).edtReplaceWith->text();
                checkDialog(window).btnCancel->click();
            }});
        });
        // The configuration opens inside the click: let this step return first.
        QTimer::singleShot(0, checkDialog(window).btnOptions, &QPushButton::click);
    }});
    MemoForm->SpellCMDClick();
    QCOMPARE(next, "tset"); // "XQZW" is in capitals: ignored now
    // The option reaches the running checker and is also written to Spell.cfg.
    QVERIFY(MemoForm->SpellCk.options() & soUpcase);
    QVERIFY(TestEnvironment::readFile(m_environment->dataDir() + "Spell.cfg")
                    .contains("IgnoreUpcase=1"));
}

void tst_MemoSpell::selectionQuestion_data()
{
    // The answer column picks the question's button: 1 to 3 for Btn1, Btn2 and btn3, or 0 to close
    // the box. startingPoint goes into MemoForm->SpellStartingPoint. found lists, in order, the
    // words the checking dialog stops at.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("startingPoint");
    QTest::addColumn<QStringList>("found");
    // With the selection "tset two", only "tset" is checked.
    QTest::newRow("selection") << 1 << 1 << QStringList({"tset"});
    // Starting point 1 checks from the start of the document, so "Thsi", which lies before the
    // selection, is found.
    QTest::newRow("document from the beginning")
            << 2 << 1 << QStringList({"Thsi", "tset", "wrold"});
    // Starting point 0 starts at the selection, so "Thsi", which lies before it, is skipped.
    QTest::newRow("document from the cursor") << 2 << 0 << QStringList({"tset", "wrold"});
    // Cancel and closing the box both end with no checking dialog and no closing message.
    QTest::newRow("cancel") << 3 << 1 << QStringList();
    QTest::newRow("close box") << 0 << 1 << QStringList();
}

void tst_MemoSpell::selectionQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, startingPoint);
    QFETCH(QStringList, found);
    setText("Thsi one. The tset two. Then wrold three.");
    MemoForm->SpellStartingPoint = startingPoint;
    QTextCursor selection(MemoForm->WPRichText1->document());
    // Position 22 is the full stop, which the selection leaves out.
    selection.setPosition(14);
    selection.setPosition(22, QTextCursor::KeepAnchor); // "tset two"
    MemoForm->WPRichText1->setTextCursor(selection);
    QString question;
    QStringList seen;
    QList<Step> steps;
    // The first modal is the selection question; its label text is kept for the comparison below.
    steps.append([&question, answer](QWidget *window) {
        question = ModalDriver::text(window, "Label1");
        if (answer == 0)
            window->close();
        else
            ModalDriver::click(window, QStringList({"Btn1", "Btn2", "btn3"}).at(answer - 1));
    });
    // Adds one Ignore step per expected word, each recording the word shown.
    for (int i = 0; i < found.size(); ++i)
        steps.append([&seen](QWidget *window) {
            seen.append(checkDialog(window).edtReplaceWith->text());
            checkDialog(window).btnIgnore->click();
        });
    // A step for the closing message box is added only for rows that expect words; the cancel rows
    // add none.
    if (!found.isEmpty())
        steps.append([](QWidget *window) { qobject_cast<QMessageBox *>(window)->accept(); });
    answerModals(steps);
    MemoForm->SpellCMDClick();
    QCOMPARE(question, "Spell check just the selection, or the entire docunent?");
    QCOMPARE(seen, found);
    QVERIFY(!QApplication::activeModalWidget());
    // Every row, including cancel and close, leaves the status reading modified.
    QCOMPARE(MemoForm->findChild<QLabel *>("stChanged")->text(), "modified");
}

void tst_MemoSpell::missingDictionary()
{
    // With the dictionary file deleted, the check reports it missing instead of opening the
    // checking dialog.
    QFile::remove(m_environment->dataDir() + "American.dct");
    setText("Thsi");
    QString message;
    answerModals({[&message](QWidget *window) {
        message = qobject_cast<QMessageBox *>(window)->text();
        qobject_cast<QMessageBox *>(window)->accept();
    }});
    MemoForm->SpellCMDClick();
    // Lines in the message are separated by carriage returns.
    QVERIFY2(
            message.startsWith("We are unable to find the spell checking dictionary: AMERICAN.DCT\r"
                               "Use the Preferences/Spell Check tab to locate the dictionary.\r\r"),
            qPrintable(message));
    QVERIFY2(message.endsWith("\r\rIf you need a spell checking dictionary, install the Debian "
                              "package of your language, e.g. hunspell-en-gb or hunspell-en-us, "
                              "and choose it in Options > Preferences > Spell Check > Configure "
                              "Spell Check."),
             qPrintable(message));
    // Even this failed check leaves the status reading modified.
    QCOMPARE(MemoForm->findChild<QLabel *>("stChanged")->text(), "modified");

    // A file that is not a dictionary is reported as such.
    TestEnvironment::writeFile(m_environment->dataDir() + "American.dct", "{\\rtf1 not a list}");
    answerModals({[&message](QWidget *window) {
        message = qobject_cast<QMessageBox *>(window)->text();
        qobject_cast<QMessageBox *>(window)->accept();
    }});
    MemoForm->SpellCMDClick();
    QVERIFY2(message.contains("is not a Hunspell dictionary"), qPrintable(message));
}

void tst_MemoSpell::repeatedWordIsRemoved()
{
    // "the the" is a repeated word rather than a misspelling, so the dialog labels it differently
    // and offers an empty replacement.
    setText("It was the the best.");
    answerModals({[](QWidget *window) {
                      Ui::SpellCheckDialog &ui = checkDialog(window);
                      QCOMPARE(ui.lblNotFound->text(), "Repeated Word:");
                      QCOMPARE(ui.edtReplaceWith->text(), "");
                      // Changing to the empty replacement deletes the second "the" and one space,
                      // leaving "It was the best."
                      ui.btnChange->click();
                  },
                  [](QWidget *window) {
                      qobject_cast<QMessageBox *>(window)->accept();
                  }});
    MemoForm->SpellCMDClick();
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), "It was the best.");
}

void tst_MemoSpell::liveMarksAreOnlyInTheView()
{
    // The same typing with and without live checking: same RTF, same undo steps.
    struct Typed
    {
        // The letter saved as RTF after the typing.
        QByteArray rtf;
        // The plain text after each undo, newest step first.
        QStringList undoSteps;
        // The space-joined marked words, taken before and after the full stop.
        QStringList marks;
    };
    auto typeText = [this](bool live) {
        setText("");
        // Emptying the undo stacks lets the undo walk below count only the typed steps.
        MemoForm->WPRichText1->document()->clearUndoRedoStacks();
        EditGlob::LiveSpellCheck = live;
        activateEditor();
        Typed typed;
        QTest::keyClicks(MemoForm->WPRichText1, "Thsi is a tset");
        // Taken while the cursor still sits right after the last word.
        typed.marks << markedWords().join(' ');
        QTest::keyClick(MemoForm->WPRichText1, Qt::Key_Period);
        typed.marks << markedWords().join(' ');
        QBuffer buffer(&typed.rtf);
        buffer.open(QIODevice::WriteOnly);
        MemoForm->WPRichText1->saveToStream(buffer);
        // Undoes until nothing is left, recording the text after each step, so any extra step
        // added by live marking would give a longer list.
        while (MemoForm->WPRichText1->document()->isUndoAvailable()) {
            MemoForm->WPRichText1->undo();
            typed.undoSteps << MemoForm->WPRichText1->toPlainText();
        }
        return typed;
    };
    typeText(false); // the first typing into a used editor renews its page frame: compare
                     // like with like
    const Typed plain = typeText(false);
    const Typed live = typeText(true);
    QVERIFY(MemoForm->LiveSpell->isActive());
    QCOMPARE(plain.marks, QStringList({"", ""}));
    // "tset" is marked once it is completed.
    QCOMPARE(live.marks, QStringList({"Thsi", "Thsi tset"}));
    QCOMPARE(live.rtf, plain.rtf);
    QCOMPARE(live.undoSteps, plain.undoSteps);
    QVERIFY(!live.rtf.contains("\\ul"));
    QVERIFY(markedWords().isEmpty()); // all undone
}

void tst_MemoSpell::liveMarksFollowTheSwitch()
{
    // 400 paragraphs, each with one misspelling, make a long letter for the background sweep.
    const QString file = m_environment->home() + "/letter.txt";
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QString("Paragraph %1 has a mispelled word and more words.\n").arg(i);
    TestEnvironment::writeFile(file, text.toUtf8());
    MemoForm->WPRichText1->loadFromFile(file);
    MemoForm->SetModifiedState(false);
    EditGlob::LiveSpellCheck = true;
    activateEditor();
    // Right after activation the sweep is still running, and QTRY_VERIFY waits for it to finish.
    QVERIFY(MemoForm->LiveSpell->isSweeping());
    QTRY_VERIFY(!MemoForm->LiveSpell->isSweeping());
    // One mark per paragraph, each on "mispelled".
    QCOMPARE(markedWords().size(), 400);
    QCOMPARE(markedWords().constFirst(), "mispelled");
    // Marking leaves the document unmodified and the status label blank.
    QVERIFY(!MemoForm->WPRichText1->isModified());
    QCOMPARE(MemoForm->findChild<QLabel *>("stChanged")->text().trimmed(), "");

    // Switching live checking off and activating again stops the live checker and drops every
    // mark.
    EditGlob::LiveSpellCheck = false;
    activateEditor();
    QVERIFY(!MemoForm->LiveSpell->isActive());
    QVERIFY(markedWords().isEmpty());
}

namespace {
int redPixels(const QImage &image)
{
    // A pixel counts as red when its red value is above 200 and its green and blue values are both
    // below 90; the comparison adds 1 or 0.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 90 && c.blue() < 90;
        }
    return count;
}
} // namespace

// A repaint of one line of a long paragraph draws that line's marks as the whole view does.
void tst_MemoSpell::liveMarksPaintedLineByLine()
{
    EditGlob::LiveSpellCheck = true;
    activateEditor();
    // Far enough down the letter that the view is scrolled.
    setText(QString("Line\r").repeated(60)
            + QString("A line with a tset in it and enough other words to fill it up. ")
                      .repeated(8));
    RichEdit *editor = MemoForm->WPRichText1;
    // Moving the cursor to the end scrolls the view to the last paragraph.
    editor->moveCursor(QTextCursor::End);
    // Eight marks, one for each repetition of the sentence; QTRY_COMPARE waits for the live
    // checker.
    QTRY_COMPARE(markedWords().size(), 8);
    QWidget *view = editor->viewport();
    QVERIFY(editor->verticalScrollBar()->value() > 0);
    // The whole viewport as painted in one pass, which each line is compared against.
    const QImage whole = view->grab().toImage();
    const QTextLayout *layout = editor->document()->lastBlock().layout();
    // The eight sentences wrap onto several lines, at least four of them.
    QVERIFY(layout->lineCount() >= 4);
    int linesWithMarks = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // The line's top left in document coordinates: the layout's position plus the line's
        // offset within the layout.
        const QPointF top = layout->position() + line.position();
        // The band runs from the line's top left across its text width and height, is grown 3
        // pixels downward so that a mark drawn below the text falls inside, and is clipped to the
        // viewport.
        const QRect band = QRectF(editor->documentToViewport(top),
                                  editor->documentToViewport(
                                          top + QPointF(line.naturalTextWidth(), line.height())))
                                   .toAlignedRect()
                                   .adjusted(0, 0, 0, 3)
                                   .intersected(view->rect());
        // Lines scrolled out of view give an empty band and are skipped.
        if (band.isEmpty())
            continue;
        // The image is filled with white, and then only the band's region is rendered into it, as
        // a one-line repaint would draw it.
        QImage part(band.size(), QImage::Format_ARGB32);
        part.fill(Qt::white);
        // Rendering the band as the source region at offset 0 lines this image up with the same
        // band cut from the whole grab.
        view->render(&part, QPoint(), QRegion(band));
        const int inWhole = redPixels(whole.copy(band));
        QCOMPARE(redPixels(part), inWhole);
        // Counts the lines that hold at least one red pixel.
        linesWithMarks += inWhole > 0;
    }
    QVERIFY(linesWithMarks >= 4);
}

void tst_MemoSpell::liveRightClickReplacesAsOneStep()
{
    EditGlob::LiveSpellCheck = true;
    activateEditor();
    setText("");
    // Live marking picks up "tset" while it is typed, before the menu is asked for.
    QTest::keyClicks(MemoForm->WPRichText1, "A tset here");
    QCOMPARE(markedWords(), QStringList({"tset"}));
    RichEdit *editor = MemoForm->WPRichText1;
    QTextCursor word(editor->document());
    // Position 3 lies inside "tset", between its first two letters.
    word.setPosition(3);
    const QRectF caret = editor->caretRect(word);
    // The point is the caret's centre in viewport coordinates, where a right click on the word
    // would land.
    const QPoint point = editor->documentToViewport(caret.center()).toPoint();
    // The menu is owned here and deleted at the end of the test.
    std::unique_ptr<QMenu> menu(MemoForm->LiveSpell->menuAt(point, editor));
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    // Suggestions are capped at MaxMenuSuggestions, with at most three further entries, such as
    // the two looked up by name below.
    QVERIFY(actions.size() <= LiveSpellInterface::MaxMenuSuggestions + 3);
    // The checker's first suggestion must head the menu.
    const QString first = MemoForm->SpellCk.checker().suggestions("tset").value(0);
    QCOMPARE(actions.first()->text(), first);
    QVERIFY(menu->findChild<QAction *>("LiveIgnoreAll"));
    QVERIFY(menu->findChild<QAction *>("LiveAddToDictionary"));
    actions.first()->trigger();
    QCOMPARE(editor->toPlainText(), "A " + first + " here");
    QVERIFY(markedWords().isEmpty());
    // One undo brings back the original word and its mark, so the replacement was a single undo
    // step.
    editor->undo();
    QCOMPARE(editor->toPlainText(), "A tset here");
    QCOMPARE(markedWords(), QStringList({"tset"}));
    // A point at the viewport's corner, away from the marked word, yields no menu.
    QVERIFY(!MemoForm->LiveSpell->menuAt(QPoint(1, 1), editor));
}

void tst_MemoSpell::thesaurusReplacesInTheWordsCase()
{
    // "Happy" lies at positions 5 to 10 and is made italic; the cursor is then put at 7, inside
    // the word, with nothing selected.
    setText("I am Happy today");
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCursor happy(MemoForm->WPRichText1->document());
    happy.setPosition(5);
    happy.setPosition(10, QTextCursor::KeepAnchor);
    happy.mergeCharFormat(italic);
    happy.setPosition(7);
    MemoForm->WPRichText1->setTextCursor(happy);
    QStringList synonyms;
    answerModals({[&synonyms](QWidget *window) {
        auto *dialog = qobject_cast<ThesaurusDialog *>(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Corrivo Thesaurus Lookup:");
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        // The word under the cursor is taken into the dialog with its capital letter.
        QCOMPARE(dialog->ui->edtWord->text(), "Happy");
        const auto glad = dialog->ui->lstMeanings->findItems("(adj) glad", Qt::MatchExactly);
        QVERIFY(!glad.isEmpty());
        // Choosing a meaning fills the synonym list and the replacement field.
        dialog->ui->lstMeanings->setCurrentItem(glad.first());
        for (int i = 0; i < dialog->ui->lstSynonyms->count(); ++i)
            synonyms.append(dialog->ui->lstSynonyms->item(i)->text());
        QCOMPARE(dialog->ui->edtReplaceWith->text(), "glad");
        dialog->ui->btnReplace->click();
    }});
    MemoForm->action("ThesaurusItem1")->trigger();
    QCOMPARE(synonyms, QStringList({"glad", "willing"}));
    // The replacement takes on the capital of the word it replaces, so "glad" becomes "Glad".
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), "I am Glad today");
    QTextCursor glad(MemoForm->WPRichText1->document());
    glad.setPosition(6);
    // Position 6 is inside the new word, which keeps the italic format.
    QVERIFY(glad.charFormat().fontItalic());
    // matchCase follows the case of the original: all capitals give "GLAD", and all lower case
    // leaves "glad".
    QCOMPARE(ThesaurusLookup::matchCase("glad", "HAPPY"), "GLAD");
    QCOMPARE(ThesaurusLookup::matchCase("glad", "happy"), "glad");
}

void tst_MemoSpell::thesaurusFindsTheStemAndSaysWhenNothingIsFound()
{
    // "walked" is an inflected form, yet the test expects meanings for it.
    setText("walked");
    int meanings = 0;
    QString status;
    answerModals({[&](QWidget *window) {
        auto *dialog = qobject_cast<ThesaurusDialog *>(window);
        QVERIFY(dialog);
        // Recorded before the lookup below replaces the list.
        meanings = dialog->ui->lstMeanings->count();
        ModalDriver::type(dialog, "edtWord", "xyzzyqq");
        // An unknown word empties the meaning list, and the status label says so.
        dialog->ui->btnLookup->click();
        status = dialog->ui->lblStatus->text();
        QCOMPARE(dialog->ui->lstMeanings->count(), 0);
        dialog->ui->btnCancel->click();
    }});
    MemoForm->findChild<QToolButton *>("ThesaurusCMD")->click();
    QVERIFY(meanings > 0);
    QCOMPARE(status, "No entry for \"xyzzyqq\".");
    // Cancel leaves the text as it was.
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), "walked");
}

QTEST_MAIN(tst_MemoSpell)
#include "tst_MemoSpell.moc"
