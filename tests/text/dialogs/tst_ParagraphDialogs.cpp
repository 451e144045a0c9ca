/*
 * Drives the editor's paragraph and border dialogs through ModalDriver. Each test first queues a
 * callback with onNextModal, then calls the RichEdit method that opens the dialog. The callback
 * runs while the dialog is modal: it reads or sets the dialog's named child widgets, then accepts
 * or rejects it. Once the dialog returns, the test checks the document's block formats, converting
 * pixel values back to twips through RichFormat, and in places also checks the saved RTF or the
 * painted viewport. init and cleanup rebuild the environment, the measure unit and a
 * three-paragraph editor around every slot, so no test sees another's changes.
 */
#include "DocumentIO.h"
#include "MeasureUnit.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "TabLeaders.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

using namespace ModalDriver;

namespace {

// qobject_cast returns null when no child has this name or the child is not a QDoubleSpinBox.
QDoubleSpinBox *spin(QWidget *dialog, const char *name)
{
    return qobject_cast<QDoubleSpinBox *>(child(dialog, QString::fromLatin1(name)));
}

} // namespace

// QTest runs the slots in declaration order, each between init and cleanup; finalCheck comes last.
class tst_ParagraphDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void paragraphShownInUnit_data();
    void paragraphShownInUnit();
    void paragraphAppliedWhenConfirmed();
    void paragraphCancelChangesNothing();
    void indentChangeKeepsTabStopsOnThePage();
    void tabStopsSetWithLeaders();
    void bordersAppliedToSelectedParagraphs();
    void labelAmpersandsAreMnemonics();
    void finalCheck();

private:
    // Created in init and deleted in cleanup, once per slot.
    TestEnvironment *m_env = nullptr;
    // Created in init; finalCheck deletes it early and sets it to null, so cleanup's delete does
    // nothing.
    RichEdit *m_edit = nullptr;
};

void tst_ParagraphDialogs::init()
{
    m_env = new TestEnvironment;
    // Set before the editor exists, so the dialogs show inches unless a test picks another unit.
    setMeasureUnit(MeasureUnit::Inches);
    m_edit = new RichEdit;
    m_edit->resize(800, 600);
    m_edit->show();
    // Three blocks, numbered 0 to 2, which the tests select by moving the cursor one block at a
    // time.
    m_edit->setPlainText(QStringLiteral("First paragraph\nSecond paragraph\nThird"));
    // No selection and the cursor in block 0, so a dialog opened without further moves acts on the
    // first paragraph only.
    m_edit->moveCursor(QTextCursor::Start);
}

void tst_ParagraphDialogs::cleanup()
{
    delete m_edit;
    delete m_env;
    // Puts the unit back to inches, because paragraphShownInUnit may have set another one.
    setMeasureUnit(MeasureUnit::Inches);
}

void tst_ParagraphDialogs::paragraphShownInUnit_data()
{
    // The unit is kept as an int and cast back to MeasureUnit in the test.
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("suffix");
    // A left indent of 1440 twips.
    QTest::newRow("inches") << int(MeasureUnit::Inches) << 1.0 << "\"";
    // One inch is 2.54 cm, 72 pt and 1440 twips, so each row expects the same indent read in its
    // own unit, with the suffix the spin box shows.
    QTest::newRow("centimetres") << int(MeasureUnit::Centimetres) << 2.54 << " cm";
    QTest::newRow("points") << int(MeasureUnit::Points) << 72.0 << " pt";
    QTest::newRow("twips") << int(MeasureUnit::Twips) << 1440.0 << " tw";
}

void tst_ParagraphDialogs::paragraphShownInUnit()
{
    QFETCH(int, unit);
    QFETCH(double, shown);
    QFETCH(QString, suffix);
    // Set before the dialog opens, so the dialog builds its spin boxes in this unit.
    setMeasureUnit(MeasureUnit(unit));
    QTextBlockFormat format;
    // Block margins are stored in pixels; the dialog has to turn this pixel value back into the
    // chosen unit.
    format.setLeftMargin(RichFormat::twipsToPixels(1440));
    // Merging at the start cursor touches only the first paragraph, which is the one the dialog
    // shows.
    m_edit->textCursor().mergeBlockFormat(format);
    // Stays -1 if the callback never ran, so the comparison fails.
    double value = -1;
    QString shownSuffix;
    // The callback only copies the values out; they are compared after showParagraphDialog
    // returns.
    onNextModal([&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("WPParagraphPropDlg1"));
        value = spin(dialog, "edLeftIndent")->value();
        shownSuffix = spin(dialog, "edLeftIndent")->suffix();
        // Rejecting closes the dialog without applying anything.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    m_edit->showParagraphDialog();
    QCOMPARE(value, shown);
    QCOMPARE(shownSuffix, suffix);
}

void tst_ParagraphDialogs::paragraphAppliedWhenConfirmed()
{
    QTextCursor cursor = m_edit->textCursor();
    // With KeepAnchor, the selection runs from the start of block 0 to the start of block 1, so
    // the dialog applies to those two blocks and not to the third.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor); // first two paragraphs
    m_edit->setTextCursor(cursor);
    bool unchangedWhileOpen = false;
    onNextModal([&](QWidget *dialog) {
        // 0.5 inch left, -0.25 inch first line and 0.1 inch after are expected below as 720, -360
        // and 144 twips.
        spin(dialog, "edLeftIndent")->setValue(0.5);
        spin(dialog, "edFirstIndent")->setValue(-0.25);
        spin(dialog, "edSpaceAfter")->setValue(0.1);
        // Index 1 of the alignment list is checked below as centred, and index 2 of line spacing
        // as a line height of 200.
        qobject_cast<QComboBox *>(child(dialog, "cmbAlignment"))->setCurrentIndex(1);
        qobject_cast<QComboBox *>(child(dialog, "cmbLineSpacing"))->setCurrentIndex(2);
        // Read while the dialog is still open: nothing may reach the document before accept.
        unchangedWhileOpen = m_edit->document()->firstBlock().blockFormat().leftMargin() == 0;
        qobject_cast<QDialog *>(dialog)->accept();
    });
    m_edit->showParagraphDialog();
    QVERIFY(unchangedWhileOpen);
    // Both selected blocks must carry every setting.
    for (int i : {0, 1}) {
        const QTextBlockFormat format = m_edit->document()->findBlockByNumber(i).blockFormat();
        QCOMPARE(RichFormat::pixelsToTwips(format.leftMargin()), 720);
        QCOMPARE(RichFormat::pixelsToTwips(format.textIndent()), -360);
        QCOMPARE(RichFormat::pixelsToTwips(format.bottomMargin()), 144);
        // Masked to the horizontal bits, so vertical or direction flags in the alignment do not
        // affect the comparison.
        QCOMPARE(format.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(format.lineHeight(), 200.0);
    }
    // Block 2 lay outside the selection and keeps no indent.
    QCOMPARE(m_edit->document()->findBlockByNumber(2).blockFormat().leftMargin(), 0.0);
    QCOMPARE(m_edit->currentParagraphAlignment(), Qt::AlignHCenter);
    // The whole change is one undo step, named for paragraph formatting.
    QCOMPARE(RichEdit::undoKindName(m_edit->undoKind()), QStringLiteral("Paragraph Modification"));
    QVERIFY(m_edit->isModified());
}

void tst_ParagraphDialogs::paragraphCancelChangesNothing()
{
    onNextModal([&](QWidget *dialog) {
        // Two inches typed and then rejected must leave the margin at 0 and the document
        // unmodified.
        spin(dialog, "edLeftIndent")->setValue(2);
        qobject_cast<QDialog *>(dialog)->reject();
    });
    m_edit->showParagraphDialog();
    QCOMPARE(m_edit->document()->firstBlock().blockFormat().leftMargin(), 0.0);
    QVERIFY(!m_edit->isModified());
}

void tst_ParagraphDialogs::indentChangeKeepsTabStopsOnThePage()
{
    QTextBlockFormat format;
    // A left stop 2880 twips from the block's tab origin; its leader is kept apart in the
    // TabLeaders string as position, letter and semicolon.
    format.setTabPositions(
            {QTextOption::Tab(RichFormat::twipsToPixels(2880), QTextOption::LeftTab)});
    format.setProperty(RichFormat::TabLeaders, QStringLiteral("2880:d;"));
    QTextCursor cursor = m_edit->textCursor();
    // setBlockFormat replaces the first block's format as a whole.
    cursor.setBlockFormat(format);
    // "A", a tab, then "B", so B stands just after the stop.
    cursor.insertText(QStringLiteral("A\tB"));
    const auto afterTabX = [this] {
        QTextCursor atB(m_edit->document()->firstBlock());
        // Skipping "A" and the tab places the cursor before B.
        atB.setPosition(atB.position() + 2);
        return m_edit->cursorRect(atB).x();
    };
    // B's x in viewport pixels before the indent changes.
    const int before = afterTabX();
    // Raises the indent from 0 to 720 twips.
    onNextModal([](QWidget *dialog) {
        spin(dialog, "edLeftIndent")->setValue(0.5);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    m_edit->showParagraphDialog();
    QCOMPARE(RichFormat::pixelsToTwips(m_edit->document()->firstBlock().blockFormat().leftMargin()),
             720);
    // B moves by at most one pixel, so the stop stayed at the same place on the page although the
    // margin moved.
    QVERIFY(qAbs(afterTabX() - before) <= 1);
    // The dotted leader still belongs to the stop after the dialog rewrites the tab positions.
    QCOMPARE(TabLeaders::ofStops(m_edit->document()->firstBlock().blockFormat()),
             QList<TabLeaders::Leader>{TabLeaders::Leader::Dots});
}

namespace {

// Where each tab stop of the paragraph stands from the margin, with its kind and leader.
QStringList tabStopsOf(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    const QList<TabLeaders::Leader> leaders = TabLeaders::ofStops(format);
    QStringList stops;
    // TabLeaders::ofStops yields one leader per entry of tabPositions, in the same order, so at(i)
    // pairs each stop with its own leader.
    for (qsizetype i = 0; i < format.tabPositions().size(); ++i) {
        const QTextOption::Tab tab = format.tabPositions().at(i);
        // tabOrigin plus the stop's position gives its distance from the margin in pixels, printed
        // in twips; the type is printed as Qt's enum number, 0 for left and 1 for right.
        stops << QStringLiteral("%1 %2 %3")
                         .arg(RichFormat::pixelsToTwips(RichFormat::tabOrigin(format)
                                                        + tab.position))
                         .arg(int(tab.type))
                         .arg(TabLeaders::letter(leaders.at(i)));
    }
    return stops;
}

// Fills the position, alignment and leader fields and presses Set; a stop at a position already
// listed is replaced rather than added, as the fourth call in tabStopsSetWithLeaders shows.
void setTabStop(QWidget *dialog, double position, int alignment, int leader)
{
    spin(dialog, "edTabPosition")->setValue(position);
    qobject_cast<QComboBox *>(child(dialog, "cmbTabAlignment"))->setCurrentIndex(alignment);
    qobject_cast<QComboBox *>(child(dialog, "cmbTabLeader"))->setCurrentIndex(leader);
    click(dialog, "btnTabSet");
}

} // namespace

// Stops set on the Tabs page, in inches from the margin, land there with their leaders in every
// selected paragraph, whatever the new indents; a cleared stop takes its leader with it.
void tst_ParagraphDialogs::tabStopsSetWithLeaders()
{
    // The selection spans blocks 0 and 1, the same as in paragraphAppliedWhenConfirmed.
    QTextCursor cursor = m_edit->textCursor();
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor); // first two paragraphs
    m_edit->setTextCursor(cursor);
    QStringList listed;
    onNextModal([&](QWidget *dialog) {
        // Page 1 of the tab widget holds the tab-stop controls.
        qobject_cast<QTabWidget *>(child(dialog, "tabsParagraph"))->setCurrentIndex(1);
        // Alignment indices 0, 1 and 2 are left, centre and right; leader indices 0, 1, 3 and 4
        // are none, dots, hyphens and underline, as the listing checked below shows.
        setTabStop(dialog, 3.0, 2, 1); // right, dots
        setTabStop(dialog, 1.0, 0, 3); // left, hyphens
        setTabStop(dialog, 2.0, 1, 0); // centre, none
        // Same 2.0 position as before: the stop keeps centre alignment and its leader becomes
        // underline, with still three stops.
        setTabStop(dialog, 2.0, 1, 4); // the same stop, now underlined
        auto *list = qobject_cast<QListWidget *>(child(dialog, "lstTabStops"));
        // The list comes out sorted by position, not in the order the stops were set.
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        // Row 1 is the 2-inch centre stop; clearing it leaves the stops at 1 and 3 inches.
        list->setCurrentRow(1);
        click(dialog, "btnTabClear");
        // New indents of 0.5 and 0.25 inch; the stops count from the margin and must not shift
        // with them.
        spin(dialog, "edLeftIndent")->setValue(0.5);
        spin(dialog, "edFirstIndent")->setValue(0.25);
        qobject_cast<QDialog *>(dialog)->accept();
    });
    m_edit->showParagraphDialog();
    QCOMPARE(listed,
             QStringList({QStringLiteral("1.00\"  Left, hyphens"),
                          QStringLiteral("2.00\"  Centre, underline"),
                          QStringLiteral("3.00\"  Right, dots")}));
    // 1440 and 4320 twips are the 1-inch hyphen left stop and the 3-inch dotted right stop.
    const QStringList expected{QStringLiteral("1440 0 h"), QStringLiteral("4320 1 d")};
    QCOMPARE(tabStopsOf(m_edit->document()->findBlockByNumber(0)), expected);
    QCOMPARE(tabStopsOf(m_edit->document()->findBlockByNumber(1)), expected);
    // Block 2 was not selected and gets no stops.
    QCOMPARE(tabStopsOf(m_edit->document()->findBlockByNumber(2)), QStringList());
    const QByteArray rtf = DocumentIO::save(*m_edit->richDocument(), DocumentIO::Format::Rtf);
    // The RTF holds the indents as li720 and fi360, and each stop's leader word, and for the right
    // stop tqr, before its tx position.
    QVERIFY2(rtf.contains("\\li720\\fi360")
                     && rtf.contains("\\tlhyph\\tx1440\\tldot\\tqr\\tx4320 "),
             rtf.constData());

    // Opened again, the stops show; the dotted one is chosen and cleared.
    m_edit->moveCursor(QTextCursor::Start);
    int shownLeader = -1;
    onNextModal([&](QWidget *dialog) {
        // With two stops left, row 1 is the 3-inch dotted one.
        qobject_cast<QListWidget *>(child(dialog, "lstTabStops"))->setCurrentRow(1);
        // Choosing a row loads its leader into the combo box; 1 is dots.
        shownLeader = qobject_cast<QComboBox *>(child(dialog, "cmbTabLeader"))->currentIndex();
        click(dialog, "btnTabClear");
        qobject_cast<QDialog *>(dialog)->accept();
    });
    m_edit->showParagraphDialog();
    QCOMPARE(shownLeader, 1);
    // Clearing a stop also drops its entry from the TabLeaders property, so only the hyphen stop's
    // entry remains.
    QCOMPARE(tabStopsOf(m_edit->document()->firstBlock()), QStringList{u"1440 0 h"_qs});
    QCOMPARE(m_edit->document()->firstBlock().blockFormat().stringProperty(RichFormat::TabLeaders),
             u"1440:h;"_qs);
}

void tst_ParagraphDialogs::bordersAppliedToSelectedParagraphs()
{
    QTextCursor cursor = m_edit->textCursor();
    // Moving without KeepAnchor leaves no selection, with the cursor in block 1, so only that
    // paragraph gets the border.
    cursor.movePosition(QTextCursor::NextBlock);
    m_edit->setTextCursor(cursor); // second paragraph only
    onNextModal([&](QWidget *dialog) {
        // The border dialog has its own object name, distinct from the paragraph dialog's.
        QCOMPARE(dialog->objectName(), QStringLiteral("WPParagraphBorderDlg1"));
        // btnAll checks all four sides; clicking cbRight then unchecks the right one.
        click(dialog, "btnAll");
        click(dialog, "cbRight"); // all but the right side
        // 0.02 inch is 28.8 twips, stored as the whole number 29.
        spin(dialog, "edWidth")->setValue(0.02);
        qobject_cast<QComboBox *>(child(dialog, "cmbColor"))->setCurrentIndex(3); // blue
        qobject_cast<QDialog *>(dialog)->accept();
    });
    m_edit->showBorderDialog();
    const QTextBlockFormat second = m_edit->document()->findBlockByNumber(1).blockFormat();
    // The sides are kept as a bitmask of top, bottom and left.
    QCOMPARE(second.intProperty(RichFormat::BorderSides),
             RichFormat::BorderTop | RichFormat::BorderBottom | RichFormat::BorderLeft);
    QCOMPARE(second.intProperty(RichFormat::BorderWidthTwips), 29);
    QCOMPARE(second.colorProperty(RichFormat::BorderColor), QColor(Qt::blue));
    // Block 0 never receives the property at all, not even zero sides.
    QVERIFY(!m_edit->document()->firstBlock().blockFormat().hasProperty(RichFormat::BorderSides));
    // The border is painted: blue pixels appear in the view.
    const QImage shot = m_edit->viewport()->grab().toImage();
    bool blue = false;
    for (int y = 0; y < shot.height() && !blue; ++y)
        for (int x = 0; x < shot.width() && !blue; ++x)
            blue = shot.pixelColor(x, y).blue() > 200 && shot.pixelColor(x, y).red() < 60;
    QVERIFY(blue);
    // Opening again shows what was set.
    int sides = 0;
    onNextModal([&](QWidget *dialog) {
        // Reads the boxes top, bottom, left, right as binary digits from the highest, so top,
        // bottom and left checked give 0b1110.
        for (const char *name : {"cbTop", "cbBottom", "cbLeft", "cbRight"})
            sides = sides * 2
                    + (qobject_cast<QAbstractButton *>(child(dialog, QString::fromLatin1(name)))
                                       ->isChecked()
                               ? 1
                               : 0);
        qobject_cast<QDialog *>(dialog)->reject();
    });
    m_edit->showBorderDialog();
    QCOMPARE(sides, 0b1110);
}

// A label shows "&" as a mnemonic only when it has a buddy; otherwise the "&" is printed.
void tst_ParagraphDialogs::labelAmpersandsAreMnemonics()
{
    QStringList checked;
    // One round per dialog; onNextModal is armed again before each one opens.
    for (bool borders : {false, true}) {
        onNextModal([&](QWidget *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                // Labels without "&" are left out of the check.
                if (!label->text().contains(u'&'))
                    continue;
                // The failure message names the label whose "&" has no buddy.
                QVERIFY2(label->buddy(), qPrintable(label->objectName()));
                checked << label->objectName();
            }
            qobject_cast<QDialog *>(dialog)->reject();
        });
        if (borders)
            m_edit->showBorderDialog();
        else
            m_edit->showParagraphDialog();
    }
    // One known label from each dialog must have been found, which proves the loop reached labels
    // in both.
    QVERIFY(checked.contains("lblAlignment"));
    QVERIFY(checked.contains("lblColor"));
}

void tst_ParagraphDialogs::finalCheck()
{
    // Deleted before the check because cleanup only runs after this slot.
    delete m_edit;
    m_edit = nullptr;
    QVERIFY(noVisibleTopLevelWindows());
}

// QTEST_MAIN creates the application object that widgets need and runs the slots.
QTEST_MAIN(tst_ParagraphDialogs)
#include "tst_ParagraphDialogs.moc"
