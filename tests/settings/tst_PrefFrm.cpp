/*
 * Drives the Preferences window end to end through its widgets, then checks what reaches the open
 * letter, the settings file and a printout. Each test opens the window through withPreferences,
 * which registers a callback with ModalDriver and then triggers the menu action, so the callback
 * runs while the modal window is up. Windows opened from inside it are answered the same way, or
 * through whenModal when they take a moment to become active. init starts a fresh TestEnvironment
 * and editor in inches. cleanup closes help and the letter and sets inches again, because some
 * tests change the unit for the whole process.
 */
#include "EditGlob.h"
#include "EditorSession.h"
#include "FontDialog.h"
#include "FontHndl.h"
#include "HelpViewer.h"
#include "IniFile.h"
#include "MeasureSpin.h"
#include "MeasureUnit.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "PdfWords.h"
#include "PrefFrm.h"
#include "PrintingFixture.h"
#include "RichEdit.h"
#include "SpellConfigDialog.h"
#include "TestEnvironment.h"
#include "TpgNum.h"
#include "ui_PrefFrm.h"
#include "ui_SpellConfigDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A new IniFile is made at each call, so each read happens after the window has already saved and
// closed.
IniFile settingsFile()
{
    return IniFile(EditGlob::SettingsFileName);
}

// Runs drive(form) once the Preferences window is shown, from Options > Preferences.
void withPreferences(const std::function<void(TPrefForm &)> &drive)
{
    // Checked after the trigger returns, so a window that never opened fails the test rather than
    // passing without running drive.
    bool driven = false;
    // The callback has to be registered before the trigger, because the trigger only returns once
    // the modal window has closed.
    ModalDriver::onNextModal([&](QWidget *window) {
        auto *form = qobject_cast<TPrefForm *>(window);
        QVERIFY(form);
        drive(*form);
        driven = true;
        // A drive that leaves the window open is ended with Button1, which acts as Cancel, so no
        // later test meets a window that is still showing.
        if (form->isVisible())
            ModalDriver::click(form, "Button1");
    });
    MemoForm->action("Preferences1")->trigger();
    QVERIFY(driven);
}

// Runs action once a window of type T is the active modal one (a window opened from within
// another modal window takes a moment to become active).
template<typename T>
void whenModal(std::function<void(T *)> action, int attemptsLeft = 500)
{
    // Polls every 10 ms; with 500 retries the wait is about five seconds before the test fails.
    QTimer::singleShot(10, [action, attemptsLeft] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget()))
            action(window);
        else if (attemptsLeft > 0)
            whenModal<T>(action, attemptsLeft - 1);
        else
            QFAIL("the expected window did not open");
    });
}

// The four margins differ (1000 to 1003 twips), so a swapped field shows up in a comparison. At
// 1440 twips per inch, 1002 shows as 0.70 inches.
PageLayout letterLayout()
{
    PageLayout layout;
    layout.paperWidth = 11906;
    layout.paperHeight = 16838;
    layout.topMargin = 1000;
    layout.bottomMargin = 1001;
    layout.leftMargin = 1002;
    layout.rightMargin = 1003;
    return layout;
}

} // namespace

class tst_PrefFrm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void fillsFromTheEditorAndPages();
    void untouchedSaveWritesPaperMargins();
    void enterOnMarginsPageReverts();
    void unitAnswerDecides_data();
    void unitAnswerDecides();
    void startupFontQuestion_data();
    void startupFontQuestion();
    void wrapFollowsAtOnceAndCancelRestores_data();
    void wrapFollowsAtOnceAndCancelRestores();
    void onlyChangedOptionsAreWritten();
    void uncheckedApplyKeepsTheLettersPage();
    void pageNumberPageIsStored();
    void cancelDiscardsPageNumberAndFonts();
    void helpOpensThePageShown();
    void configureSpellCheckOpensTheCheckersOptions();
    void pageNumberChangeReachesThePrintout();

private:
    std::unique_ptr<TestEnvironment> m_environment;
    // A private CUPS daemon; the printout test reads the PDF it leaves in its output folder.
    PrivateCups m_cups{"scriblet-prefs-cups"};
};

void tst_PrefFrm::initTestCase()
{
    TestEnvironment::provideHostFiles(); // the main dictionary for the spelling options
    m_cups.start();                      // the printout test skips without it
}

void tst_PrefFrm::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    // Every test starts in inches, which the forms show as rgUnits0 checked.
    setMeasureUnit(MeasureUnit::Inches);
    QVERIFY(EditorSession::startShowingOnly());
    HelpViewer::setHelpFolder(TestEnvironment::builtHostDir() + "help/");
}

void tst_PrefFrm::cleanup()
{
    if (HelpViewer *help = HelpViewer::current())
        help->close();
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    // unitAnswerDecides changes the unit for the whole process, so it is put back here for the
    // next test.
    setMeasureUnit(MeasureUnit::Inches);
}

void tst_PrefFrm::cleanupTestCase()
{
    // A visible window at this point means that some modal drive did not finish.
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_PrefFrm::fillsFromTheEditorAndPages()
{
    MemoForm->WPRichText1->setPageLayout(letterLayout());
    // Turned off so the check box must show the editor's own setting.
    MemoForm->ConfirmPrinting = false;
    withPreferences([](TPrefForm &form) {
        QCOMPARE(form.windowTitle(), QString("Corrivo Editing Preferences"));
        QCOMPARE(form.ui->nbPref->currentIndex(), 0);
        QVERIFY(form.ui->rgWordWrap0->isChecked());
        QVERIFY(form.ui->rgFlatButtons1->isChecked());
        QVERIFY(!form.ui->cbConfirmPrinting->isChecked());
        QVERIFY(form.ui->cbConfirmSave->isChecked());
        QVERIFY(form.ui->rgUnits0->isChecked());
        QCOMPARE(form.ui->edWidth->twips(), 11906);
        QCOMPARE(form.ui->edRight->twips(), 1003);
        // 1002 twips / 1440 = 0.696, shown to two places as 0.70 inches. The same value shows
        // below as 1.77 cm and 50 pt.
        QCOMPARE(form.ui->edLeft->text(), QString("0.70\""));
        QCOMPARE(form.ui->edPgNumBeforeText->text(), QString("page "));
        QCOMPARE(form.ui->rxspStartPage->value(), 2);
        QCOMPARE(form.ui->rxspStartPage->maximum(), 255);
        // The unit switch changes what is shown, not what is held.
        form.ui->rgUnits1->click();
        QCOMPARE(form.ui->edLeft->text(), QString("1.77 cm"));
        QCOMPARE(form.ui->edLeft->twips(), 1002);
        form.ui->rgUnits3->click();
        QCOMPARE(form.ui->edLeft->text(), QString("50 pt"));
        // Ctrl+Tab and Ctrl+Shift+Tab page through the notebook and wrap at either end.
        QWidget *focus = form.ui->cbConfirmSave;
        // Going back from page 0 wraps to index 4, the last page, and going forward from there
        // wraps to 0.
        QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form.ui->nbPref->currentIndex(), 4);
        QTest::keyClick(form.ui->edWidth, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form.ui->nbPref->currentIndex(), 0);
        QTest::keyClick(form.ui->rgWordWrap0, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form.ui->nbPref->currentIndex(), 1);
    });
    // PgNumInfo, loaded for the page-number page, has to be released when the window closes.
    QVERIFY(!PgNumInfo); // freed with the window
}

void tst_PrefFrm::untouchedSaveWritesPaperMargins()
{
    MemoForm->WPRichText1->setPageLayout(letterLayout());
    // A Save with no edits still writes every paper key, taken from the letter's layout.
    withPreferences([](TPrefForm &form) { ModalDriver::click(&form, "SaveChangesCMD"); });
    const IniFile ini = settingsFile();
    const QString section = "PAPER MARGINS";
    QCOMPARE(ini.readInteger(section, "Paper Width", 0), 11906);
    QCOMPARE(ini.readInteger(section, "Paper Height", 0), 16838);
    QCOMPARE(ini.readInteger(section, "Top Margin", 0), 1000);
    QCOMPARE(ini.readInteger(section, "Bottom Margin", 0), 1001);
    QCOMPARE(ini.readInteger(section, "Left Margin", 0), 1002);
    QCOMPARE(ini.readInteger(section, "Right Margin", 0), 1003);
    // 0 stands for inches, the unit set by init.
    QCOMPARE(ini.readInteger(section, "Measurement Units", -1), 0);
    QCOMPARE(MemoForm->WPRichText1->pageLayout().leftMargin, 1002);
    // Page numbers, word wrap and hints are written too.
    QVERIFY(ini.sectionExists("PAGE NUMBERS"));
    QCOMPARE(ini.readString("FORMATTING", "Wrap Text to Window", "?"), QString("0"));
    QCOMPARE(ini.readString("STARTUP FONT", "Font Name", "?"), QString("Times New Roman"));
    // The address font is written only when it has been changed, so the default "none" comes back.
    QCOMPARE(ini.readString("INITIAL ADDRESS", "Font Name", "none"), QString("none"));
}

void tst_PrefFrm::enterOnMarginsPageReverts()
{
    MemoForm->WPRichText1->setPageLayout(letterLayout());
    withPreferences([](TPrefForm &form) {
        // Elsewhere Enter does not reach the hidden revert button.
        form.ui->rgWordWrap0->setFocus();
        QTest::keyClick(form.ui->rgWordWrap0, Qt::Key_Return);
        QCOMPARE(form.ui->edWidth->twips(), 11906);
        QTest::keyClick(
                form.ui->rgWordWrap0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form.ui->nbPref->currentIndex(), 4);
        // Switching to centimetres first shows that the revert also restores the unit the window
        // opened with.
        form.ui->rgUnits1->click();
        form.ui->edTop->setFocus();
        QTest::keyClick(form.ui->edTop, Qt::Key_Return);
        QVERIFY(form.isVisible());
        // Enter gives 12240 by 15840 twips with 1440-twip margins, that is 8.5 by 11 inches with
        // one-inch margins. The width comes first and the left margin is at index 4. The window
        // stays open.
        QCOMPARE(form.PageValues, (std::array<qint32, 6>{12240, 15840, 1440, 1440, 1440, 1440}));
        QCOMPARE(form.ui->edWidth->text(), QString("8.50\""));
        QVERIFY(form.ui->rgUnits0->isChecked()); // the unit of the opening again
        ModalDriver::click(&form, "SaveChangesCMD");
    });
    // The reverted values are the ones that Save writes and applies.
    QCOMPARE(settingsFile().readInteger("PAPER MARGINS", "Paper Width", 0), 12240);
    QCOMPARE(MemoForm->WPRichText1->pageLayout().leftMargin, 1440);
}

void tst_PrefFrm::unitAnswerDecides_data()
{
    QTest::addColumn<QString>("unitButton");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<MeasureUnit>("unitAfter");
    QTest::addColumn<int>("storedUnits");
    // Only centimetres change the stored value. Twips and points answered Yes take effect at once
    // but still store 0, and No keeps inches.
    QTest::newRow("twips yes") << "rgUnits2"
                               << "Yes" << MeasureUnit::Twips << 0;
    QTest::newRow("points yes") << "rgUnits3"
                                << "Yes" << MeasureUnit::Points << 0;
    QTest::newRow("cm yes") << "rgUnits1"
                            << "Yes" << MeasureUnit::Centimetres << 1;
    QTest::newRow("cm no") << "rgUnits1"
                           << "No" << MeasureUnit::Inches << 0;
}

void tst_PrefFrm::unitAnswerDecides()
{
    QFETCH(QString, unitButton);
    QFETCH(QString, answer);
    QFETCH(MeasureUnit, unitAfter);
    QFETCH(int, storedUnits);
    QString question;
    withPreferences([&](TPrefForm &form) {
        ModalDriver::click(&form, unitButton);
        // The question box comes up during Save, so its handler is set after the unit click and
        // before Save.
        ModalDriver::onNextModal([&](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            QVERIFY(box);
            question = box->text();
            box->button(answer == "Yes" ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        ModalDriver::click(&form, "SaveChangesCMD");
    });
    // The unit's name sits between two double blanks, so only the fixed ends of the question are
    // compared.
    QVERIFY(question.startsWith("Do you want  "));
    QVERIFY(question.endsWith("  to be always used as the unit of measure?"));
    QCOMPARE(measureUnit(), unitAfter);
    QCOMPARE(settingsFile().readInteger("PAPER MARGINS", "Measurement Units", -1), storedUnits);
    // The edits of the next visit show the unit in force.
    withPreferences([&](TPrefForm &form) { QCOMPARE(form.ui->edWidth->unit(), unitAfter); });
}

void tst_PrefFrm::startupFontQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("appliedNow");
    // Btn1 and btn3 are the object names of the Yes and Not now buttons in the question window.
    QTest::newRow("not now") << "btn3" << false;
    QTest::newRow("yes") << "Btn1" << true;
}

void tst_PrefFrm::startupFontQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, appliedNow);
    const QString family = "DejaVu Sans";
    // The family has to be installed, or the font dialog could not select it.
    QVERIFY(QFontDatabase::families().contains(family));
    const QString before = MemoForm->WPRichText1->currentCharFormat().font().family();
    QString question;
    withPreferences([&](TPrefForm &form) {
        ModalDriver::onNextModal([&](QWidget *window) {
            auto *dialog = qobject_cast<FontDialog *>(window);
            QVERIFY(dialog);
            QFont font(family);
            font.setPointSize(14);
            dialog->setCurrentFont(font);
            ModalDriver::click(dialog, "OK");
        });
        // The font dialog's handler is set first, since this click blocks until the dialog closes.
        ModalDriver::click(&form, "ChangeDefaultFontCMD");
        // This flag makes Save ask whether to use the new font now.
        QVERIFY(form.StartupFontChanged);
        ModalDriver::onNextModal([&](QWidget *window) {
            question = ModalDriver::text(window, "Label1");
            QCOMPARE(ModalDriver::text(window, "Btn1"), QString(" &Yes "));
            QCOMPARE(ModalDriver::text(window, "btn3"), QString(" &Not now "));
            ModalDriver::click(window, answer);
        });
        ModalDriver::click(&form, "SaveChangesCMD");
    });
    QCOMPARE(question,
             QString(" The Initial Startup Font has been changed. Do you want to use it now?"));
    // The file gets the font whatever the answer is; only Yes changes the letter's current format.
    QCOMPARE(settingsFile().readString("STARTUP FONT", "Font Name", ""), family);
    QCOMPARE(settingsFile().readInteger("STARTUP FONT", "Font Size", 0), 14);
    const QString now = MemoForm->WPRichText1->currentCharFormat().font().family();
    QCOMPARE(now, appliedNow ? family : before);
}

void tst_PrefFrm::wrapFollowsAtOnceAndCancelRestores_data()
{
    QTest::addColumn<bool>("useCancel");
    QTest::newRow("cancel") << true;
    QTest::newRow("close box") << false;
}

void tst_PrefFrm::wrapFollowsAtOnceAndCancelRestores()
{
    QFETCH(bool, useCancel);
    // Wrapping starts off, so clicking rgWordWrap1 has to switch it on.
    QVERIFY(!MemoForm->WrapTextToWindow);
    withPreferences([&](TPrefForm &form) {
        // The choice reaches the editor at once, before any Save.
        ModalDriver::click(&form, "rgWordWrap1");
        QVERIFY(MemoForm->WrapTextToWindow);
        QVERIFY(MemoForm->WPRichText1->wordWrapToWindow());
        if (useCancel)
            ModalDriver::click(&form, "Button1");
        else
            form.close();
    });
    // Cancel puts the wrap back; the close box leaves it until the editor closes.
    QCOMPARE(MemoForm->WrapTextToWindow, !useCancel);
    QCOMPARE(MemoForm->WPRichText1->wordWrapToWindow(), !useCancel);
    // Neither way of leaving writes any settings.
    QVERIFY(!settingsFile().sectionExists("FORMATTING"));
    QVERIFY(!settingsFile().sectionExists("PAPER MARGINS"));
}

void tst_PrefFrm::onlyChangedOptionsAreWritten()
{
    // A Save with nothing changed has to leave the option sections out of the file.
    withPreferences([](TPrefForm &form) { ModalDriver::click(&form, "SaveChangesCMD"); });
    QVERIFY(!settingsFile().sectionExists("OPTIONS"));
    QVERIFY(!settingsFile().sectionExists("SPELL CHECK"));
    QCOMPARE(settingsFile().readString("VIEW OPTIONS", "Tool Bar Appearance", "?"), QString("?"));

    withPreferences([](TPrefForm &form) {
        // Each click flips one option. Save writes only those keys, and their neighbours in the
        // same sections stay absent.
        ModalDriver::click(&form, "cbConfirmPrinting");
        ModalDriver::click(&form, "rgSpellStart0");
        ModalDriver::click(&form, "rgFlatButtons0");
        ModalDriver::click(&form, "SaveChangesCMD");
    });
    const IniFile ini = settingsFile();
    QCOMPARE(ini.readString("OPTIONS", "Confirm Printing", "?"), QString("0"));
    QCOMPARE(ini.readString("OPTIONS", "Confirm Saved File", "?"), QString("?"));
    QCOMPARE(ini.readString("SPELL CHECK", "Starting Point", "?"), QString("0"));
    QCOMPARE(ini.readString("SPELL CHECK", "Live Spell Check", "?"), QString("?"));
    QCOMPARE(ini.readString("VIEW OPTIONS", "Tool Bar Appearance", "?"), QString("0"));
    QVERIFY(!MemoForm->ConfirmPrinting);
    QCOMPARE(MemoForm->SpellStartingPoint, quint8(0));
    QVERIFY(!MemoForm->FlatToolBars);
}

void tst_PrefFrm::uncheckedApplyKeepsTheLettersPage()
{
    MemoForm->WPRichText1->setPageLayout(letterLayout());
    withPreferences([](TPrefForm &form) {
        // Apply starts checked; unchecking it keeps the new margins out of the open letter.
        QVERIFY(form.ui->cbApply->isChecked());
        ModalDriver::click(&form, "cbApply");
        form.ui->nbPref->setCurrentIndex(4);
        form.ui->edLeft->setFocus();
        form.ui->edLeft->selectAll();
        // Typing 2 in inches gives 2 x 1440 = 2880 twips at once, without leaving the field.
        QTest::keyClicks(form.ui->edLeft, "2");
        QCOMPARE(form.PageValues[4], 2880);
        ModalDriver::click(&form, "SaveChangesCMD");
    });
    QCOMPARE(settingsFile().readInteger("PAPER MARGINS", "Left Margin", 0), 2880);
    // The file holds the new margin, while the letter keeps its own 1002.
    QCOMPARE(MemoForm->WPRichText1->pageLayout().leftMargin, 1002);
}

void tst_PrefFrm::pageNumberPageIsStored()
{
    withPreferences([](TPrefForm &form) {
        ModalDriver::click(&form, "rgPrinting0");
        ModalDriver::click(&form, "rgvAlign0");
        ModalDriver::click(&form, "rghAlign2");
        // Draw Line starts checked, so this click turns it off.
        ModalDriver::click(&form, "cbMakeLine");
        ModalDriver::type(&form, "edPgNumBeforeText", "- ");
        ModalDriver::type(&form, "edPgNumAfterText", " -");
        form.ui->rxspStartPage->setValue(300); // held to the byte's range
        ModalDriver::click(&form, "SaveChangesCMD");
    });
    TPgNumInfo stored;
    LoadPgNumInfo(stored);
    QVERIFY(stored.PrintPageNumbers);
    QCOMPARE(stored.HeaderFooter, quint8(0));
    QCOMPARE(stored.Alignment, quint8(2));
    QVERIFY(!stored.DrawLine);
    // It was typed as " -" and is read back without the blank.
    QCOMPARE(stored.TextAfter, QString("-"));
    // The spin box's maximum of 255 holds the 300 down to 255.
    QCOMPARE(stored.StartPage, quint8(255));
    // Save releases the loaded page-number data.
    QVERIFY(!PgNumInfo);
}

void tst_PrefFrm::cancelDiscardsPageNumberAndFonts()
{
    withPreferences([](TPrefForm &form) {
        ModalDriver::type(&form, "edPgNumBeforeText", "Seite ");
        ModalDriver::onNextModal([](QWidget *window) {
            auto *dialog = qobject_cast<FontDialog *>(window);
            QVERIFY(dialog);
            QFont font("DejaVu Sans");
            font.setPointSize(20);
            dialog->setCurrentFont(font);
            ModalDriver::click(dialog, "OK");
        });
        ModalDriver::click(&form, "ChangeAddressFontCMD");
        // The new address font is held in the global at once, before any Save.
        QCOMPARE(AddressFont.FontSize, quint8(20));
        ModalDriver::click(&form, "Button1");
    });
    // Cancel restores the address font and drops the typed page text, so a fresh load gives the
    // default "page ".
    QCOMPARE(AddressFont.FontName, QString("Arial"));
    QCOMPARE(AddressFont.FontSize, quint8(10));
    QVERIFY(!settingsFile().sectionExists("PAGE NUMBERS"));
    EnsurePgNumInfo();
    QCOMPARE(PgNumInfo->TextBefore, QString("page "));
}

void tst_PrefFrm::helpOpensThePageShown()
{
    withPreferences([](TPrefForm &form) {
        // On the margins page F1 opens that page's own help, while the Help1 action opens the
        // general preferences page.
        form.ui->nbPref->setCurrentIndex(4);
        form.ui->edTop->setFocus();
        QTest::keyClick(form.ui->edTop, Qt::Key_F1);
        QVERIFY(HelpViewer::current());
        QCOMPARE(HelpViewer::current()->currentPage(), QString("pref-margins.html"));
        form.findChild<QAction *>("Help1")->trigger();
        QCOMPARE(HelpViewer::current()->currentPage(), QString("preferences.html"));
        HelpViewer::current()->close();
    });
}

void tst_PrefFrm::configureSpellCheckOpensTheCheckersOptions()
{
    bool configured = false;
    withPreferences([&configured](TPrefForm &form) {
        form.ui->nbPref->setCurrentWidget(form.ui->tsSpellCheck);
        // Set before the click, which blocks while the child dialog of Preferences runs. Polling
        // waits until that dialog is the active modal one.
        whenModal<SpellConfigDialog>([&configured](SpellConfigDialog *options) {
            options->ui->chkUpcase->setChecked(true);
            options->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
            configured = true;
        });
        ModalDriver::click(&form, "SpellSetUpCMD");
    });
    QVERIFY(configured);
    // The checker's options and its config file both carry the new choice.
    QVERIFY(MemoForm->SpellCk.options() & soUpcase);
    QVERIFY(TestEnvironment::readFile(EditGlob::DataDir + "Spell.cfg").contains("IgnoreUpcase=1"));
}

void tst_PrefFrm::pageNumberChangeReachesThePrintout()
{
    if (!m_cups.isRunning())
        QSKIP("the private CUPS daemon could not be started here");
    // Numbering starts on page 2, so three pages give one page without a number and two with one.
    typeLetterPages(3);
    withPreferences([](TPrefForm &form) {
        ModalDriver::click(&form, "rgPrinting0");
        ModalDriver::click(&form, "rgvAlign0");
        ModalDriver::type(&form, "edPgNumBeforeText", "Sheet no. ");
        ModalDriver::click(&form, "SaveChangesCMD");
    });
    QVERIFY(!PgNumInfo); // the print reads the settings file again
    QPrinter &printer = MemoForm->Printer();
    printer.setPrinterName("ScribletLetters");
    MemoForm->PrintDocument(printer, 0, 0);
    const QDir out(m_cups.outFolder("ScribletLetters"));
    // The queue may take up to 30 seconds to drop the PDF.
    QTRY_VERIFY_WITH_TIMEOUT(!out.entryList({"*.pdf"}).isEmpty(), 30000);
    QTest::qWait(500); // the backend finishes writing
    const QList<PdfWord> words = readPdfWords(out.filePath(out.entryList({"*.pdf"}).first()));
    // The queue's PDF re-encodes the fonts, so the words are counted, not read: "Sheet no. 2"
    // is three words in the header band where the default "page 2" in the footer was two.
    QList<int> headerWords(4, 0);
    for (const PdfWord &word : words) {
        if (word.top < 36 && word.page <= 3)
            ++headerWords[word.page];
    }
    // Page 1 has no number, and pages 2 and 3 each carry three words in the header band.
    QCOMPARE(headerWords.mid(1), (QList<int>{0, 3, 3}));
}

QTEST_MAIN(tst_PrefFrm)
#include "tst_PrefFrm.moc"
