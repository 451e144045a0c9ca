#pragma once

#include <QString>
#include <QStringList>

// A letter of `count` paragraphs, each long enough to wrap once or twice.
inline QString paragraphs(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Paragraph %1 of a letter that is long enough to wrap once or "
                                "twice across the width of the page between its margins.")
                         .arg(i);
    return lines.join(QChar::ParagraphSeparator);
}
