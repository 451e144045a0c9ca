/*
 * Edits a paragraph's indents, spacing, line spacing and alignment. setFormat turns a
 * QTextBlockFormat's pixel lengths into twips for the MeasureSpin boxes and picks combo indexes
 * from the lineHeights and alignments tables. format() reverses both steps through the same
 * tables, so the combo entries must follow the tables' order.
 */
#include "ParagraphDialog.h"

#include "MeasureSpin.h"
#include "RichFormat.h"
#include "ui_ParagraphDialog.h"

namespace {

constexpr int maximumLength = 31680; // 22 inches
const Qt::Alignment alignments[]
        = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
const int lineHeights[] = {100, 150, 200};

} // namespace

ParagraphDialog::ParagraphDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ParagraphDialog>())
{
    m_ui->setupUi(this);
    for (QDoubleSpinBox *spin :
         {m_ui->edLeftIndent, m_ui->edRightIndent, m_ui->edSpaceBefore, m_ui->edSpaceAfter})
        MeasureSpin::setUp(spin, 0, maximumLength);
    // Only the first-line indent may be negative, which allows hanging indents.
    MeasureSpin::setUp(m_ui->edFirstIndent, -maximumLength, maximumLength);
}

ParagraphDialog::~ParagraphDialog() = default;

void ParagraphDialog::setFormat(const QTextBlockFormat &format)
{
    using RichFormat::pixelsToTwips;
    MeasureSpin::setTwips(m_ui->edLeftIndent, pixelsToTwips(format.leftMargin()));
    MeasureSpin::setTwips(m_ui->edRightIndent, pixelsToTwips(format.rightMargin()));
    MeasureSpin::setTwips(m_ui->edFirstIndent, pixelsToTwips(format.textIndent()));
    MeasureSpin::setTwips(m_ui->edSpaceBefore, pixelsToTwips(format.topMargin()));
    MeasureSpin::setTwips(m_ui->edSpaceAfter, pixelsToTwips(format.bottomMargin()));
    int spacing = 0;
    // Line spacing other than proportional 100, 150 or 200 percent shows as the first entry.
    if (format.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        for (int i = 0; i < 3; ++i)
            if (qRound(format.lineHeight()) == lineHeights[i])
                spacing = i;
    m_ui->cmbLineSpacing->setCurrentIndex(spacing);
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    int alignment = 0;
    // The last table entry whose bit is set wins; a format with no horizontal flag shows as left.
    for (int i = 0; i < 4; ++i)
        if (horizontal & alignments[i])
            alignment = i;
    m_ui->cmbAlignment->setCurrentIndex(alignment);
}

QTextBlockFormat ParagraphDialog::format() const
{
    using RichFormat::twipsToPixels;
    QTextBlockFormat format;
    format.setLeftMargin(twipsToPixels(MeasureSpin::twips(m_ui->edLeftIndent)));
    format.setRightMargin(twipsToPixels(MeasureSpin::twips(m_ui->edRightIndent)));
    format.setTextIndent(twipsToPixels(MeasureSpin::twips(m_ui->edFirstIndent)));
    format.setTopMargin(twipsToPixels(MeasureSpin::twips(m_ui->edSpaceBefore)));
    format.setBottomMargin(twipsToPixels(MeasureSpin::twips(m_ui->edSpaceAfter)));
    // qBound turns the -1 index of a combo with no selection into the first entry.
    format.setLineHeight(lineHeights[qBound(0, m_ui->cmbLineSpacing->currentIndex(), 2)],
                         QTextBlockFormat::ProportionalHeight);
    const Qt::Alignment alignment = alignments[qBound(0, m_ui->cmbAlignment->currentIndex(), 3)];
    // Left and right get Qt::AlignAbsolute so they are not mirrored in right-to-left text; centre
    // and justify need no such flag.
    format.setAlignment(alignment == Qt::AlignJustify || alignment == Qt::AlignHCenter
                                ? alignment
                                : alignment | Qt::AlignAbsolute);
    return format;
}
