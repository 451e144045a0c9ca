/*
 * Tests TInputDlg through ModalDriver: each test arms onNextModal before Execute, and the callback
 * reads, types into and closes the form. The rows cover closing by button or key, the ValidInput
 * key filters with backspace, left arrow and Delete, MaxChars, the form's layout and its gradient.
 * Qt Test runs the slots in declared order, so noWindowLeft checks after all others that no dialog
 * stayed visible.
 */
#include "InpDlg.h"
#include "ModalDriver.h"
#include "TestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ModalDriver;

// Needed for TValidInput to be a QTest data column and to be fetched with QFETCH.
Q_DECLARE_METATYPE(TValidInput)

namespace {
// Types each character as a key press carrying that text ("\b" is the backspace key); also
// for characters outside ASCII, which QTest::keyClicks cannot type. "<" is the left arrow
// key, and "\x7f" the Delete key with the text X11 gives it.
void typeKeys(QWidget *widget, const QString &keys)
{
    for (QChar ch : keys) {
        if (ch == u'\b') {
            QTest::keyClick(widget, Qt::Key_Backspace);
            continue;
        }
        if (ch == u'<') {
            QTest::keyClick(widget, Qt::Key_Left);
            continue;
        }
        if (ch == u'\x7f') {
            // The Delete key is sent as a press alone, carrying "\x7f" as its text, so the filter
            // must let it through although that text is neither letter nor digit.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            continue;
        }
        // Qt's key codes for letters are their upper-case code points, so 'a' sends Qt::Key_A and
        // 'é' sends the code of 'É'.
        const int key = ch.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}
} // namespace

class TestInpDlg : public QObject
{
    Q_OBJECT

private slots:
    void execute_data();
    void execute();
    void keyFilter_data();
    void keyFilter();
    void maxChars();
    void windowLayout();
    void gradientBetweenColours();

    void noWindowLeft();
};

void TestInpDlg::execute_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed"); // null: leave the field as it is
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("inputString");

    QTest::newRow("ok") << ""
                        << "Smith"
                        << "BitBtn1" << true << "Smith";
    QTest::newRow("enter") << ""
                           << "Smith"
                           << "Enter" << true << "Smith";
    QTest::newRow("ok, initial text kept")
            << "preset" << QString() << "BitBtn1" << true << "preset";
    // An empty string typed, unlike the null of the row above, empties the field; OK then gives
    // false with an empty InputString.
    QTest::newRow("ok on empty field") << "preset"
                                       << ""
                                       << "BitBtn1" << false << "";
    // Cancel and Escape give false yet leave the typed text in InputString; the initial text is
    // not restored.
    QTest::newRow("cancel keeps typed text") << ""
                                             << "abc"
                                             << "BitBtn2" << false << "abc";
    QTest::newRow("escape") << "x"
                            << "abc"
                            << "Escape" << false << "abc";
}

void TestInpDlg::execute()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, closeBy);
    QFETCH(bool, expected);
    QFETCH(QString, inputString);

    TInputDlg dialog;
    dialog.LabelCaption = "Enter a name:";
    dialog.InputString = initial;
    QString shownText;
    onNextModal([&](QWidget *form) {
        QVERIFY(form);
        shownText = text(form, "Edit1");
        // isNull, not isEmpty, tells "leave as it is" from "type nothing".
        if (!typed.isNull())
            type(form, "Edit1", typed);
        if (closeBy == "Enter")
            QTest::keyClick(child(form, "Edit1"), Qt::Key_Return);
        else if (closeBy == "Escape")
            QTest::keyClick(child(form, "Edit1"), Qt::Key_Escape);
        else
            click(form, closeBy);
    });
    // The driver callback runs while Execute is showing the form, so shownText is set by the time
    // of the second compare.
    QCOMPARE(dialog.Execute(), expected);
    QCOMPARE(shownText, initial);
    QCOMPARE(dialog.InputString, inputString);
}

void TestInpDlg::keyFilter_data()
{
    QTest::addColumn<TValidInput>("validInput");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all") << inAll << "a Z_[9\u00e9"
                         << "a Z_[9\u00e9";
    QTest::newRow("upper") << inUpper << "aB c[Z"
                           << "BZ";
    QTest::newRow("upper, backspace") << inUpper << "AB\bC"
                                      << "AC";
    QTest::newRow("lower") << inLower << "aB c[z"
                           << "a cz";
    // Letters, space, '[', '_' and '`' pass the alpha filter, while '9', '-' and the accented
    // letter are dropped.
    QTest::newRow("alpha") << inAlpha << "aB [_9-\u00e9`"
                           << "aB [_`";
    // Here '-' passes, while '.' and '+' are dropped.
    QTest::newRow("alphanumeric") << inAlphaNumber << "a_[ 9-.Z+"
                                  << "a_[ 9-Z";
    QTest::newRow("integer") << inInteger << "-1a2.3 e"
                             << "-123";
    QTest::newRow("float") << inFloat << "-1a2.3 e"
                           << "-12.3";
    QTest::newRow("float, backspace") << inFloat << "12\b\b7"
                                      << "7";
    // Typing A and B puts the cursor at 2; two left arrows bring it to 0, so Delete removes "A"
    // and leaves "B".
    QTest::newRow("upper, delete") << inUpper << "AB<<\x7f"
                                   << "B";
    // The cursor goes from 3 to 1, and the two Deletes remove "2" and "3", leaving "1".
    QTest::newRow("integer, delete") << inInteger << "123<<\x7f\x7f"
                                     << "1";
    QTest::newRow("lower, delete") << inLower << "ab<\x7f"
                                   << "a";
}

void TestInpDlg::keyFilter()
{
    QFETCH(TValidInput, validInput);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    TInputDlg dialog;
    dialog.ValidInput = validInput;
    onNextModal([&](QWidget *form) {
        auto *edit = qobject_cast<QLineEdit *>(child(form, "Edit1"));
        // The line edit is given the focus before the key events are sent to it.
        edit->setFocus();
        typeKeys(edit, keys);
        click(form, "BitBtn1");
    });
    dialog.Execute();
    QCOMPARE(dialog.InputString, expected);
}

void TestInpDlg::maxChars()
{
    TInputDlg dialog;
    // Only the first three of the six keys are kept.
    dialog.MaxChars = 3;
    onNextModal([](QWidget *form) {
        QTest::keyClicks(child(form, "Edit1"), "abcdef");
        click(form, "BitBtn1");
    });
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.InputString, "abc");

    dialog.MaxChars = 0; // no limit
    dialog.InputString.clear();
    // A length of 300 shows that a zero MaxChars takes text well beyond a short limit.
    const QString longText(300, u'z');
    onNextModal([&](QWidget *form) {
        QTest::keyClicks(child(form, "Edit1"), longText);
        click(form, "BitBtn1");
    });
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.InputString, longText);
}

void TestInpDlg::windowLayout()
{
    TInputDlg dialog;
    dialog.LabelCaption = "Description:";
    onNextModal([](QWidget *form) {
        QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form->size(), QSize(328, 103));
        QCOMPARE(form->objectName(), "TInputDlgForm");
        QCOMPARE(text(form, "Label1"), "Description:");
        QCOMPARE(child(form, "Label1")->geometry(), QRect(0, 0, 328, 14));
        QCOMPARE(child(form, "Edit1")->geometry(), QRect(25, 32, 277, 22));
        QCOMPARE(child(form, "BitBtn1")->geometry(), QRect(62, 76, 75, 25));
        QCOMPARE(child(form, "BitBtn2")->geometry(), QRect(190, 76, 75, 25));
        // The "&" marks the Alt-key letter; the trailing blank is part of the expected caption.
        QCOMPARE(text(form, "BitBtn1"), "&Ok ");
        QCOMPARE(text(form, "BitBtn2"), "&Cancel ");
        QVERIFY(qobject_cast<QPushButton *>(child(form, "BitBtn1"))->isDefault());
        click(form, "BitBtn2");
    });
    // Closing by Cancel gives false.
    QVERIFY(!dialog.Execute());
}

void TestInpDlg::gradientBetweenColours()
{
    TInputDlgForm form;
    form.BeginColor = QColor(255, 0, 0);
    form.EndColor = QColor(0, 0, 255);
    const QImage image = form.grab().toImage();
    QCOMPARE(image.height(), 103);
    // Row r belongs to band i where round(i * 103 / 256) <= r < round((i + 1) * 103 / 256);
    // its colour is begin + round(i * (end - begin) / 255).
    QCOMPARE(image.pixelColor(2, 0), QColor(254, 0, 1));     // band 1; band 0 has no rows
    // Band 127 starts at 127 * 103 / 256 ≈ 51.1, rounded to 51, and band 128 at 51.5, rounded to
    // 52, so row 51 is band 127 alone: red 255 - 127 = 128, blue 0 + 127 = 127.
    QCOMPARE(image.pixelColor(2, 51), QColor(128, 0, 127));  // band 127
    // Band 254 runs from round(102.2) = 102 to round(102.6) = 103, and band 255 from 103 to
    // round(103) = 103, so the last row is band 254: red 1, blue 254.
    QCOMPARE(image.pixelColor(2, 102), QColor(1, 0, 254));   // band 254; 255 has no rows
    QCOMPARE(image.pixelColor(320, 102), QColor(1, 0, 254)); // full width
}

void TestInpDlg::noWindowLeft()
{
    // Fails if any earlier test left a top-level window visible.
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(TestInpDlg)
#include "tst_InpDlg.moc"
