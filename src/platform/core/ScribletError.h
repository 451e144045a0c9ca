#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program: carries the message shown to the user.
class ScribletError : public std::runtime_error
{
public:
    explicit ScribletError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
