/*
 * Drives the editor's find and replace dialog through its named child widgets: typing into the
 * fields, ticking options and clicking buttons, then checking the editor's selection, text and
 * undo kind and the dialog's status line. Each test gets a freshly shown editor holding the same
 * two-paragraph text from init, and cleanup deletes it together with the dialogs it owns.
 * finalCheck deletes the editor itself and nulls the pointer, so the cleanup after it only deletes
 * the environment.
 */
#include "FindReplaceDialog.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "TestEnvironment.h"
#include "UndoKinds.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace ModalDriver;

class tst_FindReplace : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openingOneClosesTheOther();
    void findNextWithOptions_data();
    void findNextWithOptions();
    void findWrapsAndReportsMissing();
    void replaceSelectedMatch();
    void replaceAllCountsAndUndoesAtOnce();
    void finalCheck();

private:
    FindReplaceDialog *openFind(bool replacing = false);
    TestEnvironment *m_env = nullptr;
    RichEdit *m_edit = nullptr;
};

void tst_FindReplace::init()
{
    m_env = new TestEnvironment;
    m_edit = new RichEdit;
    m_edit->resize(800, 600);
    m_edit->show();
    // "cat", case ignored, occurs five times here: at 4, 15, 25 (category), 37 (cats) and 43 on
    // the second line; the tests below count on these positions.
    m_edit->setPlainText(QStringLiteral("The cat sat. A Cat and a category of cats.\nCat"));
    m_edit->moveCursor(QTextCursor::Start);
}

void tst_FindReplace::cleanup()
{
    delete m_edit; // owns its dialogs
    delete m_env;
}

// findReplaceDialog() is read after the show call, so it returns whichever dialog that call left
// open.
FindReplaceDialog *tst_FindReplace::openFind(bool replacing)
{
    if (replacing)
        m_edit->showReplaceDialog();
    else
        m_edit->showFindDialog();
    FindReplaceDialog *dialog = m_edit->findReplaceDialog();
    return dialog;
}

void tst_FindReplace::openingOneClosesTheOther()
{
    FindReplaceDialog *find = openFind();
    QVERIFY(find && find->isVisible());
    QVERIFY(!find->isModal());
    QCOMPARE(find->parent(), m_edit);
    QVERIFY(!child(find, "edReplaceText")->isVisible());
    QPointer<FindReplaceDialog> findGuard(find);
    FindReplaceDialog *replace = openFind(true);
    QVERIFY(replace->isVisible());
    QVERIFY(child(replace, "edReplaceText")->isVisible());
    // QTRY_VERIFY keeps spinning the event loop, so a deletion deferred to it can happen before
    // the guard is checked.
    QTRY_VERIFY(!findGuard); // closed and gone
    // Asking again for the open kind keeps the same window.
    QCOMPARE(openFind(true), replace);
}

void tst_FindReplace::findNextWithOptions_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::newRow("plain") << false << false;
    QTest::newRow("match case") << true << false;
    QTest::newRow("whole word") << false << true;
    QTest::newRow("both") << true << true;
}

void tst_FindReplace::findNextWithOptions()
{
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    FindReplaceDialog *dialog = openFind();
    type(dialog, "edFindText", "cat");
    qobject_cast<QCheckBox *>(child(dialog, "cbMatchCase"))->setChecked(matchCase);
    qobject_cast<QCheckBox *>(child(dialog, "cbWholeWord"))->setChecked(wholeWord);
    // Expected positions come from the text itself, so the table stays readable.
    const QString text = m_edit->toPlainText();
    QList<int> expected;
    // Worked through: plain finds 4, 15, 25, 37, 43; match case keeps 4, 25, 37; whole word keeps
    // 4, 15, 43, since 25 and 37 run on into letters; both keeps only 4.
    for (int i = text.indexOf(u"cat", 0, Qt::CaseInsensitive); i >= 0;
         i = text.indexOf(u"cat", i + 1, Qt::CaseInsensitive)) {
        if (matchCase && text.mid(i, 3) != u"cat")
            continue;
        const bool before = i > 0 && text.at(i - 1).isLetterOrNumber();
        const bool after = i + 3 < text.size() && text.at(i + 3).isLetterOrNumber();
        if (wholeWord && (before || after))
            continue;
        expected << i;
    }
    QVERIFY(!expected.isEmpty());
    for (int start : expected) {
        click(dialog, "btnFindNext");
        QCOMPARE(m_edit->textCursor().selectionStart(), start);
        QCOMPARE(m_edit->textCursor().selectedText().toLower(), QStringLiteral("cat"));
    }
    // Upwards from the last match finds the one before it.
    if (expected.size() > 1) {
        qobject_cast<QRadioButton *>(child(dialog, "rbUp"))->setChecked(true);
        click(dialog, "btnFindNext");
        QCOMPARE(m_edit->textCursor().selectionStart(), expected.at(expected.size() - 2));
    }
}

void tst_FindReplace::findWrapsAndReportsMissing()
{
    FindReplaceDialog *dialog = openFind();
    // The cursor starts at the end, so finding "The" at 0 needs the search to wrap around.
    m_edit->moveCursor(QTextCursor::End);
    type(dialog, "edFindText", "The");
    click(dialog, "btnFindNext");
    QCOMPARE(m_edit->textCursor().selectionStart(), 0);
    type(dialog, "edFindText", "dog");
    click(dialog, "btnFindNext");
    QCOMPARE(text(dialog, "lblStatus"), QStringLiteral("Cannot find \"dog\"."));
    QCOMPARE(m_edit->textCursor().selectionStart(), 0); // selection kept
}

void tst_FindReplace::replaceSelectedMatch()
{
    FindReplaceDialog *dialog = openFind(true);
    type(dialog, "edFindText", "cat");
    type(dialog, "edReplaceText", "dog");
    qobject_cast<QCheckBox *>(child(dialog, "cbWholeWord"))->setChecked(true);
    click(dialog, "btnReplace"); // nothing selected yet: finds the first
    QCOMPARE(m_edit->toPlainText().left(7), QStringLiteral("The cat"));
    click(dialog, "btnReplace"); // replaces it and moves on
    QVERIFY(m_edit->toPlainText().startsWith(QStringLiteral("The dog sat. A Cat")));
    // The next whole-word match, "Cat" at 15, is selected although its case differs, since match
    // case is off.
    QCOMPARE(m_edit->textCursor().selectedText(), QStringLiteral("Cat"));
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Replace"));
}

void tst_FindReplace::replaceAllCountsAndUndoesAtOnce()
{
    const QString before = m_edit->toPlainText();
    FindReplaceDialog *dialog = openFind(true);
    QSignalSpy replaced(dialog, &FindReplaceDialog::replacedAll);
    type(dialog, "edFindText", "cat");
    // The replacement holds the search word, so counting "cat-cat" afterwards shows that each of
    // the five matches was replaced once and no new text was searched again.
    type(dialog, "edReplaceText", "cat-cat");
    click(dialog, "btnReplaceAll");
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(replaced.first().at(0).toInt(), 5);
    QCOMPARE(text(dialog, "lblStatus"), QStringLiteral("5 occurrences replaced."));
    QCOMPARE(m_edit->toPlainText().count(QStringLiteral("cat-cat"), Qt::CaseInsensitive), 5);
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Replace"));
    // A single undo brings back the whole text, so all five replacements form one undo step.
    m_edit->undo();
    QCOMPARE(m_edit->toPlainText(), before);

    type(dialog, "edFindText", "zebra");
    click(dialog, "btnReplaceAll");
    // last() differs from the first emission only if the signal fired again, so a Replace All with
    // no match still emits, with a count of 0.
    QCOMPARE(replaced.last().at(0).toInt(), 0);
    QCOMPARE(m_edit->toPlainText(), before);
}

void tst_FindReplace::finalCheck()
{
    delete m_edit;
    m_edit = nullptr;
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(tst_FindReplace)
#include "tst_FindReplace.moc"
