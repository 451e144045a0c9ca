/*
 * Checks that a slot wrapped by guarded shows any exception it throws in a modal box and that the
 * event loop keeps handling clicks, and that HintSwitch decides whether tool-tip events reach a
 * widget. Each data row chooses what the slot throws and the text the box must show.
 */
#include "ErrorReport.h"
#include "HintSwitch.h"
#include "ModalDriver.h"
#include "ScribletError.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>

class tst_ErrorReport : public QObject
{
    Q_OBJECT
private slots:
    void handlerExceptionIsShownAndEventLoopGoesOn_data();
    void handlerExceptionIsShownAndEventLoopGoesOn();
    void hintSwitchSwallowsToolTips();
    void cleanupTestCase() { QVERIFY(noVisibleTopLevelWindows()); }
};

void tst_ErrorReport::handlerExceptionIsShownAndEventLoopGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // Kind 0 throws a ScribletError, whose own message is shown.
    QTest::newRow("program error") << 0 << "Unable to write to /x/SCRIBLET.INI";
    QTest::newRow("standard exception") << 1 << "vector too long";
    // Kind 2 throws an int, which has no message, so the generic text is expected.
    QTest::newRow("anything else") << 2 << "Unknown error";
}

void tst_ErrorReport::handlerExceptionIsShownAndEventLoopGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QPushButton button("Go");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, guarded([&] {
        ++clicks;
        if (kind == 0)
            throw ScribletError(message);
        if (kind == 1)
            throw std::length_error("vector too long");
        throw 42;
    }));
    button.show();
    QString shown;
    ModalDriver::onNextModal([&](QWidget *box) {
        // The box is read through its text property, so no cast to a particular box class is
        // needed.
        shown = box->property("text").toString();
        box->close();
    });
    // The click runs the slot at once; the callback handles the box before click returns.
    button.click();
    QCOMPARE(shown, message);
    // The program keeps running: the next click is handled again.
    ModalDriver::onNextModal([&](QWidget *box) { box->close(); });
    button.click();
    // Two counted runs prove the second click was handled after the first exception.
    QCOMPARE(clicks, 2);
}

void tst_ErrorReport::hintSwitchSwallowsToolTips()
{
    QPushButton button("Hint");
    button.setToolTip("Save file");
    button.show();
    int toolTipEvents = 0;
    struct Counter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ToolTip)
                ++*count;
            // The filter only counts; returning false passes the event on to the button.
            return false;
        }
    } counter;
    counter.count = &toolTipEvents;
    button.installEventFilter(&counter);
    // With hints off the count stays 0, so the event is stopped before it reaches the button's
    // filter.
    HintSwitch::setEnabled(false);
    QHelpEvent off(QEvent::ToolTip, QPoint(1, 1), button.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&button, &off);
    QCOMPARE(toolTipEvents, 0);
    HintSwitch::setEnabled(true);
    QHelpEvent on(QEvent::ToolTip, QPoint(1, 1), button.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&button, &on);
    QCOMPARE(toolTipEvents, 1);
}

QTEST_MAIN(tst_ErrorReport)
#include "tst_ErrorReport.moc"
