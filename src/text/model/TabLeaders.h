#pragma once

#include <QList>
#include <QTextBlockFormat>

// The leaders of a paragraph's tab stops: what fills the room a tab to the stop spans. They are
// kept in the block format's RichFormat::TabLeaders by where each stop stands from the margin.
namespace TabLeaders {

enum class Leader { None, Dots, MiddleDots, Hyphens, Underline, ThickLine, DoubleLine };

// The letter a leader is kept by (d, m, h, u, t, e), and back; None for any other letter.
QChar letter(Leader leader);
Leader fromLetter(QChar letter);

// The leader of each of the format's tab stops, in their order.
QList<Leader> ofStops(const QTextBlockFormat &format);
// Gives the format's tab stops these leaders, one per stop in their order (stops past the end
// have none), kept by where the stops stand with the format's indents. Without any leader the
// property is left empty rather than removed, so that a merge clears older leaders.
void setForStops(QTextBlockFormat &format, const QList<Leader> &leaders);

} // namespace TabLeaders
