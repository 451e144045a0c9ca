/*
 * Edits a paragraph's block format in a dialog. setFormat converts the format's pixel lengths to
 * twips for the measure spin boxes and picks the line spacing and alignment combo entries. It also
 * copies the tab stops into m_tabStops, measured from the left margin and sorted by position. The
 * Set, Clear and Clear All buttons edit m_tabStops, mark it changed and rebuild the list through
 * listTabStops; choosing a row makes showTabStop load that stop back into the editors. format()
 * builds a fresh format from the editors and adds stops and leaders only after such an edit,
 * placing them with the indent level that setFormat stored.
 */
#include "ParagraphDialog.h"

#include "MeasureSpin.h"
#include "RichFormat.h"
#include "ui_ParagraphDialog.h"

#include <algorithm>

namespace {

// Upper bound in twips for every length editor; only the first-line indent also accepts its
// negative.
constexpr int maximumLength = 31680; // 22 inches
// Indexed by the alignment combo entry: setFormat and format() map between the combo index and
// this order.
const Qt::Alignment alignments[]
        = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
// Proportional line heights in percent, indexed by the line spacing combo entry.
const int lineHeights[] = {100, 150, 200};
// In the order of the tab alignment box.
const QTextOption::TabType tabTypes[] = {QTextOption::LeftTab,
                                         QTextOption::CenterTab,
                                         QTextOption::RightTab,
                                         QTextOption::DelimiterTab};

// The combo index of a tab type; a type not in tabTypes falls back to 0, the left tab.
int tabTypeIndex(QTextOption::TabType type)
{
    for (int i = 0; i < 4; ++i)
        if (tabTypes[i] == type)
            return i;
    return 0;
}

} // namespace

ParagraphDialog::ParagraphDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ParagraphDialog>())
{
    m_ui->setupUi(this);
    // Lengths that cannot be negative get 0 to maximumLength; the first-line indent, set next, may
    // go negative for a hanging indent.
    for (QDoubleSpinBox *spin : {m_ui->edLeftIndent,
                                 m_ui->edRightIndent,
                                 m_ui->edSpaceBefore,
                                 m_ui->edSpaceAfter,
                                 m_ui->edTabPosition})
        MeasureSpin::setUp(spin, 0, maximumLength);
    MeasureSpin::setUp(m_ui->edFirstIndent, -maximumLength, maximumLength);
    connect(m_ui->btnTabSet, &QPushButton::clicked, this, &ParagraphDialog::setTabStop);
    connect(m_ui->btnTabClear, &QPushButton::clicked, this, &ParagraphDialog::clearTabStop);
    connect(m_ui->btnTabClearAll, &QPushButton::clicked, this, &ParagraphDialog::clearAllTabStops);
    // Each change of the current row, including the one listTabStops makes, loads that stop into
    // the position, alignment and leader editors.
    connect(m_ui->lstTabStops,
            &QListWidget::currentRowChanged,
            this,
            &ParagraphDialog::showTabStop);
}

ParagraphDialog::~ParagraphDialog() = default;

// Loads the editors from a paragraph and resets the change flag, so a later format() leaves the
// stops out unless they are edited here.
void ParagraphDialog::setFormat(const QTextBlockFormat &format)
{
    using RichFormat::pixelsToTwips;
    MeasureSpin::setTwips(m_ui->edLeftIndent, pixelsToTwips(format.leftMargin()));
    MeasureSpin::setTwips(m_ui->edRightIndent, pixelsToTwips(format.rightMargin()));
    MeasureSpin::setTwips(m_ui->edFirstIndent, pixelsToTwips(format.textIndent()));
    MeasureSpin::setTwips(m_ui->edSpaceBefore, pixelsToTwips(format.topMargin()));
    MeasureSpin::setTwips(m_ui->edSpaceAfter, pixelsToTwips(format.bottomMargin()));
    // Only a proportional height that rounds to 100, 150 or 200 picks that entry (149.6 rounds to
    // 150, giving entry 1); any other height or height type shows entry 0.
    int spacing = 0;
    if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        for (int i = 0; i < 3; ++i)
            if (qRound(format.lineHeight()) == lineHeights[i])
                spacing = i;
    m_ui->cmbLineSpacing->setCurrentIndex(spacing);
    // Only the horizontal bits count, so left with AlignAbsolute, as format() writes it, still
    // matches entry 0; if several bits match, the last matching entry wins.
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    int alignment = 0;
    for (int i = 0; i < 4; ++i)
        if (horizontal & alignments[i])
            alignment = i;
    m_ui->cmbAlignment->setCurrentIndex(alignment);

    // Kept so that format() measures the stops from the same origin that the layout uses.
    m_indentLevel = format.indent();
    m_tabStops.clear();
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    const QList<TabLeaders::Leader> leaders = TabLeaders::ofStops(format);
    // Each layout position is relative to the tab origin; adding tabOrigin makes it relative to
    // the left margin before it is converted to twips.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        m_tabStops.append({pixelsToTwips(RichFormat::tabOrigin(format) + tabs.at(i).position),
                           tabs.at(i).type,
                           leaders.at(i)});
    // Sorting keeps the order that setTabStop relies on when it searches for its insertion point.
    std::sort(m_tabStops.begin(), m_tabStops.end(), [](const TabStop &a, const TabStop &b) {
        return a.twips < b.twips;
    });
    // Loading is not an edit, so format() will leave these stops out.
    m_tabStopsChanged = false;
    // Chooses the first stop, which fills the tab editors, or no row when there are none.
    listTabStops(m_tabStops.isEmpty() ? -1 : 0);
}

// Starts from an empty format, so only the properties edited in this dialog are set for merging.
QTextBlockFormat ParagraphDialog::format() const
{
    using RichFormat::twipsToPixels;
    QTextBlockFormat format;
    format.setLeftMargin(twipsToPixels(MeasureSpin::twips(m_ui->edLeftIndent)));
    format.setRightMargin(twipsToPixels(MeasureSpin::twips(m_ui->edRightIndent)));
    format.setTextIndent(twipsToPixels(MeasureSpin::twips(m_ui->edFirstIndent)));
    format.setTopMargin(twipsToPixels(MeasureSpin::twips(m_ui->edSpaceBefore)));
    format.setBottomMargin(twipsToPixels(MeasureSpin::twips(m_ui->edSpaceAfter)));
    // qBound keeps an index of -1 (nothing chosen), or any index out of range, inside lineHeights.
    format.setLineHeight(lineHeights[qBound(0, m_ui->cmbLineSpacing->currentIndex(), 2)],
                         QTextBlockFormat::ProportionalHeight);
    const Qt::Alignment alignment = alignments[qBound(0, m_ui->cmbAlignment->currentIndex(), 3)];
    // Left and right gain AlignAbsolute so they do not swap sides in right-to-left text; centre
    // and justify are kept as they are.
    format.setAlignment(alignment == Qt::AlignJustify || alignment == Qt::AlignHCenter
                                ? alignment
                                : alignment | Qt::AlignAbsolute);
    // Without an edit the result carries no stops, so merging keeps each paragraph's own stops.
    if (!m_tabStopsChanged)
        return format;
    // The layout measures stops from where the first line starts, with these indents.
    QTextBlockFormat placed = format;
    // The copy carries the loaded indent level, so tabOrigin sees the same start as the layout;
    // the level itself never reaches the result.
    placed.setIndent(m_indentLevel);
    const double origin = RichFormat::tabOrigin(placed);
    QList<QTextOption::Tab> tabs;
    QList<TabLeaders::Leader> leaders;
    for (const TabStop &stop : m_tabStops) {
        // Converting back subtracts the origin; a delimiter tab aligns on the '.' character.
        tabs.append(
                QTextOption::Tab(twipsToPixels(stop.twips) - origin,
                                 stop.type,
                                 stop.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        leaders.append(stop.leader);
    }
    placed.setTabPositions(tabs);
    TabLeaders::setForStops(placed, leaders);
    format.setTabPositions(tabs);
    // The leaders are set on the placed copy and only their property is copied across, which keeps
    // the indent level out of the result.
    format.setProperty(RichFormat::TabLeaders, placed.property(RichFormat::TabLeaders));
    return format;
}

// Adds a stop at the position shown, or changes the alignment and leader of the one there.
void ParagraphDialog::setTabStop()
{
    // The alignment index is bounded to the four tab types and the leader index to 0..6.
    const TabStop stop{MeasureSpin::twips(m_ui->edTabPosition),
                       tabTypes[qBound(0, m_ui->cmbTabAlignment->currentIndex(), 3)],
                       TabLeaders::Leader(qBound(0, m_ui->cmbTabLeader->currentIndex(), 6))};
    // The sorted order makes the first stop at or past the new position the insertion point; with
    // stops at 720 and 1440 and 1000 entered, the new stop goes between them.
    auto at = std::find_if(m_tabStops.begin(), m_tabStops.end(), [&](const TabStop &tab) {
        return tab.twips >= stop.twips;
    });
    // An equal position replaces that stop's alignment and leader instead of adding a duplicate.
    if (at != m_tabStops.end() && at->twips == stop.twips)
        *at = stop;
    else
        at = m_tabStops.insert(at, stop);
    m_tabStopsChanged = true;
    // The stop just set or inserted becomes the current row.
    listTabStops(int(at - m_tabStops.begin()));
}

// Removes the stop chosen in the list.
void ParagraphDialog::clearTabStop()
{
    // Nothing is chosen (-1) or the row is stale: nothing is removed.
    const int row = m_ui->lstTabStops->currentRow();
    if (row < 0 || row >= m_tabStops.size())
        return;
    m_tabStops.removeAt(row);
    m_tabStopsChanged = true;
    // The same row stays chosen, or the new last one: removing row 2 of 3 chooses row 1, and
    // removing the only stop gives -1, no row.
    listTabStops(qMin(row, int(m_tabStops.size()) - 1));
}

void ParagraphDialog::clearAllTabStops()
{
    m_tabStops.clear();
    m_tabStopsChanged = true;
    listTabStops(-1);
}

void ParagraphDialog::showTabStop(int row)
{
    // Row -1, which clearing the list produces, and rows past the end leave the editors as they
    // are.
    if (row < 0 || row >= m_tabStops.size())
        return;
    const TabStop &stop = m_tabStops.at(row);
    MeasureSpin::setTwips(m_ui->edTabPosition, stop.twips);
    m_ui->cmbTabAlignment->setCurrentIndex(tabTypeIndex(stop.type));
    m_ui->cmbTabLeader->setCurrentIndex(int(stop.leader));
}

// Shows the stops as "position  alignment, leader" and chooses the one in row current.
void ParagraphDialog::listTabStops(int current)
{
    QDoubleSpinBox *spin = m_ui->edTabPosition;
    // The units come from the position spin box's twipsPerUnit property, so the rows use the same
    // unit and text as that box; at 1440 twips per unit, 720 twips shows as 0.5 plus the suffix.
    const double twipsPerUnit = spin->property("twipsPerUnit").toDouble();
    QStringList rows;
    for (const TabStop &stop : std::as_const(m_tabStops)) {
        QString row = spin->textFromValue(stop.twips / twipsPerUnit) + spin->suffix()
                      + QStringLiteral("  ")
                      + m_ui->cmbTabAlignment->itemText(tabTypeIndex(stop.type));
        // A leader of None adds nothing; any other leader appends the leader combo's text in lower
        // case.
        if (stop.leader != TabLeaders::Leader::None)
            row += QStringLiteral(", ") + m_ui->cmbTabLeader->itemText(int(stop.leader)).toLower();
        rows << row;
    }
    m_ui->lstTabStops->clear();
    m_ui->lstTabStops->addItems(rows);
    // Through the connection made in the constructor, this also runs showTabStop for the chosen
    // row.
    m_ui->lstTabStops->setCurrentRow(current);
}
