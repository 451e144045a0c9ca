/*
 * Converts between a paragraph's tab stops and the RichFormat::TabLeaders string, where each
 * leader's letter is keyed by its stop's position in twips from the margin. ofStops parses the
 * string and looks up each stop's computed position, and setForStops rebuilds the string from the
 * stops in order. Both compute positions with the format's current indents, so a leader no longer
 * matches its stop once those indents change.
 */
#include "TabLeaders.h"

#include "RichFormat.h"

#include <QHash>
#include <QStringList>

namespace TabLeaders {

namespace {

constexpr char16_t letters[] = u"dmhute"; // in the order of Leader, after None

// Example: a left margin of 20 px with no indent and a stop at 76 px gives (20 + 76) × 15 = 1440
// twips.
int stopTwips(const QTextBlockFormat &format, const QTextOption::Tab &tab)
{
    return RichFormat::pixelsToTwips(RichFormat::tabOrigin(format) + tab.position);
}

// Entries without a colon, with a non-numeric position or with nothing after the colon are
// skipped. Only the first letter after the colon counts. A later entry for the same position
// replaces an earlier one.
QHash<int, Leader> leadersByPosition(const QString &property)
{
    QHash<int, Leader> leaders;
    for (const QString &entry : property.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(u':');
        bool ok = false;
        const int position = entry.left(colon).toInt(&ok);
        if (ok && colon >= 0 && colon + 1 < entry.size())
            leaders.insert(position, fromLetter(entry.at(colon + 1)));
    }
    return leaders;
}

} // namespace

QChar letter(Leader leader)
{
    return leader == Leader::None ? QChar() : QChar(letters[int(leader) - 1]);
}

Leader fromLetter(QChar letter)
{
    for (int i = 0; letters[i]; ++i)
        if (letter == QChar(letters[i]))
            return Leader(i + 1);
    return Leader::None;
}

QList<Leader> ofStops(const QTextBlockFormat &format)
{
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    const QHash<int, Leader> leaders
            = leadersByPosition(format.stringProperty(RichFormat::TabLeaders));
    QList<Leader> result;
    result.reserve(tabs.size());
    for (const QTextOption::Tab &tab : tabs)
        result << leaders.value(stopTwips(format, tab), Leader::None);
    return result;
}

void setForStops(QTextBlockFormat &format, const QList<Leader> &leaders)
{
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    QString property;
    // Only as many stops as both lists cover are written, and None leaders are left out.
    for (qsizetype i = 0; i < tabs.size() && i < leaders.size(); ++i)
        if (leaders.at(i) != Leader::None)
            property += QString::number(stopTwips(format, tabs.at(i))) + u':'
                        + letter(leaders.at(i)) + u';';
    format.setProperty(RichFormat::TabLeaders, property);
}

} // namespace TabLeaders
