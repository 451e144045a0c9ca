/*
 * Drives the letterhead list window through ModalScript. Each test writes letterhead files into
 * the template folder, opens the list from a main-window command or directly, and answers every
 * window that follows with a scripted step. Afterwards it checks the files on disk, the default
 * letterhead held by the main window and in the settings file, and the letter's text and layout.
 * init gives each test a fresh environment and editor session. cleanup closes the letter, removes
 * the environment and host files, and requires that no window is left visible.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "IniFile.h"
#include "MemoFrm.h"
#include "ModalScript.h"
#include "RichEdit.h"
#include "SelHed.h"
#include "TestEnvironment.h"
#include "ui_SelHed.h"

#include <QAbstractButton>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

// Letter paper with 1880-twip side margins and two centred Arial lines of 14 and 11 point (\fs
// counts half points). Tests that insert a letterhead therefore expect its text as "ACME Ltd\n1
// Road Street".
const QByteArray acmeRtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
          "\\paperw12240\\paperh15840\\margl1880\\margr1880\\margt1440\\margb1440\n"
          "\\pard\\qc\\f0\\fs28 ACME Ltd\\par\n"
          "\\pard\\qc\\f0\\fs22 1 Road Street\\par\n}";

QString templateFile(const QString &name)
{
    return EditGlob::TemplateDir + "/" + name;
}

// By default every letterhead gets the same RTF. Tests that pass their own bytes use them to tell
// files apart after a rename.
void writeLetterhead(const QString &fileName, const QByteArray &bytes = acmeRtf)
{
    TestEnvironment::writeFile(templateFile(fileName), bytes);
}

QStringList templateFiles()
{
    // Sorted so that comparisons don't depend on the order in which the file system lists entries.
    QStringList files = QDir(EditGlob::TemplateDir).entryList(QDir::Files);
    files.sort();
    return files;
}

QStringList listed(const TSelectLetterHeadForm &form)
{
    QStringList names;
    for (int row = 0; row < form.ui->lbDescription->count(); ++row)
        names << form.ui->lbDescription->item(row)->text();
    // Sorted for the same reason, so that the list's own order doesn't matter.
    names.sort();
    return names;
}

// The list window's step: selects the name (none when empty), then clicks the button.
ModalScript::Step inList(const QString &name, const QString &button)
{
    return ModalScript::on("TSelectLetterHeadForm", [name, button](QWidget *window) {
        auto *form = static_cast<TSelectLetterHeadForm *>(window);
        // An empty name matches no item, so the list is left without a selection.
        const auto found = form->ui->lbDescription->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            form->ui->lbDescription->setCurrentItem(found.first());
        // "close box" closes the window and "Escape" presses that key in the list. Any other text
        // is taken as the object name of a push button to click.
        if (button == "close box")
            form->close();
        else if (button == "Escape")
            QTest::keyClick(form->ui->lbDescription, Qt::Key_Escape);
        else
            form->findChild<QPushButton *>(button)->click();
    });
}

// Left, centre, right or justified, whatever the writing direction.
Qt::Alignment horizontal(const QTextBlock &block)
{
    // AlignAbsolute is masked out so that left alignment compares equal whether or not it is tied
    // to the writing direction.
    return block.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
}

void typeLetter(const QString &text)
{
    MemoForm->WPRichText1->insertText(text);
}

} // namespace

class tst_SelHed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsLetterheadFilesWithoutRegardToCase();
    void actionsNeedASelection_data();
    void actionsNeedASelection();
    void renameOntoAnExistingName_data();
    void renameOntoAnExistingName();
    void renameInOtherLetterCaseOnly();
    void deleteMovesTheFileToTheTrash_data();
    void deleteMovesTheFileToTheTrash();
    void defaultIsStoredAndReportedMissingAfterRename();
    void clearDefault();
    void useNowAfterMakingDefaultInsertsIt();
    void listOpenedForAMissingDefaultInsertsNothing();
    void closingWithoutUseChoosesNothing_data();
    void closingWithoutUseChoosesNothing();
    void thisFileKeepsTheLetterBelowWithItsLayout();
    void defaultCommandResetsTheLayoutFromTheSettings();
    void newFileAsksToSaveAModifiedLetter_data();
    void newFileAsksToSaveAModifiedLetter();
    void newFileKeepsTheLetterWhenTheLetterheadIsGone();
    void sampleLetterheadIsProvidedOnFirstStart();

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_SelHed::initTestCase()
{
    TestEnvironment::removeHostFiles();
}

void tst_SelHed::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
}

void tst_SelHed::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    TestEnvironment::removeHostFiles();
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_SelHed::listsLetterheadFilesWithoutRegardToCase()
{
    // Only files ending in .LHD, in either case, count. Acme.old.LHD loses just its last
    // extension, while Memo.TPT and notes.txt are left out.
    for (const char *name : {"Acme.LHD", "acme2.lhd", "Acme.old.LHD", "Memo.TPT", "notes.txt"})
        writeLetterhead(name);
    TSelectLetterHeadForm form(MemoForm->DefaultLetterhead, nullptr);
    QCOMPARE(form.windowTitle(), QString("Select Letter Head"));
    QCOMPARE(listed(form), (QStringList{"Acme", "Acme.old", "acme2"}));
    // Each list row is expected to be 14 pixels high.
    QCOMPARE(form.ui->lbDescription->item(0)->sizeHint().height(), 14);
    // Nothing is selected when no default letterhead is set.
    QVERIFY(form.SelectedName().isEmpty());
}

void tst_SelHed::actionsNeedASelection_data()
{
    QTest::addColumn<QString>("button");
    // Each row name is the object name of the button to click.
    for (const char *button : {"EditDescriptionCMD", "DeleteCMD", "MakeDefaultCMD", "UseCMD"})
        QTest::newRow(button) << button;
}

void tst_SelHed::actionsNeedASelection()
{
    QFETCH(QString, button);
    writeLetterhead("Acme.LHD");
    QString message;
    // With nothing selected, each action only shows the message box, and the list stays open for
    // the Close step.
    ModalScript script({inList("", button),
                        ModalScript::messageBox(QMessageBox::Ok, &message),
                        inList("", "CloseCMD")});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(message, QString("Please select a letterhead"));
    // Neither the files nor the default letterhead change.
    QCOMPARE(templateFiles(), QStringList{"Acme.LHD"});
    QVERIFY(MemoForm->DefaultLetterhead.isEmpty());
}

void tst_SelHed::renameOntoAnExistingName_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("betaContent");
    // Renaming Acme to Beta clashes with beta.lhd. Yes leaves a single file, Beta.LHD, holding
    // Acme's bytes; No and Cancel leave both files as they were.
    QTest::newRow("Yes replaces beta")
            << QMessageBox::Yes << QStringList{"Beta.LHD"} << QByteArray("acme");
    QTest::newRow("No changes nothing")
            << QMessageBox::No << QStringList{"Acme.LHD", "beta.lhd"} << QByteArray("beta");
    QTest::newRow("Cancel changes nothing")
            << QMessageBox::Cancel << QStringList{"Acme.LHD", "beta.lhd"} << QByteArray("beta");
}

void tst_SelHed::renameOntoAnExistingName()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, betaContent);
    // The two files hold different bytes, so the test can tell which content survives under the
    // name Beta.
    writeLetterhead("Acme.LHD", "acme");
    writeLetterhead("beta.lhd", "beta");
    QString question, caption;
    QStringList shownAfter;
    ModalScript script({inList("Acme", "EditDescriptionCMD"),
                        ModalScript::prompt("Beta"),
                        ModalScript::messageBox(answer, &question, &caption),
                        ModalScript::on("TSelectLetterHeadForm", [&](QWidget *window) {
                            // Read when the list shows again, to check that it was refreshed after
                            // the rename.
                            shownAfter = listed(*static_cast<TSelectLetterHeadForm *>(window));
                            window->findChild<QPushButton *>("CloseCMD")->click();
                        })});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(caption, QString("\"Beta\" Exists"));
    QVERIFY(question.startsWith("\"Beta\" already exists.\nDo you want to overwrite"));
    QCOMPARE(templateFiles(), files);
    // The name is resolved without regard to case because the surviving file is Beta.LHD in one
    // row and beta.lhd in the others.
    QCOMPARE(TestEnvironment::readFile(EditGlob::ResolveCaseInsensitive(templateFile("Beta.LHD"))),
             betaContent);
    QCOMPARE(shownAfter.size(), files.size());
}

void tst_SelHed::renameInOtherLetterCaseOnly()
{
    writeLetterhead("acme2.lhd", "acme2");
    // Renaming acme2 to ACME2 brings up a message box, answered Yes. Afterwards the single file
    // carries the new case and keeps its original bytes.
    ModalScript script({inList("acme2", "EditDescriptionCMD"),
                        ModalScript::prompt("ACME2"),
                        ModalScript::messageBox(QMessageBox::Yes),
                        inList("", "CloseCMD")});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(templateFiles(), QStringList{"ACME2.LHD"});
    QCOMPARE(TestEnvironment::readFile(templateFile("ACME2.LHD")), QByteArray("acme2"));
}

void tst_SelHed::deleteMovesTheFileToTheTrash_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No") << QMessageBox::No << false;
}

void tst_SelHed::deleteMovesTheFileToTheTrash()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, deleted);
    writeLetterhead("Acme.LHD", "acme");
    writeLetterhead("Other.LHD", "other");
    QString question, caption;
    ModalScript script({inList("Acme", "DeleteCMD"),
                        ModalScript::messageBox(answer, &question, &caption),
                        inList("", "CloseCMD")});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(caption, QString("Delete \"Acme\"?"));
    QCOMPARE(question, QString("Delete \"Acme\"?\nThe letterhead file goes to the Trash."));
    // With No the file stays; with Yes it is gone from the template folder.
    QCOMPARE(QFileInfo::exists(templateFile("Acme.LHD")), !deleted);
    QVERIFY(QFileInfo::exists(templateFile("Other.LHD")));
    // Trashed files go to .local/share/Trash/files under the test home, following the freedesktop
    // trash layout.
    const QString trashed = m_environment->home() + "/.local/share/Trash/files/Acme.LHD";
    QCOMPARE(QFileInfo::exists(trashed), deleted);
}

void tst_SelHed::defaultIsStoredAndReportedMissingAfterRename()
{
    writeLetterhead("Acme.LHD");
    // Making Acme the default asks for confirmation (1) and then whether to use it now (2
    // declines). The file is then renamed to Zeta while the list stays open.
    ModalScript makeDefault({inList("Acme", "MakeDefaultCMD"),
                             ModalScript::question(1),
                             ModalScript::question(2),
                             inList("Acme", "EditDescriptionCMD"),
                             ModalScript::prompt("Zeta"),
                             inList("", "CloseCMD")});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(makeDefault.finished(), qPrintable(makeDefault.failure()));
    // The default keeps the old name, both in memory and in the settings file.
    QCOMPARE(MemoForm->DefaultLetterhead, QString("Acme"));
    IniFile settings(EditGlob::SettingsFileName);
    QCOMPARE(settings.readString("LETTERHEAD", "Default", ""), QString("Acme"));

    // Read at the next start; the renamed file is not found under the old name.
    QVERIFY(EditorSession::closeDiscardingLetter());
    QVERIFY(EditorSession::startShowingOnly());
    QCOMPARE(MemoForm->DefaultLetterhead, QString("Acme"));
    typeLetter("Dear Bob,");
    QString message, caption;
    // Answering No to the not-found message box leaves the letter exactly as typed.
    ModalScript missing({ModalScript::messageBox(QMessageBox::No, &message, &caption)});
    MemoForm->DisplayLetterhead1Click();
    QVERIFY2(missing.finished(), qPrintable(missing.failure()));
    QCOMPARE(caption, QString("\"Acme\" Not Found"));
    QCOMPARE(message,
             QString("\"Acme.LHD\" can't be found.\n\nDo you want to select a new letterhead "
                     "now?\n"));
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString("Dear Bob,"));
}

void tst_SelHed::clearDefault()
{
    writeLetterhead("Acme.LHD");
    MemoForm->DefaultLetterhead = "Acme";
    QString question;
    // ClearDefaultCMD needs no selection; answering 1 confirms the clearing.
    ModalScript script({inList("", "ClearDefaultCMD"),
                        ModalScript::question(1, &question),
                        inList("", "CloseCMD")});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(question, QString("Clear the default letterhead Selection?"));
    QVERIFY(MemoForm->DefaultLetterhead.isEmpty());
    IniFile settings(EditGlob::SettingsFileName);
    // The fallback "unset" is not returned, so the key is present and written empty.
    QCOMPARE(settings.readString("LETTERHEAD", "Default", "unset"), QString());
}

void tst_SelHed::useNowAfterMakingDefaultInsertsIt()
{
    writeLetterhead("Acme.LHD");
    QString first, second;
    // All three questions that follow are answered with button 1, so the letterhead is inserted
    // into the empty letter.
    ModalScript script({inList("Acme", "MakeDefaultCMD"),
                        ModalScript::question(1, &first),
                        ModalScript::question(1, &second),
                        ModalScript::question(1)}); // This File
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(first, QString("This will make \"Acme\" the default letterhead"));
    QCOMPARE(second, QString("\"Acme\" has been made the default. Do you want to use it now?"));
    QVERIFY(MemoForm->WPRichText1->toPlainText().startsWith("ACME Ltd\n1 Road Street"));
}

void tst_SelHed::listOpenedForAMissingDefaultInsertsNothing()
{
    writeLetterhead("Acme.LHD");
    QString message, caption;
    // With no default, the message box offers the list (Yes). Acme is made the default and both
    // questions are answered 1, yet the letter stays empty.
    ModalScript script({ModalScript::messageBox(QMessageBox::Yes, &message, &caption),
                        inList("Acme", "MakeDefaultCMD"),
                        ModalScript::question(1),
                        ModalScript::question(1)});
    MemoForm->DisplayLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(caption, QString("No Default Letterhead Selected"));
    QCOMPARE(message,
             QString("No default letterhead has been selected.\n\nDo you want to select one "
                     "now?\n"));
    QCOMPARE(MemoForm->DefaultLetterhead, QString("Acme"));
    QVERIFY(MemoForm->WPRichText1->toPlainText().isEmpty());
}

void tst_SelHed::closingWithoutUseChoosesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Close button") << "CloseCMD";
}

void tst_SelHed::closingWithoutUseChoosesNothing()
{
    QFETCH(QString, button);
    writeLetterhead("Acme.LHD");
    // Built and run with exec() directly, so the test can read the form's result and SelectedName
    // afterwards.
    TSelectLetterHeadForm form(MemoForm->DefaultLetterhead, nullptr, MemoForm);
    // Acme is selected before each of the three ways of closing the window.
    ModalScript script({inList("Acme", button)});
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    // The letterhead command inserts the name still selected when the window has closed.
    QCOMPARE(form.SelectedName(), QString());
}

void tst_SelHed::thisFileKeepsTheLetterBelowWithItsLayout()
{
    writeLetterhead("Acme.LHD");
    RichEdit *editor = MemoForm->WPRichText1;
    PageLayout letterPage = editor->pageLayout();
    // A4 paper, 11906 x 16838 twips, with margins that differ from the letterhead's, so any change
    // of layout would show.
    letterPage.paperWidth = 11906;
    letterPage.paperHeight = 16838;
    letterPage.leftMargin = 1000;
    letterPage.topMargin = 900;
    editor->setPageLayout(letterPage);
    QTextCharFormat typing;
    typing.setFontFamilies({"Times New Roman"});
    typing.setFontPointSize(14);
    editor->setCurrentCharFormat(typing);
    // The \r starts a second paragraph, so the letter takes two blocks.
    typeLetter("Dear Bob,\rThank you.");
    ModalScript script({inList("Acme", "UseCMD"), ModalScript::question(1)});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    // The letterhead's two paragraphs go above the letter's two.
    QCOMPARE(editor->toPlainText(), QString("ACME Ltd\n1 Road Street\nDear Bob,\nThank you."));
    QCOMPARE(editor->pageLayout(), letterPage);
    QCOMPARE(editor->currentCharFormat().fontPointSize(), 14.0);
    QCOMPARE(editor->currentCharFormat().fontFamilies().toStringList().value(0),
             QString("Times New Roman"));
    // Block 2 is where the letter starts, left-aligned as typed. Block 0 is the letterhead's
    // centred first line, and the cursor is left at the letter's start.
    const QTextBlock letterStart = editor->document()->findBlockByNumber(2);
    QCOMPARE(letterStart.text(), QString("Dear Bob,"));
    QCOMPARE(horizontal(letterStart), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(horizontal(editor->document()->firstBlock()), Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(editor->textCursor().blockNumber(), 2);
    // Inserting a letterhead marks the letter as modified.
    QVERIFY(MemoForm->IsModified);
}

void tst_SelHed::defaultCommandResetsTheLayoutFromTheSettings()
{
    // The lower-case file name must still match the default name Acme.
    writeLetterhead("acme.lhd");
    MemoForm->DefaultLetterhead = "Acme";
    {
        IniFile settings(EditGlob::SettingsFileName);
        settings.writeString("PAPER MARGINS", "Left Margin", "720");
        settings.writeString("PAPER MARGINS", "Paper Width", "11906");
    }
    RichEdit *editor = MemoForm->WPRichText1;
    PageLayout letterPage = editor->pageLayout();
    // A left margin of 2000 twips, which the command must replace with the 720 from the settings.
    letterPage.leftMargin = 2000;
    editor->setPageLayout(letterPage);
    typeLetter("Dear Bob,");
    // Button 1 puts the default letterhead into the current letter.
    ModalScript script({ModalScript::question(1)});
    MemoForm->DisplayLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QCOMPARE(editor->toPlainText(), QString("ACME Ltd\n1 Road Street\nDear Bob,"));
    QCOMPARE(editor->pageLayout().leftMargin, 720);
    QCOMPARE(editor->pageLayout().paperWidth, 11906);
}

void tst_SelHed::newFileAsksToSaveAModifiedLetter_data()
{
    QTest::addColumn<int>("saveAnswer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("replaced");
    // saveAnswer is the button chosen for the save question: 1 saves through a file dialog, 2
    // discards, 3 cancels the new file.
    QTest::newRow("Yes saves, then a new file") << 1 << true << true;
    QTest::newRow("No: a new file, unsaved") << 2 << false << true;
    QTest::newRow("Cancel keeps the letter") << 3 << false << false;
}

void tst_SelHed::newFileAsksToSaveAModifiedLetter()
{
    QFETCH(int, saveAnswer);
    QFETCH(bool, saved);
    QFETCH(bool, replaced);
    writeLetterhead("Acme.LHD");
    MemoForm->DefaultLetterhead = "Acme";
    RichEdit *editor = MemoForm->WPRichText1;
    const QString letterPath = m_environment->home() + "/letter.rtf";
    editor->setLastFileName(letterPath);
    typeLetter("Dear Bob,");
    QVERIFY(MemoForm->IsModified);
    QString question;
    // The first question is answered 2, which starts a new file and so asks about saving the
    // modified letter.
    QList<ModalScript::Step> steps{ModalScript::question(2),
                                   ModalScript::question(saveAnswer, &question)};
    if (saved)
        steps << ModalScript::fileDialog(letterPath);
    ModalScript script(steps);
    MemoForm->DisplayLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    // The expected question begins with a space, as the window shows it.
    QCOMPARE(question, " Do you want to save " + letterPath + " first?");
    QCOMPARE(QFileInfo::exists(letterPath), saved);
    if (saved)
        QVERIFY(TestEnvironment::readFile(letterPath).contains("Dear Bob,"));
    if (replaced) {
        // A new file holds only the letterhead, ending in its paragraph mark, and has no file
        // name.
        QCOMPARE(editor->toPlainText(), QString("ACME Ltd\n1 Road Street\n"));
        QCOMPARE(MemoForm->windowTitle(), CaptionPrefix + "Un-named File");
        QVERIFY(editor->lastFileName().isEmpty());
    } else {
        QCOMPARE(editor->toPlainText(), QString("Dear Bob,"));
    }
}

void tst_SelHed::newFileKeepsTheLetterWhenTheLetterheadIsGone()
{
    writeLetterhead("Acme.LHD");
    typeLetter("Dear Bob,");
    // Marking the letter unmodified means no save question comes between the steps.
    MemoForm->SetModifiedState(false);
    QString error;
    ModalScript script({inList("Acme", "UseCMD"),
                        ModalScript::on("TDiaForm",
                                        [](QWidget *question) {
                                            // The letterhead file is removed while the question is
                                            // still open, so the insertion that follows finds it
                                            // gone and reports an error naming the file.
                                            QFile::remove(templateFile("Acme.LHD"));
                                            question->findChild<QAbstractButton *>("Btn2")->click();
                                        }),
                        ModalScript::messageBox(QMessageBox::Ok, &error)});
    MemoForm->action("SelectLetterhead1")->trigger(); // errors reach the standard report
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    QVERIFY2(error.contains("Acme.LHD"), qPrintable(error));
    // The failed insertion leaves the letter untouched.
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString("Dear Bob,"));
}

void tst_SelHed::sampleLetterheadIsProvidedOnFirstStart()
{
    // The session is closed and a new environment made, so that the host files are provided before
    // the next start, as on a first start.
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment = std::make_unique<TestEnvironment>();
    TestEnvironment::provideHostFiles();
    QVERIFY(EditorSession::startShowingOnly());
    QVERIFY(QFileInfo::exists(templateFile("Sample.LHD")));
    // The sample is chosen and then inserted into the current letter with button 1.
    ModalScript script({inList("Sample", "UseCMD"), ModalScript::question(1)});
    MemoForm->SelectLetterhead1Click();
    QVERIFY2(script.finished(), qPrintable(script.failure()));
    const QString text = MemoForm->WPRichText1->toPlainText();
    QVERIFY2(text.contains("Harbour View Stationers"), qPrintable(text));
    QVERIFY(text.contains("14 Quay Street"));
    QVERIFY(text.contains(QChar::ObjectReplacementCharacter)); // the logo
    QVERIFY(!text.contains("1 January 2026"));                 // the date field shows today
}

QTEST_MAIN(tst_SelHed)
#include "tst_SelHed.moc"
