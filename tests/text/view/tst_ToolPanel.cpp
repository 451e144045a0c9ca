/*
 * A Qt Test suite for a panel that binds tool buttons to named editor actions, and for the
 * font-name, font-size and colour combo boxes and the alternate status bar used with the editor.
 * For each test, init builds a window with a button bar above a RichEdit, makes one QToolButton
 * for each name in RichToolPanel::actionNames, binds it through the panel and records it in
 * m_buttons under that name; cleanup deletes the window and the environment. Tests click buttons
 * or emit combo signals, then compare the document's formats, the buttons' checked and enabled
 * states, the clipboard and the undo-kind names. The typed-entry tests go through
 * selectFirstLineAndFocus, which selects the first paragraph and gives the combo focus before any
 * keys are sent. finalCheck, declared last, deletes the window and checks that no visible
 * top-level window is left.
 */
#include "AltStatusBar.h"
#include "EventCounter.h"
#include "FindReplaceDialog.h"
#include "RichEdit.h"
#include "RichToolPanel.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// QTest runs each private slot as a test, in the order declared, with init before and cleanup
// after each one.
class tst_ToolPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void characterToggles_data();
    void characterToggles();
    void downStateFollowsCursor();
    void alignmentGroupHasOneDown();
    void autoEnablingFollowsSelectionAndClipboard();
    void commandActions();
    void unknownActionIsRefused();
    void flatOrRaised();
    void fontSizeCombo();
    void fontNameCombo();
    void typedFontNameAppliesOnEnter_data();
    void typedFontNameAppliesOnEnter();
    void typedFontSizeAppliesOnEnterOrTab_data();
    void typedFontSizeAppliesOnEnterOrTab();
    void leavingABoxAppliesNothing_data();
    void leavingABoxAppliesNothing();
    void colourCombos();
    void statusBarItems();
    void finalCheck();

private:
    // Looks up the button bound to an action name; a name with no button gives nullptr, the QHash
    // default.
    QToolButton *button(const QString &action);
    // Selects the first paragraph and clicks into the combo box.
    void selectFirstLineAndFocus(QComboBox &combo);
    // Reads the format at position 3, which is the third character of the first paragraph, inside
    // the word the typed-entry tests select.
    QTextCharFormat firstLineFormat() const;
    TestEnvironment *m_env = nullptr;
    QWidget *m_window = nullptr;
    RichEdit *m_edit = nullptr;
    RichToolPanel *m_panel = nullptr;
    // The test object lives across all test functions, so init clears this map before binding the
    // new buttons.
    QHash<QString, QToolButton *> m_buttons;
};

void tst_ToolPanel::init()
{
    m_env = new TestEnvironment;
    m_window = new QWidget;
    auto *layout = new QVBoxLayout(m_window);
    auto *bar = new QWidget(m_window);
    bar->setObjectName(QStringLiteral("pnlFormat"));
    auto *barLayout = new QHBoxLayout(bar);
    layout->addWidget(bar);
    m_edit = new RichEdit(m_window);
    m_edit->setObjectName(QStringLiteral("WPRichText1"));
    // The font-size test expects " 11" and the font-name test expects "DejaVu Sans", both taken
    // from this default font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    m_edit->document()->setDefaultFont(font);
    layout->addWidget(m_edit);
    m_panel = new RichToolPanel(m_edit, m_window);
    m_buttons.clear();
    int number = 1;
    for (const QString &action : RichToolPanel::actionNames()) {
        auto *tool = new QToolButton(bar);
        // Buttons are numbered from 1, in the order actionNames returns the names.
        tool->setObjectName(QStringLiteral("WPToolButton%1").arg(number++));
        barLayout->addWidget(tool);
        m_panel->bind(tool, action);
        m_buttons.insert(action, tool);
    }
    m_window->resize(900, 600);
    m_window->show();
    // "plain" covers positions 0–5 and "words" covers 6–11; the tests below select by these
    // positions.
    m_edit->setPlainText(QStringLiteral("plain words here\nsecond paragraph"));
    m_edit->moveCursor(QTextCursor::Start);
}

void tst_ToolPanel::cleanup()
{
    delete m_window;
    delete m_env;
}

QToolButton *tst_ToolPanel::button(const QString &action)
{
    return m_buttons.value(action);
}

void tst_ToolPanel::characterToggles_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("bold") << "WPI_BOLD";
    QTest::newRow("italic") << "WPI_ITALIC";
    QTest::newRow("underline") << "WPI_UNDER";
    QTest::newRow("strike out") << "WPI_STRIKEOUT";
    QTest::newRow("superscript") << "WPI_SUPER";
    QTest::newRow("subscript") << "WPI_SUB";
}

void tst_ToolPanel::characterToggles()
{
    QFETCH(QString, action);
    // Maps the action under test to the attribute it toggles; the last branch handles subscript.
    const auto state = [&](const QTextCharFormat &f) {
        if (action == "WPI_BOLD")
            return f.fontWeight() >= QFont::Bold;
        if (action == "WPI_ITALIC")
            return f.fontItalic();
        if (action == "WPI_UNDER")
            return f.fontUnderline();
        if (action == "WPI_STRIKEOUT")
            return f.fontStrikeOut();
        if (action == "WPI_SUPER")
            return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
        return f.verticalAlignment() == QTextCharFormat::AlignSubScript;
    };
    QTextCursor cursor = m_edit->textCursor();
    // From the start, EndOfWord with KeepAnchor selects "plain", positions 0–5.
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor); // "plain"
    m_edit->setTextCursor(cursor);
    QVERIFY(!button(action)->isChecked());
    button(action)->click();
    QTextCursor probe(m_edit->document());
    // charFormat reads the character before the cursor, so position 3 reads index 2, inside the
    // selection, and position 8 reads index 7, inside "words".
    probe.setPosition(3);
    QVERIFY(state(probe.charFormat()));
    probe.setPosition(8);
    QVERIFY(!state(probe.charFormat())); // only the selection
    QVERIFY(button(action)->isChecked());
    // The click is recorded as one undo step of this kind.
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Attribute Modification"));
    // A second click clears the attribute and pops the button up again.
    button(action)->click();
    probe.setPosition(3);
    QVERIFY(!state(probe.charFormat()));
    QVERIFY(!button(action)->isChecked());
}

void tst_ToolPanel::downStateFollowsCursor()
{
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(6);
    // Anchor 6 and position 11 select "words".
    cursor.setPosition(11, QTextCursor::KeepAnchor); // "words"
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    // The document start has no bold character before it, so the button stays up.
    m_edit->moveCursor(QTextCursor::Start);
    QVERIFY(!button("WPI_BOLD")->isChecked());
    // setPosition without KeepAnchor also moves the anchor, so this places the cursor inside
    // "words" with no selection.
    cursor.setPosition(8);
    m_edit->setTextCursor(cursor);
    QVERIFY(button("WPI_BOLD")->isChecked());
    // Typing position without selection: the button sets the attribute for the next text.
    m_edit->moveCursor(QTextCursor::End);
    // With no selection the click sets the format for typing, which shows up in both the button
    // and the next character typed.
    button("WPI_ITALIC")->click();
    QVERIFY(button("WPI_ITALIC")->isChecked());
    QTest::keyClicks(m_edit, "x");
    QTextCursor probe(m_edit->document());
    // At the end, charFormat reads the "x" just typed.
    probe.movePosition(QTextCursor::End);
    QVERIFY(probe.charFormat().fontItalic());
}

void tst_ToolPanel::alignmentGroupHasOneDown()
{
    // Exactly one of these four buttons should be down at any time.
    const QStringList group{"WPI_LEFT", "WPI_CENTER", "WPI_JUSTIFIED", "WPI_RIGHT"};
    const auto down = [&] {
        QStringList result;
        for (const QString &action : group)
            if (button(action)->isChecked())
                result << action;
        return result;
    };
    QCOMPARE(down(), QStringList{"WPI_LEFT"});
    for (const QString &action : group) {
        button(action)->click();
        QCOMPARE(down(), QStringList{action});
        // A second click keeps the alignment (a group, not a toggle).
        button(action)->click();
        QCOMPARE(down(), QStringList{action});
    }
    // The group was walked in order, so right alignment, the last one set, is left on the current
    // paragraph.
    QCOMPARE(m_edit->currentParagraphAlignment(), Qt::AlignRight);
    // Masking drops the vertical bits so that only the horizontal alignment is compared.
    QCOMPARE(m_edit->document()->findBlockByNumber(1).blockFormat().alignment()
                     & Qt::AlignHorizontal_Mask,
             Qt::AlignLeft); // only the current paragraph
    m_edit->moveCursor(QTextCursor::End);
    // Moving to the unchanged second paragraph puts the left button down again.
    QCOMPARE(down(), QStringList{"WPI_LEFT"});
    // Set by a shortcut and undone, without a cursor move.
    m_edit->setAlignment(Qt::AlignHCenter);
    QCOMPARE(down(), QStringList{"WPI_CENTER"});
    m_edit->undo();
    QCOMPARE(down(), QStringList{"WPI_LEFT"});
}

void tst_ToolPanel::autoEnablingFollowsSelectionAndClipboard()
{
    // No selection at start, so cut, copy and HideSel start disabled.
    for (const char *action : {"WPI_CUT", "WPI_COPY", "WPI_HideSel"})
        QVERIFY(!button(action)->isEnabled());
    // Paste is enabled only while the clipboard holds something, and follows each change of it.
    QApplication::clipboard()->clear();
    QVERIFY(!button("WPI_PASTE")->isEnabled());
    QApplication::clipboard()->setText("clip");
    QVERIFY(button("WPI_PASTE")->isEnabled());
    m_edit->selectAll();
    for (const char *action : {"WPI_CUT", "WPI_COPY", "WPI_HideSel"})
        QVERIFY(button(action)->isEnabled());
    // With auto-enabling off, every button stays enabled even with no selection and an empty
    // clipboard.
    m_panel->setAutoEnabling(false);
    m_edit->moveCursor(QTextCursor::End);
    QApplication::clipboard()->clear();
    for (QToolButton *tool : std::as_const(m_buttons))
        QVERIFY(tool->isEnabled());
}

void tst_ToolPanel::commandActions()
{
    QSignalSpy printSetup(m_panel, &RichToolPanel::printSetupRequested);
    button("WPI_SelAll")->click();
    // selectedText returns each paragraph break as U+2029, one character like the "\n" in
    // toPlainText, so the lengths match.
    QCOMPARE(m_edit->textCursor().selectedText().size(), m_edit->toPlainText().size());
    button("WPI_COPY")->click();
    QCOMPARE(QApplication::clipboard()->text(), m_edit->toPlainText());
    // HideSel takes away the selection without touching the clipboard.
    button("WPI_HideSel")->click();
    QVERIFY(!m_edit->textCursor().hasSelection());
    QCOMPARE(m_edit->toPlainText().size(), QApplication::clipboard()->text().size());

    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(0);
    // Selects "plain ", positions 0–6.
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    button("WPI_CUT")->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("plain "));
    QVERIFY(m_edit->toPlainText().startsWith("words"));
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Cut"));
    m_edit->moveCursor(QTextCursor::End);
    button("WPI_PASTE")->click();
    // The cursor is at the end of "second paragraph", so the pasted text follows it directly.
    QVERIFY(m_edit->toPlainText().endsWith("paragraphplain "));
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Paste"));

    // Find and Replace open one dialog and only switch its mode.
    button("WPI_FIND")->click();
    QVERIFY(m_edit->findReplaceDialog()->isVisible());
    QCOMPARE(m_edit->findReplaceDialog()->mode(), FindReplaceDialog::Mode::Find);
    button("WPI_REPLACE")->click();
    QCOMPARE(m_edit->findReplaceDialog()->mode(), FindReplaceDialog::Mode::Replace);
    button("WPI_PRINTSETUP")->click();
    // Print setup only emits a signal for the host to handle; the spy counts one emission.
    QCOMPARE(printSetup.count(), 1);
}

void tst_ToolPanel::unknownActionIsRefused()
{
    QToolButton extra;
    // Binding a name that is not in the action list throws ScribletError.
    QVERIFY_THROWS_EXCEPTION(ScribletError, m_panel->bind(&extra, "WPI_NOTHING"));
}

void tst_ToolPanel::flatOrRaised()
{
    // setFlat switches autoRaise on every bound button.
    m_panel->setFlat(true);
    for (QToolButton *tool : std::as_const(m_buttons))
        QVERIFY(tool->autoRaise());
    m_panel->setFlat(false);
    for (QToolButton *tool : std::as_const(m_buttons))
        QVERIFY(!tool->autoRaise());
}

void tst_ToolPanel::fontSizeCombo()
{
    // Made on the stack with the window as parent; it is destroyed at the end of the test, which
    // also removes it from the window.
    RichFontSizeCombo combo(m_window);
    combo.setObjectName("cmboFontSize");
    combo.setEditor(m_edit);
    // Sizes 8 to 72 inclusive make 72 − 8 + 1 = 65 entries, each with a leading blank.
    QCOMPARE(combo.count(), 65);
    QCOMPARE(combo.itemText(0), QStringLiteral(" 8"));
    QCOMPARE(combo.itemText(64), QStringLiteral(" 72"));
    QCOMPARE(combo.currentText(), QStringLiteral(" 11"));
    QTextCursor cursor = m_edit->textCursor();
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    const int index = combo.findText(" 14");
    combo.setCurrentIndex(index);
    // setCurrentIndex alone does not emit textActivated, so the signal is emitted by hand as a
    // pick from the list would.
    emit combo.textActivated(combo.itemText(index));
    QTextCursor probe(m_edit->document());
    // Position 2 reads index 1, inside "plain"; position 9 reads index 8, inside "words", which
    // was not selected.
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontPointSize(), 14.0);
    probe.setPosition(9);
    QVERIFY(probe.charFormat().fontPointSize() != 14.0);
    // Moving the cursor shows the size there.
    m_edit->moveCursor(QTextCursor::End);
    QCOMPARE(combo.currentText(), QStringLiteral(" 11"));
    // Moving the anchor too places the cursor inside "plain" with no selection, so the box shows
    // 14.
    cursor.setPosition(2);
    m_edit->setTextCursor(cursor);
    QCOMPARE(combo.currentText(), QStringLiteral(" 14"));
}

void tst_ToolPanel::fontNameCombo()
{
    RichFontNameCombo combo(m_window);
    combo.setEditor(m_edit);
    QVERIFY(combo.count() > 0);
    QCOMPARE(combo.currentText(), QStringLiteral("DejaVu Sans"));
    m_edit->selectAll();
    // Picks the last listed family, or the first when the last is the default, so that the choice
    // differs from the current font.
    const QString other = combo.itemText(combo.count() - 1) == "DejaVu Sans"
                                  ? combo.itemText(0)
                                  : combo.itemText(combo.count() - 1);
    const int index = combo.findText(other);
    combo.setCurrentIndex(index);
    emit combo.textActivated(other); // as a pick from the list
    QTextCursor probe(m_edit->document());
    probe.setPosition(3);
    // The format's first family has to match the family of the combo's currentFont.
    QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0),
             combo.currentFont().family());
    // fontNumber gives a family's index, or −1 for an unknown name; fontName maps the index back
    // to the name.
    QVERIFY(m_edit->fontNumber(other) >= 0);
    QCOMPARE(m_edit->fontName(m_edit->fontNumber(other)), other);
    QCOMPARE(m_edit->fontNumber("No Such Font Family"), -1);
}

void tst_ToolPanel::selectFirstLineAndFocus(QComboBox &combo)
{
    // Added to the window's layout so that the combo is shown and can take a click.
    qobject_cast<QVBoxLayout *>(m_window->layout())->addWidget(&combo);
    QTextCursor line(m_edit->document());
    // Selects the whole first paragraph, from position 0 to its end.
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(line);
    // The window has to be active before a click can move the keyboard focus to the combo.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTest::mouseClick(combo.lineEdit(), Qt::LeftButton);
    // QTRY waits while the focus and selection events are delivered.
    QTRY_VERIFY(combo.hasFocus());
    // The click selects the text shown, so that typing replaces it.
    QTRY_COMPARE(combo.lineEdit()->selectedText(), combo.currentText());
}

QTextCharFormat tst_ToolPanel::firstLineFormat() const
{
    QTextCursor probe(m_edit->document());
    probe.setPosition(3);
    return probe.charFormat();
}

// A typed name completes as it is typed and applies, whole, on Enter; nothing reaches the
// letter before, and a name that is not installed is not applied at all.
void tst_ToolPanel::typedFontNameAppliesOnEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("applied"); // empty: nothing
    QTest::newRow("whole name") << "Liberation Sans"
                                << "Liberation Sans";
    QTest::newRow("other case") << "liberation serif"
                                << "Liberation Serif";
    // A prefix of an installed name is completed to the full name.
    QTest::newRow("completed") << "Liberation Mo"
                               << "Liberation Mono";
    QTest::newRow("not installed") << "Lbx Nowhere"
                                   << "";
}

void tst_ToolPanel::typedFontNameAppliesOnEnter()
{
    QFETCH(QString, typed);
    QFETCH(QString, applied);
    RichFontNameCombo combo(m_window);
    combo.setEditor(m_edit);
    selectFirstLineAndFocus(combo);
    const QString text = m_edit->toPlainText();
    const QTextCharFormat before = firstLineFormat();
    // Typing alone must not touch the document: text and format stay the same and no undo step is
    // recorded.
    QTest::keyClicks(&combo, typed);
    QVERIFY(combo.hasFocus());
    QCOMPARE(m_edit->toPlainText(), text);
    QCOMPARE(firstLineFormat(), before);
    QVERIFY(!m_edit->document()->isUndoAvailable());

    QTest::keyClick(&combo, Qt::Key_Return);
    QCOMPARE(m_edit->toPlainText(), text);
    // A name that cannot be applied leaves the focus in the combo and the format as it was.
    if (applied.isEmpty()) {
        QVERIFY(combo.hasFocus());
        QCOMPARE(firstLineFormat(), before);
        return;
    }
    QCOMPARE(firstLineFormat().fontFamilies().toStringList(), QStringList{applied});
    QCOMPARE(combo.currentText(), applied);
    // After a name is applied, the focus goes back to the editor.
    QTRY_VERIFY(m_edit->hasFocus());
    QTextCursor second(m_edit->document()->lastBlock());
    // NextCharacter from the second paragraph's start makes charFormat read that paragraph's first
    // character, which lies outside the selection.
    second.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(second.charFormat(), before);
}

void tst_ToolPanel::typedFontSizeAppliesOnEnterOrTab_data()
{
    QTest::addColumn<QString>("typed");
    // Stored as int and turned back into Qt::Key when sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("applied"); // 0: nothing
    QTest::newRow("Enter") << "24" << int(Qt::Key_Return) << 24.0;
    QTest::newRow("Enter after a blank") << " 30" << int(Qt::Key_Enter) << 30.0;
    QTest::newRow("Tab") << "18" << int(Qt::Key_Tab) << 18.0;
    QTest::newRow("Tab after a blank") << " 16" << int(Qt::Key_Tab) << 16.0;
    // "2x" is not a number, so nothing is applied and the focus stays.
    QTest::newRow("not a size") << "2x" << int(Qt::Key_Return) << 0.0;
}

void tst_ToolPanel::typedFontSizeAppliesOnEnterOrTab()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(double, applied);
    RichFontSizeCombo combo(m_window);
    combo.setEditor(m_edit);
    selectFirstLineAndFocus(combo);
    const QTextCharFormat before = firstLineFormat();
    QTest::keyClicks(&combo, typed);
    QCOMPARE(firstLineFormat(), before);
    QTest::keyClick(&combo, Qt::Key(key));
    if (applied == 0) {
        QVERIFY(combo.hasFocus());
        QCOMPARE(firstLineFormat(), before);
        return;
    }
    QCOMPARE(firstLineFormat().fontPointSize(), applied);
    // The box shows the applied size in its own form, with a leading blank like its list items.
    QCOMPARE(combo.currentText(), QLatin1Char(' ') + QString::number(int(applied)));
    QTRY_VERIFY(!combo.hasFocus());
    QTextCursor second(m_edit->document()->lastBlock());
    second.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(second.charFormat(), before);
}

// Clicking into the letter after typing gives up the typed text: the box shows the format at
// the cursor again.
void tst_ToolPanel::leavingABoxAppliesNothing_data()
{
    QTest::addColumn<bool>("nameBox");
    QTest::addColumn<QString>("typed");
    QTest::newRow("font name") << true << "Liberation Sans";
    QTest::newRow("font size") << false << "24";
}

void tst_ToolPanel::leavingABoxAppliesNothing()
{
    QFETCH(bool, nameBox);
    QFETCH(QString, typed);
    // Owns the combo, which also has the window as parent; deleting it first removes it from the
    // window, so cleanup does not delete it again.
    std::unique_ptr<QComboBox> combo;
    if (nameBox) {
        auto *name = new RichFontNameCombo(m_window);
        name->setEditor(m_edit);
        combo.reset(name);
    } else {
        auto *size = new RichFontSizeCombo(m_window);
        size->setEditor(m_edit);
        combo.reset(size);
    }
    selectFirstLineAndFocus(*combo);
    const QString shown = combo->currentText();
    const QTextCharFormat before = firstLineFormat();
    QTest::keyClicks(combo.get(), typed);
    // A click in the editor's viewport moves the focus away without Enter or Tab, so the typed
    // text is dropped.
    QTest::mouseClick(m_edit->viewport(), Qt::LeftButton);
    QTRY_VERIFY(m_edit->hasFocus());
    QCOMPARE(firstLineFormat(), before);
    // The box goes back to what it showed before typing.
    QCOMPARE(combo->currentText(), shown);
}

void tst_ToolPanel::colourCombos()
{
    RichColorCombo text(RichColorCombo::Kind::Text, m_window);
    RichColorCombo background(RichColorCombo::Kind::Background, m_window);
    text.setEditor(m_edit);
    background.setEditor(m_edit);
    QCOMPARE(text.count(), 16);
    // Each index below is the same colour for both kinds of combo.
    QCOMPARE(text.currentIndex(), 0); // black
    m_edit->selectAll();
    // activated is emitted by hand, as a pick from the list would, since no index is changed
    // first.
    emit text.activated(1);       // red
    emit background.activated(4); // yellow
    QTextCursor probe(m_edit->document());
    // Position 3 reads index 2, inside the selected text.
    probe.setPosition(3);
    QCOMPARE(probe.charFormat().foreground().color(), QColor(Qt::red));
    QCOMPARE(probe.charFormat().background().color(), QColor(Qt::yellow));
    m_edit->moveCursor(QTextCursor::Start);
    // Start then Right places the cursor at position 1, which reads the first character, so both
    // combos show its colours.
    m_edit->moveCursor(QTextCursor::Right);
    QCOMPARE(text.currentIndex(), 1);
    QCOMPARE(background.currentIndex(), 4);
}

void tst_ToolPanel::statusBarItems()
{
    // Each addItem takes a name and a width, and optionally an initial text, as stFileName shows
    // later.
    TWPAltStatusBar bar(m_window);
    bar.addItem("stPage", 50);
    bar.addItem("stLine", 50);
    bar.addItem("stNum", 50);
    bar.addItem("stChanged", 100, "stChanged");
    bar.addItem("stInsert", 100);
    bar.addItem("stFileName", 100, "stFileName");
    QCOMPARE(bar.itemNames(),
             QStringList({"stPage", "stLine", "stNum", "stChanged", "stInsert", "stFileName"}));
    bar.resize(800, bar.sizeHint().height());
    bar.show();
    // QTRY waits for the layout to give the items their widths.
    QTRY_COMPARE(bar.item("stChanged")->width(), 100);
    QCOMPARE(bar.item("stPage")->width(), 50);
    // A text longer than the item's width widens it rather than being cut.
    bar.setItemText("stLine", QStringLiteral("Line: 12345"));
    // A panel-framed label with the same text gives the natural width the item is expected to grow
    // to.
    QLabel whole(QStringLiteral("Line: 12345"), &bar);
    whole.setFrameShape(QFrame::Panel);
    // Makes sure the text really is wider than the item's 50 pixels, so the widening is tested.
    QVERIFY(whole.sizeHint().width() > 50);
    QTRY_COMPARE(bar.item("stLine")->width(), whole.sizeHint().width());
    // A new text that fits lays nothing out again: the cursor's position brings one every key.
    QCoreApplication::processEvents();
    // Counts LayoutRequest events that reach the bar.
    const EventCounter requests(
            &bar, [](const QEvent *event) { return event->type() == QEvent::LayoutRequest; });
    for (const char *text : {"Pos: 1", "Pos: 2", "Pos: 9"}) {
        // Uses the overload that takes the item itself instead of its name.
        bar.setItemText(bar.item("stNum"), QString::fromLatin1(text));
        QCoreApplication::processEvents();
    }
    QCOMPARE(requests.count, 0);
    QCOMPARE(bar.item("stNum")->width(), 50);
    // A text that fits again brings the item back to its set width of 50.
    bar.setItemText("stLine", QStringLiteral("Line: 1"));
    QTRY_COMPARE(bar.item("stLine")->width(), 50);
    QCOMPARE(bar.itemText("stFileName"), QStringLiteral("stFileName"));
    // Bound to the control's reports as the main window does.
    connect(m_edit, &RichEdit::cursorLineChanged, &bar, [&](int page, int line) {
        bar.setItemText("stPage", QStringLiteral("Page: %1").arg(page));
        bar.setItemText("stLine", QStringLiteral("Line: %1").arg(line));
    });
    m_edit->moveCursor(QTextCursor::End);
    // The document's end is in its second line, on page 1.
    QCOMPARE(bar.itemText("stLine"), QStringLiteral("Line: 2"));
    QCOMPARE(bar.itemText("stPage"), QStringLiteral("Page: 1"));
    // Setting the text of an item name that was never added throws ScribletError.
    QVERIFY_THROWS_EXCEPTION(ScribletError, bar.setItemText("stNothing", "x"));
}

void tst_ToolPanel::finalCheck()
{
    delete m_window;
    // Deleting here and setting null leaves cleanup's delete with a null pointer, which does
    // nothing.
    m_window = nullptr;
    QVERIFY(noVisibleTopLevelWindows());
}

// Creates the application object and runs every slot of tst_ToolPanel.
QTEST_MAIN(tst_ToolPanel)
#include "tst_ToolPanel.moc"
