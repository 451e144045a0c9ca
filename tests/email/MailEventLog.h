/*
 * Collects everything a TEmailServer reports during a run, so a test can check the order and
 * timing of events afterwards. The constructor overwrites the server's callback fields with
 * lambdas that capture this, so the log must outlive every callback the server can still fire. The
 * processed, valid, mail-from, connected, sent, quit and finished events each become a line in
 * events, with a matching entry in times read from one clock started at construction. Processed
 * codes and MX indexes also go to lists of their own, and display messages go only to display.
 * waitFinished spins the event loop until the finished callback has run.
 */
#pragma once

#include "ctEmailServer.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

// Records every event of a TEmailServer as one line of text, with the time it came.
struct MailEventLog
{
    explicit MailEventLog(TEmailServer &server)
    {
        clock.start();
        server.OnEMailProcessed
                = [this](QObject *, int index, const QString &, int err, int mxIndex, int) {
                      // Pairs of recipient index and error code, in arrival order; codesOf filters
                      // them by index.
                      codes.append({index, err});
                      mxIndexes.append(mxIndex);
                      add(QStringLiteral("processed %1 %2").arg(index).arg(err));
                  };
        server.OnDisplayMsg = [this](QObject *, int, const QString &msg) {
            display.append(msg);
        };
        server.OnEMailValid = [this](QObject *, int index) {
            add(QStringLiteral("valid ") + QString::number(index));
        };
        server.OnEmailMailFrom = [this](QObject *, int index) {
            add(QStringLiteral("mailfrom ") + QString::number(index));
        };
        server.OnEmailConnected = [this](QObject *, int index) {
            add(QStringLiteral("connected ") + QString::number(index));
        };
        server.OnEmailSent = [this](QObject *, int index) {
            add(QStringLiteral("sent ") + QString::number(index));
        };
        server.OnEmailQuit = [this](QObject *, int index) {
            add(QStringLiteral("quit ") + QString::number(index));
        };
        server.OnFinished = [this, &server](QObject *sender, bool aborted) {
            // finishedAt holds the time of the latest finish, and finishedCount counts every
            // finish, so a second one is visible.
            finishedAt = clock.elapsed();
            finishedSender = sender;
            finishedAborted = aborted;
            finishedCount++;
            add(QStringLiteral("finished"));
            Q_UNUSED(server);
        };
    }

    void add(const QString &line)
    {
        events.append(line);
        // times always grows together with events, so the same index names the same event in both.
        times.append(clock.elapsed());
    }

    bool waitFinished(int timeoutMs = 30000)
    {
        // qWaitFor processes events while it polls, so the server's callbacks can run on this
        // thread; false means no finish within timeoutMs.
        return QTest::qWaitFor([this] { return finishedCount > 0; }, timeoutMs);
    }

    // Codes reported for one recipient, in order.
    QList<int> codesOf(int index) const
    {
        QList<int> result;
        for (const auto &[i, code] : codes) {
            if (i == index)
                result.append(code);
        }
        return result;
    }

    // The latest occurrence wins: events {"sent 0","sent 0"} with times {5,9} gives 9. An event
    // never logged makes lastIndexOf return -1, which value() turns into -1.
    qint64 timeOf(const QString &event) const { return times.value(events.lastIndexOf(event), -1); }

    QElapsedTimer clock;
    QStringList events;
    QList<qint64> times;
    QStringList display;
    QList<QPair<int, int>> codes;
    QList<int> mxIndexes;
    qint64 finishedAt = -1;
    QObject *finishedSender = nullptr;
    // Starts true, so a log that never saw a finish does not read as an unaborted run.
    bool finishedAborted = true;
    int finishedCount = 0;
};
