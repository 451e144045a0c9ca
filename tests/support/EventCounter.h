#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Counts the events an object receives that `counts` picks, while it watches.
class EventCounter : public QObject
{
public:
    EventCounter(QObject *watched, std::function<bool(const QEvent *)> counts)
        : m_counts(std::move(counts))
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += m_counts(event);
        return false;
    }

private:
    std::function<bool(const QEvent *)> m_counts;
};
