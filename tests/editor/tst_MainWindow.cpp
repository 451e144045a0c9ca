/*
 * Tests the main editor window: its command table and menu layout, zoom by keys, menu and zoom
 * box, and the insert-mode label. It also covers window keys pressed inside the tool bar combos,
 * right-clicks on tool areas, Ctrl shortcuts, the undo caption, status bar state across a restart,
 * the cursor labels, Save As with the recent-file list, a cancelled Open, and a typed font name
 * and size. init builds a fresh TestEnvironment and starts the editor with the text area focused,
 * so key clicks land there. Cleanup closes the editor, discarding the letter, and requires that no
 * top-level window is left visible. Actions are looked up by object name through MemoForm->action,
 * and each modal window is driven by a ModalDriver callback registered before the command that
 * opens it.
 */
#include "Autosave.h"
#include "EditGlob.h"
#include "EditorSession.h"
#include "MemoFrm.h"
#include "MemoRecovery.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>

class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandTable_data();
    void commandTable();
    void menuOrderAndSeparators();
    void ctrlPlusMinusZoom_data();
    void ctrlPlusMinusZoom();
    void zoomMenuLeavesComboText();
    void zoomComboRules_data();
    void zoomComboRules();
    void zoomComboRejectsNonNumbers();
    void zoomComboTakesOnlyDigits();
    void insertKeyShowsTheComingMode();
    void windowKeysActInEveryControl_data();
    void windowKeysActInEveryControl();
    void toolPanelAreaOffersNoMenuOfItsOwn();
    void ctrlShortcutsToggleAttributes();
    void ctrlShiftFOpensFontDialogAndCtrlFFind();
    void undoCaptionFollowsTheControl();
    void hiddenStatusBarStaysHiddenAfterRestart();
    void cursorItemsReportPageLineAndPosition();
    void saveAsAndReopenFromRecentList();
    void cancelledOpenKeepsTheChangedLetter();
    void typedFontNameAndSizeApplyToTheSelection();

private:
    void startEditor();
    // Looked up on each call rather than stored, because the restart test replaces MemoForm with a
    // new window.
    QComboBox *zoomCombo() const { return MemoForm->findChild<QComboBox *>("cmboZoom"); }
    // Created in init and reset in cleanup; its documents() and dataDir() folders hold the saved
    // letter and the recent-files list.
    std::unique_ptr<TestEnvironment> m_environment;
};

// Shared by init and the restart test; activating the window and focusing the text area lets the
// key clicks that follow reach the editor.
void tst_MainWindow::startEditor()
{
    QVERIFY(EditorSession::startShowingOnly());
    MemoForm->activateWindow();
    MemoForm->WPRichText1->setFocus();
}

void tst_MainWindow::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    startEditor();
}

void tst_MainWindow::cleanup()
{
    // Discarding the letter avoids a save question; the last check fails a test that leaves any
    // window open.
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

// Each row holds the action's object name, its caption with the & mnemonic, and its shortcut as
// QKeySequence::toString gives it, empty where none is set. The font dialog item spells out
// Ctrl+Shift+F in its caption while its own shortcut is empty; that key is checked to open the
// dialog in a separate test.
void tst_MainWindow::commandTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    const char *rows[][3] = {
            {"New1", "&New", "Ctrl+N"},
            {"Open1", "&Open", "Ctrl+O"},
            {"OpenFromTemplate1", "Open &From Template", ""},
            {"RecentFiles1", "&RecentFiles", ""},
            {"Save1", "&Save", "Ctrl+S"},
            {"SaveAs1", "Save &As", ""},
            {"SaveasTemplate1", "Save as &Template", ""},
            {"Print1", "&Print", "Ctrl+P"},
            {"ExportPdf1", "Export as P&DF...", ""},
            {"PrinttoFax1", "Print to &Fax", ""},
            {"PrinterDialog1", "Printer Set&up", ""},
            {"PrintPreview1", "Print Pre&view", ""},
            {"Email1", "&E- Mail", ""},
            {"EXit1", "E&Xit", ""},
            {"Undo1", "&Undo", "Ctrl+Z"},
            {"Cut1", "C&ut", "Ctrl+X"},
            {"Copy1", "&Copy", "Ctrl+C"},
            {"Paste1", "&Paste", "Ctrl+V"},
            {"SelectAll1", "&Select All", "Ctrl+A"},
            {"Find1", "&Find", "Ctrl+F"},
            {"Replace1", "&Replace", "Ctrl+H"},
            {"MainToolBar1", "&Main Tool Bar", ""},
            {"FormatToolBar1", "&Format Tool Bar", ""},
            {"Ruler1", "&Ruler", ""},
            {"StatusBarItem", "&Status Bar", ""},
            {"Goto1", "&Goto...", ""},
            {"Zoom1", "&Zoom", ""},
            {"FontDialogCtrlShiftF1", "Font &Dialog      Ctrl+Shift+F", ""},
            {"PageSetup1", "Page &Setup", ""},
            {"ParagraphIndentation1", "&Paragraph Indentation", ""},
            {"ParagraphBorders1", "Paragraph &Borders", ""},
            {"TemplateList1", "&Template List", ""},
            {"PageBreak1", "Page &Break", ""},
            {"Picture1", "&Picture", ""},
            {"Symbol1", "S&ymbol", ""},
            {"FileatCursorPosition1", "&File at Cursor Position", ""},
            {"ShortDate1", "&Short Format Date", ""},
            {"LongDate1", "L&ong Format Date", ""},
            {"InsertTime1", "&Time", ""},
            {"InsertLetterhead1", "Default &Letterhead", ""},
            {"CorrivoAddress1", "Default &Address", ""},
            {"CorrivoReturnAddress1", "Default &Return Address", ""},
            {"SpellCheck1", "&Spell Check", "F7"},
            {"ThesaurusItem1", "&Thesaurus", "Shift+F7"},
            {"LetterHeadWizard1", "Create &Letter Head ", ""},
            {"PrintEnvelope1", "Print &Envelope...", ""},
            {"Preferences1", "&Preferences...", ""},
            {"SelectFaxDriver1", "Select Fax &Driver", ""},
            {"SelectLetterhead1", "Select &Letterhead", ""},
            {"Contents1", "&Contents", ""},
            {"SpellCheckHelp1", "&Spell Check Help", ""},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << row[2];
}

void tst_MainWindow::commandTable()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    // QVERIFY2 reports the name and stops before a missing action is dereferenced.
    QAction *item = MemoForm->action(name);
    QVERIFY2(item, qPrintable(name));
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->shortcut().toString(), shortcut);
}

void tst_MainWindow::menuOrderAndSeparators()
{
    // Each top menu is written as 'menuName:item,item', and a separator as '-' followed by its
    // object name. An unnamed separator is therefore a bare '-', while named ones read '-N9' or
    // '-EmailBreak'. Only the first, second and fifth menus are compared.
    QStringList layout;
    for (QAction *top : MemoForm->menuBar()->actions()) {
        QStringList items;
        for (QAction *item : top->menu()->actions())
            items << (item->isSeparator() ? "-" + item->objectName() : item->objectName());
        layout << top->menu()->objectName() + ":" + items.join(',');
    }
    QCOMPARE(layout.value(0),
             QString("File1:New1,Open1,OpenFromTemplate1,-,RecentFiles1,-N9,Save1,"
                     "SaveAs1,SaveasTemplate1,-,Print1,ExportPdf1,PrinttoFax1,"
                     "PrinterDialog1,PrintPreview1,-,Email1,-EmailBreak,EXit1"));
    QCOMPARE(layout.value(1),
             QString("Edit1:Undo1,Cut1,Copy1,Paste1,-,SelectAll1,-,Find1,Replace1"));
    QCOMPARE(layout.value(4),
             QString("Insert1:PageBreak1,Picture1,Symbol1,-,FileatCursorPosition1,"
                     "-,ShortDate1,LongDate1,InsertTime1,-,InsertLetterhead1,"
                     "CorrivoAddress1,CorrivoReturnAddress1"));
    // At start the Undo menu item is disabled while the Undo tool button is enabled; the undo test
    // later finds both disabled once nothing is left to undo.
    QVERIFY(MemoForm->action("Email1")->isVisible());
    QVERIFY(!MemoForm->action("Undo1")->isEnabled());
    QVERIFY(MemoForm->findChild<QToolButton *>("UndoCMD")->isEnabled());
}

void tst_MainWindow::ctrlPlusMinusZoom_data()
{
    // Zoom moves in steps of 25 and never goes past 500: 40 minus 25 gives 15, 490 plus gives 500,
    // and 500 plus stays 500. At 25, a minus leaves the zoom at 25.
    QTest::addColumn<int>("start");
    QTest::addColumn<char>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("minus at 25") << 25 << '-' << 25;
    QTest::newRow("minus at 40") << 40 << '-' << 15;
    QTest::newRow("plus at 200") << 200 << '+' << 225;
    QTest::newRow("plus at 490") << 490 << '+' << 500;
    QTest::newRow("plus at 500") << 500 << '+' << 500;
}

void tst_MainWindow::ctrlPlusMinusZoom()
{
    QFETCH(int, start);
    QFETCH(char, key);
    QFETCH(int, expected);
    MemoForm->WPRichText1->setZooming(start);
    // Ctrl with plus or minus must zoom without typing the character and keep the zoom box text in
    // step; the keypad plus must then step the same way, still capped at 500.
    QTest::keyClick(MemoForm->WPRichText1, key, Qt::ControlModifier);
    QCOMPARE(MemoForm->WPRichText1->zooming(), expected);
    QCOMPARE(zoomCombo()->currentText(), QString::number(expected));
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString());
    QTest::keyClick(MemoForm->WPRichText1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(MemoForm->WPRichText1->zooming(), std::min(expected + 25, 500));
}

void tst_MainWindow::zoomMenuLeavesComboText()
{
    // N501 is triggered by object name; the zoom becomes 50 while the box keeps showing 100, so
    // this menu choice does not rewrite the box.
    MemoForm->action("N501")->trigger();
    QCOMPARE(MemoForm->WPRichText1->zooming(), 50);
    QCOMPARE(zoomCombo()->currentText(), QString("100"));
}

void tst_MainWindow::zoomComboRules_data()
{
    // Typed values map as: 0 to 100, 5 to 10, 250 unchanged, and 999 to 500.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << "0" << 100;
    QTest::newRow("5") << "5" << 10;
    QTest::newRow("250") << "250" << 250;
    QTest::newRow("above the largest") << "999" << 500;
}

void tst_MainWindow::zoomComboRules()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QLineEdit *edit = zoomCombo()->lineEdit();
    edit->clear();
    // The trailing 'x ' must be refused by the box, so its text is exactly what was typed before
    // Return.
    QTest::keyClicks(edit, typed + "x ");
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_COMPARE(MemoForm->WPRichText1->zooming(), expected);
}

void tst_MainWindow::zoomComboRejectsNonNumbers()
{
    // An empty box on Return must pop up a message, read through its 'text' property and closed by
    // the callback, and the zoom stays at 75.
    MemoForm->WPRichText1->setZooming(75);
    zoomCombo()->lineEdit()->clear();
    QString shown;
    ModalDriver::onNextModal([&](QWidget *box) {
        shown = box->property("text").toString();
        box->close();
    });
    QTest::keyClick(zoomCombo()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(shown, QString("'' is not a valid integer value"));
    QCOMPARE(MemoForm->WPRichText1->zooming(), 75);
}

// Keys reach the combo itself when it has the focus; pasted text goes past the keys. At most
// three digits; Backspace and Ctrl+A edit the number.
void tst_MainWindow::zoomComboTakesOnlyDigits()
{
    QComboBox *combo = zoomCombo();
    combo->setFocus();
    combo->lineEdit()->clear();
    // Only digits are kept from typed keys: '5a0x%' leaves '50'.
    QTest::keyClicks(combo, "5a0x%");
    QCOMPARE(combo->currentText(), QString("50"));
    // Text inserted into the line edit directly goes past the key handling; '7b' is refused as a
    // whole, while '7' alone is taken.
    combo->lineEdit()->insert("7b");
    QCOMPARE(combo->currentText(), QString("50"));
    combo->lineEdit()->insert("7");
    QCOMPARE(combo->currentText(), QString("507"));
    // With three digits already in the box, a further digit key is refused.
    QTest::keyClicks(combo, "1");
    QCOMPARE(combo->currentText(), QString("507"));
    QTest::keyClick(combo, Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), QString("50"));
    // Ctrl+A selects the whole text so the typed '75' replaces it, and Return applies 75 as the
    // zoom.
    QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(combo, "75");
    QCOMPARE(combo->currentText(), QString("75"));
    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_COMPARE(MemoForm->WPRichText1->zooming(), 75);
}

void tst_MainWindow::insertKeyShowsTheComingMode()
{
    // The label and the editor's mode change together: after one Insert the label reads
    // 'Overwrite' and insertMode is false, and a second Insert restores both.
    auto *insert = MemoForm->findChild<QLabel *>("stInsert");
    QCOMPARE(insert->text(), QString("Insert"));
    QTest::keyClick(MemoForm->WPRichText1, Qt::Key_Insert);
    QCOMPARE(insert->text(), QString("Overwrite"));
    QVERIFY(!MemoForm->WPRichText1->insertMode());
    QTest::keyClick(MemoForm->WPRichText1, Qt::Key_Insert);
    QCOMPARE(insert->text(), QString("Insert"));
    QVERIFY(MemoForm->WPRichText1->insertMode());
}

void tst_MainWindow::windowKeysActInEveryControl_data()
{
    // Each row names a tool bar combo that gets the focus before the window keys are pressed.
    QTest::addColumn<QString>("control");
    QTest::newRow("zoom box") << "cmboZoom";
    QTest::newRow("font name box") << "cmboFontName";
    QTest::newRow("font size box") << "cmboFontSize";
}

// The window sees the keys before the control that has the focus, whichever it is.
void tst_MainWindow::windowKeysActInEveryControl()
{
    QFETCH(QString, control);
    auto *combo = MemoForm->findChild<QComboBox *>(control);
    RichEdit *editor = MemoForm->WPRichText1;
    // Ctrl+plus moves the focus to the editor, so the combo is focused again before each later
    // key, and QTRY waits until it really has the focus.
    const auto focusCombo = [combo] {
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
    };
    focusCombo();
    const QString comboText = combo->currentText();
    // From 100, Ctrl+plus gives 125 and Ctrl+minus brings it back to 100, whichever combo has the
    // focus.
    QTest::keyClick(combo, '+', Qt::ControlModifier);
    QCOMPARE(editor->zooming(), 125);
    QCOMPARE(zoomCombo()->currentText(), QString("125"));
    QVERIFY(editor->hasFocus());
    focusCombo();
    QTest::keyClick(combo, '-', Qt::ControlModifier);
    QCOMPARE(editor->zooming(), 100);
    focusCombo();
    // After Ctrl+Space only the zoom box shows 100, the current zoom; the font combos keep the
    // text they had.
    QTest::keyClick(combo, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(combo->currentText(), control == "cmboZoom" ? QString("100") : comboText);
    auto *insert = MemoForm->findChild<QLabel *>("stInsert");
    // Insert pressed in the combo toggles the editor's mode and its label, and no key in this test
    // may put any text in the letter.
    QTest::keyClick(combo, Qt::Key_Insert);
    QCOMPARE(insert->text(), QString("Overwrite"));
    QVERIFY(!editor->insertMode());
    QTest::keyClick(combo, Qt::Key_Insert);
    QCOMPARE(insert->text(), QString("Insert"));
    QVERIFY(editor->insertMode());
    QCOMPARE(editor->toPlainText(), QString());
}

// Right-clicking the tool panels or the menu bar hides nothing behind the View menu's back.
void tst_MainWindow::toolPanelAreaOffersNoMenuOfItsOwn()
{
    // Each area is given a context-menu event 3 pixels from its right edge at mid height.
    const QList<QWidget *> areas = {MemoForm->findChild<QWidget *>("pnlMainTool"),
                                    MemoForm->findChild<QWidget *>("pnlFormat"),
                                    MemoForm->menuBar()};
    for (QWidget *area : areas) {
        const QPoint inside(area->width() - 3, area->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, inside, area->mapToGlobal(inside));
        QApplication::sendEvent(area, &click);
        // Any popup is closed before the check, so a failing area does not leave it open for the
        // next ones.
        QWidget *popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        QVERIFY2(!popup, qPrintable(area->objectName()));
    }
    // After the clicks the main tool panel must still be shown and its View action still checked.
    QVERIFY(MemoForm->findChild<QWidget *>("pnlMainTool")->isVisible());
    QVERIFY(MemoForm->action("MainToolBar1")->isChecked());
}

void tst_MainWindow::ctrlShortcutsToggleAttributes()
{
    // Bold is set first so the first Ctrl+B turns it off and the second turns it on again. Ctrl+E
    // centres, Ctrl+R right-aligns, and Ctrl+Space must not type a space into the empty letter.
    RichEdit *editor = MemoForm->WPRichText1;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    editor->setCurrentCharFormat(bold);
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(editor->currentCharFormat().fontWeight(), int(QFont::Normal));
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(editor->currentCharFormat().fontWeight(), int(QFont::Bold));
    QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(editor->currentCharFormat().fontItalic());
    QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(editor->currentCharFormat().fontUnderline());
    QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(editor->alignment() & Qt::AlignRight);
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(editor->toPlainText(), QString());
}

void tst_MainWindow::ctrlShiftFOpensFontDialogAndCtrlFFind()
{
    QString opened;
    ModalDriver::onNextModal([&](QWidget *dialog) {
        opened = dialog->objectName();
        dialog->close();
    });
    // Ctrl+Shift+F must open the modal dialog named FontDialog1, which the callback closes.
    QTest::keyClick(MemoForm->WPRichText1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(opened, QString("FontDialog1"));
    // Ctrl+F opens a non-modal window. It is found as any visible, non-modal top-level widget
    // other than the main form, and the earlier window count goes into the failure message.
    const int before = QApplication::topLevelWidgets().size();
    QTest::keyClick(MemoForm->WPRichText1, Qt::Key_F, Qt::ControlModifier);
    QWidget *find = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget != MemoForm && !widget->isModal())
            find = widget;
    }
    QVERIFY2(find, qPrintable(QString::number(before)));
    find->close();
}

void tst_MainWindow::undoCaptionFollowsTheControl()
{
    // Typing one letter makes the undo caption 'Undo: Input' and enables both the item and the
    // tool button; undoing until the document has no more undo steps disables both.
    QAction *undo = MemoForm->action("Undo1");
    auto *undoButton = MemoForm->findChild<QToolButton *>("UndoCMD");
    QTest::keyClicks(MemoForm->WPRichText1, "a");
    QCOMPARE(undo->text(), QString("Undo: Input"));
    QVERIFY(undo->isEnabled());
    QVERIFY(undoButton->isEnabled());
    while (MemoForm->WPRichText1->document()->isUndoAvailable())
        undo->trigger();
    QVERIFY(!undo->isEnabled());
    QVERIFY(!undoButton->isEnabled());
}

void tst_MainWindow::hiddenStatusBarStaysHiddenAfterRestart()
{
    // The status bar item is toggled off, then the window is closed and the editor started again;
    // the item must come back unchecked and the bar hidden.
    MemoForm->action("StatusBarItem")->trigger();
    QVERIFY(!MemoForm->findChild<QWidget *>("StatusBar1")->isVisible());
    MemoForm->close();
    // MemoForm becomes null once the closed window is gone, and the restart only begins after
    // that.
    QTRY_VERIFY(MemoForm.isNull());
    startEditor();
    QVERIFY(!MemoForm->action("StatusBarItem")->isChecked());
    QVERIFY(!MemoForm->findChild<QWidget *>("StatusBar1")->isVisible());
}

void tst_MainWindow::cursorItemsReportPageLineAndPosition()
{
    QTest::keyClicks(MemoForm->WPRichText1, "abc");
    QTest::keyClick(MemoForm->WPRichText1, Qt::Key_Return);
    QTest::keyClicks(MemoForm->WPRichText1, "de");
    QTRY_COMPARE(MemoForm->findChild<QLabel *>("stLine")->text(), QString("Line: 2"));
    QCOMPARE(MemoForm->findChild<QLabel *>("stPage")->text(), QString("Page: 1"));
    QCOMPARE(MemoForm->findChild<QLabel *>("stNum")->text(), QString("Pos: 3"));
}

void tst_MainWindow::saveAsAndReopenFromRecentList()
{
    MemoForm->ConfirmSavedFile = false;
    QDir().mkpath(m_environment->documents());
    // The bare name typed into the Save As window is expected to land in EditorDir, set here to
    // the documents folder with a trailing slash.
    EditGlob::EditorDir = m_environment->documents() + u'/';
    MemoForm->action("New1")->trigger();
    RichEdit *editor = MemoForm->WPRichText1;
    QTest::keyClicks(editor, "Dear Anna, ");
    // Ctrl+B between the two typed parts makes only the second part bold, which the reopened file
    // must keep.
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, "thank you");
    ModalDriver::onNextModal([](QWidget *form) {
        QCOMPARE(form->objectName(), QString("TSaveAsForm"));
        form->findChild<QLineEdit *>("edFileName")->setText("anna.rtf");
        ModalDriver::click(form, "SaveCMD");
    });
    MemoForm->action("SaveAs1")->trigger();
    const QString path = m_environment->documents() + "/anna.rtf";
    // QTRY waits until the save has set the file name; the title must then end with the full path,
    // and the letter must count as unmodified.
    QTRY_COMPARE(editor->lastFileName(), path);
    QCOMPARE(MemoForm->windowTitle(), "Inkalo 3.1.64.2  " + path);
    QVERIFY(!MemoForm->IsModified);

    MemoForm->action("New1")->trigger();
    QCOMPARE(editor->toPlainText(), QString());
    QVERIFY(MemoForm->action("RecentFiles1")->isVisible());
    // Hist0 is the first entry of the recent-files list; it must reopen the saved letter with
    // plain text at position 3 and bold at the end.
    MemoForm->action("Hist0")->trigger();
    QCOMPARE(editor->toPlainText(), QString("Dear Anna, thank you"));
    QTextCursor cursor(editor->document());
    cursor.setPosition(3);
    QVERIFY(!cursor.charFormat().font().bold());
    cursor.movePosition(QTextCursor::End);
    QVERIFY(cursor.charFormat().font().bold());
    // On disk as soon as it changed, for a run that ends without closing.
    QVERIFY(TestEnvironment::readFile(m_environment->dataDir() + "MRUFILES.MRU")
                    .startsWith(path.toUtf8() + "\r\n"));
    MemoForm->close();
    QTRY_VERIFY(MemoForm.isNull());
    // After the window closes, the list file must still name the letter.
    QVERIFY(TestEnvironment::readFile(m_environment->dataDir() + "MRUFILES.MRU")
                    .contains("anna.rtf"));
}

// No to the save question, then Cancel or Escape in Open File: the letter stays as it was,
// changed and named, and so does its autosave copy.
void tst_MainWindow::cancelledOpenKeepsTheChangedLetter()
{
    // Waits until the window is active so the key clicks that follow reach the editor.
    QVERIFY(QTest::qWaitForWindowActive(MemoForm));
    MemoForm->ConfirmSavedFile = false;
    QDir().mkpath(m_environment->documents());
    const QString path = m_environment->documents() + "/kept.rtf";
    RichEdit *editor = MemoForm->WPRichText1;
    QTest::keyClicks(editor, "Saved words");
    // The letter is named, saved and then changed again, so it is both named and modified before
    // Open is tried.
    editor->setLastFileName(path);
    MemoForm->Save1Click();
    QVERIFY(!MemoForm->IsModified);
    QTest::keyClicks(editor, " and changes");
    // The autosave copy is written at once, so its file exists before Open is tried.
    Autosave *saver = MemoRecovery::autosave(*MemoForm);
    saver->writeNow();
    const QString copy = saver->folderPath() + "/letter.recovery";
    QVERIFY(QFileInfo::exists(copy));
    const QString caption = MemoForm->windowTitle();
    QVERIFY(caption.endsWith("kept.rtf"));
    auto *saveButton = MemoForm->findChild<QToolButton *>("SaveCMD");
    QVERIFY(saveButton->isEnabled());

    // The same sequence runs twice, once leaving the Open window with Cancel and once with Escape.
    for (const bool escape : {false, true}) {
        QString openWindow;
        ModalDriver::onNextModal([&](QWidget *question) {
            ModalDriver::click(question, "Btn2"); // No
            // Registered inside the first callback because the Open window appears only after No
            // is clicked.
            ModalDriver::onNextModal([&](QWidget *open) {
                openWindow = open ? open->metaObject()->className() : "";
                if (escape)
                    QTest::keyClick(open, Qt::Key_Escape);
                else
                    ModalDriver::click(open, "CancelCMD");
            });
        });
        MemoForm->action("Open1")->trigger();
        QTRY_COMPARE(openWindow, QString("TOpenDiaForm"));
        // Waits until no modal window is left, so the checks run after Open has returned.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Text, both modified flags, the enabled save button, the file name, the caption and the
        // autosave copy must all be as they were before Open.
        QCOMPARE(editor->toPlainText(), QString("Saved words and changes"));
        QVERIFY(editor->isModified());
        QVERIFY(MemoForm->IsModified);
        QVERIFY(saveButton->isEnabled());
        QCOMPARE(editor->lastFileName(), path);
        QCOMPARE(MemoForm->windowTitle(), caption);
        QVERIFY(QFileInfo::exists(copy));
    }
}

// The font box takes a whole typed name on Enter, the size box a typed size, and both apply
// to the selected line only; the letter's text stays as it was.
void tst_MainWindow::typedFontNameAndSizeApplyToTheSelection()
{
    QVERIFY(QTest::qWaitForWindowActive(MemoForm));
    RichEdit *editor = MemoForm->WPRichText1;
    QTest::keyClicks(editor, "First line");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "Second line");
    // A cursor moved from the document start to the end of the block with KeepAnchor selects
    // exactly 'First line'. The second line's format is kept to show later that it is untouched.
    QTextCursor line(editor->document());
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor->setTextCursor(line);
    const QTextCharFormat before = editor->document()->lastBlock().begin().fragment().charFormat();

    const auto typeInto = [editor](const char *box, const QString &text) {
        auto *combo = MemoForm->findChild<QComboBox *>(box);
        // Clicking the box's line edit must select its whole text, so the typed value replaces it.
        // The focus stays in the combo while typing, and Return hands it back to the editor.
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        QTRY_COMPARE(combo->lineEdit()->selectedText(), combo->currentText());
        QTest::keyClicks(combo, text);
        QVERIFY(combo->hasFocus());
        QTest::keyClick(combo, Qt::Key_Return);
        QTRY_VERIFY(editor->hasFocus());
    };
    typeInto("cmboFontName", "Liberation Sans");
    typeInto("cmboFontSize", "24");

    // The text is unchanged, the first line has become a single run in Liberation Sans 24, and the
    // second line's format is exactly as before.
    QCOMPARE(editor->toPlainText(), QString("First line\nSecond line"));
    const QTextCharFormat first = editor->document()->firstBlock().begin().fragment().charFormat();
    QCOMPARE(first.fontFamilies().toStringList(), QStringList{"Liberation Sans"});
    QCOMPARE(first.fontPointSize(), 24.0);
    QCOMPARE(editor->document()->firstBlock().begin().fragment().text(), QString("First line"));
    QCOMPARE(editor->document()->lastBlock().begin().fragment().charFormat(), before);
}

// QTEST_MAIN supplies main; the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
