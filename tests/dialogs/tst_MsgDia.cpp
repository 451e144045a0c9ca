/*
 * Exercises the question dialog from MsgDia by calling DiaAsk and DiaAskConfirm for real. Each
 * test first registers a handler with onNextModal; the handler inspects the dialog once it opens,
 * then clicks, types or closes it so the blocking call can return. Data-driven rows cover button
 * captions, the close box and the "Always confirm" check box, whose final state DiaAskConfirm
 * copies into its bool argument. TDiaForm's fixed layout and colours are checked on a form built
 * directly, and PaintBlueGradient is checked band by band. noWindowLeft is the last declared slot
 * and so runs last.
 */
#include "BlueGradient.h"
#include "ModalDriver.h"
#include "MsgDia.h"
#include "TestEnvironment.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QtTest>
#include <cmath>

using namespace ModalDriver;

namespace {

QPushButton *button(QWidget *dialog, const char *name)
{
    return qobject_cast<QPushButton *>(child(dialog, QString::fromLatin1(name)));
}

QCheckBox *alwaysShow(QWidget *dialog)
{
    return qobject_cast<QCheckBox *>(child(dialog, "cbAlwaysShow"));
}

} // namespace

namespace {

// Linearizes each sRGB channel (0 to 1) and weights it by the eye's sensitivity, so pure white
// gives 1.0 and pure black gives 0.0.
double relativeLuminance(const QColor &color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
           + 0.0722 * channel(color.blueF());
}

// Divides the lighter luminance by the darker, each offset by 0.05, so the ratio runs from 1 (same
// colour) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

class TestMsgDia : public QObject
{
    Q_OBJECT

private slots:
    void buttons_data();
    void buttons();
    void closeBoxReturnsZero_data();
    void closeBoxReturnsZero();
    void keyboard();
    void windowLayout();
    void confirmReportsCheckBox_data();
    void confirmReportsCheckBox();

    void blueGradientBands_data();
    void blueGradientBands();
    void questionWindowPaintsGradient();

    void noWindowLeft();
};

void TestMsgDia::buttons_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("expected");

    // An empty caption hides that button. Here the middle one is hidden, yet the right one still
    // returns 3, so results follow each button's slot and not its place among the visible buttons.
    const QStringList yesNo = {" &Yes ", "", " &No "};
    QTest::newRow("two-way, right") << yesNo << "btn3" << 3;
    QTest::newRow("two-way, left") << yesNo << "Btn1" << 1;
    QTest::newRow("three-way, middle")
            << QStringList{" &Template ", " &Document ", " &Cancel "} << "Btn2" << 2;
    QTest::newRow("middle only") << QStringList{"", "&Go", ""} << "Btn2" << 2;
}

void TestMsgDia::buttons()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, clicked);
    QFETCH(int, expected);

    const QString message = " Do you want to save the file as a Template, or a Document?";
    bool checked = false;
    // A failing QCOMPARE inside the lambda returns only from the lambda, so checked proves the
    // handler ran to its end.
    onNextModal([&](QWidget *dialog) {
        QVERIFY(dialog);
        const char *names[] = {"Btn1", "Btn2", "btn3"};
        // Three fixed 111-pixel slots 7 pixels apart (10 + 111 + 7 = 128); hidden buttons keep
        // their slots.
        const QRect places[] = {{10, 80, 111, 29}, {128, 80, 111, 29}, {246, 80, 111, 29}};
        for (int i = 0; i < 3; ++i) {
            QPushButton *b = button(dialog, names[i]);
            QCOMPARE(b->isVisible(), !captions[i].isEmpty());
            QCOMPARE(b->text(), captions[i]); // shown exactly as passed
            QCOMPARE(b->geometry(), places[i]);
        }
        QCOMPARE(text(dialog, "Label1"), message);
        QVERIFY(!alwaysShow(dialog)->isVisible());
        checked = true;
        click(dialog, clicked);
    });
    QCOMPARE(DiaAsk(message, captions[0], captions[1], captions[2]), expected);
    QVERIFY(checked);
}

void TestMsgDia::closeBoxReturnsZero_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("one button") << QStringList{" &Ok ", "", ""};
    QTest::newRow("three buttons") << QStringList{"1", "2", "3"};
}

void TestMsgDia::closeBoxReturnsZero()
{
    QFETCH(QStringList, captions);
    // Closing through the window's close box, with no button pressed, makes DiaAsk return 0
    // whatever the captions.
    onNextModal([](QWidget *dialog) { dialog->close(); });
    QCOMPARE(DiaAsk("Question", captions[0], captions[1], captions[2]), 0);
}

void TestMsgDia::keyboard()
{
    // Focus starts on the first visible button; Escape does nothing; Enter presses the
    // focused button.
    onNextModal([](QWidget *dialog) {
        QCOMPARE(dialog->focusWidget(), button(dialog, "Btn2"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        // Lets a queued close take effect before visibility is checked.
        QTest::qWait(20);
        QVERIFY(dialog->isVisible());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    // With the first caption empty, Btn2 is the first visible button and so holds focus; Return
    // presses it and DiaAsk returns 2.
    QCOMPARE(DiaAsk("Question", "", " &Middle ", " &Right "), 2);

    // Enter on the check box presses no button: none is the default.
    bool stayed = false;
    onNextModal([&](QWidget *dialog) {
        alwaysShow(dialog)->setFocus();
        QTest::keyClick(alwaysShow(dialog), Qt::Key_Return);
        QTest::qWait(20);
        stayed = dialog->isVisible();
        // Space on Btn1 presses it, ending the dialog with result 1.
        QTest::keyClick(button(dialog, "Btn1"), Qt::Key_Space);
    });
    bool always = false;
    QCOMPARE(DiaAskConfirm("Question", " &Ok ", "", "&Cancel", always), 1);
    QVERIFY(stayed);
}

void TestMsgDia::windowLayout()
{
    TDiaForm form;
    QCOMPARE(form.size(), QSize(366, 114));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.ResultCode, 0);
    QVERIFY(!form.windowTitle().isEmpty());
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    QCOMPARE(form.font().family(), "Arial");
    QCOMPARE(form.font().pointSize(), 8);
    QVERIFY(form.font().bold());
    QCOMPARE(form.palette().color(QPalette::WindowText), QColor(0, 0, 128));

    auto *label = form.findChild<QLabel *>("Label1");
    QCOMPARE(label->geometry(), QRect(18, 4, 329, 57));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->font().pointSize(), 10);
    QVERIFY(label->font().bold());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));

    auto *check = form.findChild<QCheckBox *>("cbAlwaysShow");
    QCOMPARE(check->geometry(), QRect(10, 56, 111, 17));
    QCOMPARE(check->text(), "Always confirm");
    QVERIFY(check->isChecked());
    QVERIFY(check->isHidden());
    // Readable on the part of the gradient behind it (contrast ratio of at least 4.5:1).
    const int band = (form.height() + 255) / 256;
    const QColor behind(0, 0, qMin(255, check->geometry().center().y() / band));
    const double ratio = contrastRatio(check->palette().color(QPalette::WindowText), behind);
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
}

void TestMsgDia::confirmReportsCheckBox_data()
{
    QTest::addColumn<bool>("flagBefore");
    QTest::addColumn<bool>("uncheck");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("flagAfter");

    QTest::newRow("unchecked, then cancel") << false << true << "btn3" << 3 << false;
    QTest::newRow("left checked, ok") << false << false << "Btn1" << 1 << true;
    QTest::newRow("unchecked, close box") << true << true << "close" << 0 << false;
}

void TestMsgDia::confirmReportsCheckBox()
{
    QFETCH(bool, flagBefore);
    QFETCH(bool, uncheck);
    QFETCH(QString, action);
    QFETCH(int, expected);
    QFETCH(bool, flagAfter);

    bool shownChecked = false;
    onNextModal([&](QWidget *dialog) {
        QCheckBox *box = alwaysShow(dialog);
        // The box shows checked even in rows that pass false, so it does not start from the
        // incoming flag; the flag receives the box's final state, even when the close box ends the
        // dialog.
        shownChecked = box->isVisible() && box->isChecked();
        if (uncheck)
            box->click();
        if (action == "close")
            dialog->close();
        else
            click(dialog, action);
    });
    bool flag = flagBefore;
    QCOMPARE(DiaAskConfirm("Save File to: /tmp/a.rtf?", " &Ok ", "", "&Cancel", flag), expected);
    QVERIFY(shownChecked);
    QCOMPARE(flag, flagAfter);
}

void TestMsgDia::blueGradientBands_data()
{
    // Expected blue is row / band, with band = (height + 255) / 256. For example, 257 rows gives
    // band 2, so row 256 is 128; 600 rows gives band 3, so row 599 is 199 and row 3 is 1.
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("blue");

    QTest::newRow("short window: 1-pixel bands") << 100 << 99 << 99;
    QTest::newRow("short window: top") << 100 << 0 << 0;
    QTest::newRow("exact 256") << 256 << 255 << 255;
    QTest::newRow("257 rows: 2-pixel bands") << 257 << 256 << 128;
    QTest::newRow("tall window") << 600 << 599 << 199; // bands of 3
    QTest::newRow("tall window, band edge") << 600 << 3 << 1;
}

void TestMsgDia::blueGradientBands()
{
    QFETCH(int, height);
    QFETCH(int, row);
    QFETCH(int, blue);
    QImage image(40, height, QImage::Format_RGB32);
    // The red fill exposes any pixel the gradient misses, since red never occurs in a (0, 0, blue)
    // colour.
    image.fill(Qt::red);
    QPainter painter(&image);
    PaintBlueGradient(painter, image.width(), image.height());
    painter.end();
    QCOMPARE(image.pixelColor(0, row), QColor(0, 0, blue));
    QCOMPARE(image.pixelColor(39, row), QColor(0, 0, blue));
}

void TestMsgDia::questionWindowPaintsGradient()
{
    TDiaForm form;
    const QImage image = form.grab().toImage();
    // The 114-row form has one-row bands, so the top row is black and the bottom row, 113, is blue
    // 113.
    QCOMPARE(image.pixelColor(2, 0), QColor(0, 0, 0));
    QCOMPARE(image.pixelColor(2, 113), QColor(0, 0, 113));
}

void TestMsgDia::noWindowLeft()
{
    // Slots run in declaration order, so this last one checks that no earlier handler left a
    // dialog open.
    QVERIFY(noVisibleTopLevelWindows());
}

QTEST_MAIN(TestMsgDia)
#include "tst_MsgDia.moc"
