/*
 * Edits a PageLayout's paper size and margins in spin boxes set up by MeasureSpin, with a paper
 * list and orientation buttons kept in step with the size. setPageLayout copies the layout and
 * fills the boxes with m_updating set and the landscape button's signals blocked. It then picks
 * the list entry once. Choosing a paper or an orientation rewrites width and height under
 * m_updating, so only sizes the user types re-run selectPaperOfSize. pageLayout returns the stored
 * layout with the six edited lengths.
 */
#include "PagePropertiesDialog.h"
#include "ui_PagePropertiesDialog.h"

#include "MeasureSpin.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <array>

namespace {

struct Paper
{
    const char16_t *name;
    int width; // twips, portrait
    int height;
};

// Portrait sizes in twips; Letter's 12240 by 15840 is 8.5 by 11 inches. The combo entries follow
// this order, so a combo index is an array index, and the entry after the last is Custom.
constexpr std::array<Paper, 6> papers = {{{u"Letter", 12240, 15840},
                                          {u"Legal", 12240, 20160},
                                          {u"Executive", 10440, 15120},
                                          {u"A4", 11906, 16838},
                                          {u"A5", 8391, 11906},
                                          {u"B5", 9979, 14173}}};

constexpr int largestPaper = 31680; // 22 inches
// One inch is the smallest either paper side can be; margins range from 0 to half of largestPaper.
constexpr int smallestPaper = 1440;

} // namespace

PagePropertiesDialog::PagePropertiesDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PagePropertiesDialog)
{
    ui->setupUi(this);
    ui->buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    for (const Paper &paper : papers)
        ui->paperSize->addItem(QString::fromUtf16(paper.name));
    // Custom sits at index papers.size(), which selectPaperOfSize uses when nothing matches.
    ui->paperSize->addItem(QStringLiteral("Custom"));
    MeasureSpin::setUp(ui->paperWidth, smallestPaper, largestPaper);
    MeasureSpin::setUp(ui->paperHeight, smallestPaper, largestPaper);
    for (QDoubleSpinBox *margin :
         {ui->leftMargin, ui->rightMargin, ui->topMargin, ui->bottomMargin})
        MeasureSpin::setUp(margin, 0, largestPaper / 2);
    connect(ui->paperSize, &QComboBox::activated, this, &PagePropertiesDialog::paperChosen);
    connect(ui->landscape, &QRadioButton::toggled, this, &PagePropertiesDialog::orientationChosen);
    // Each change to a box re-matches the list, except while the dialog is setting the boxes
    // itself.
    connect(ui->paperWidth, &QDoubleSpinBox::valueChanged, this, &PagePropertiesDialog::sizeTyped);
    connect(ui->paperHeight, &QDoubleSpinBox::valueChanged, this, &PagePropertiesDialog::sizeTyped);
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PagePropertiesDialog::~PagePropertiesDialog()
{
    delete ui;
}

void PagePropertiesDialog::setPageLayout(const PageLayout &layout)
{
    m_layout = layout;
    // Set while filling, so no box's valueChanged matches the list against a half-updated size.
    m_updating = true;
    MeasureSpin::setTwips(ui->paperWidth, layout.paperWidth);
    MeasureSpin::setTwips(ui->paperHeight, layout.paperHeight);
    MeasureSpin::setTwips(ui->leftMargin, layout.leftMargin);
    MeasureSpin::setTwips(ui->rightMargin, layout.rightMargin);
    MeasureSpin::setTwips(ui->topMargin, layout.topMargin);
    MeasureSpin::setTwips(ui->bottomMargin, layout.bottomMargin);
    {
        // Blocked so that orientationChosen does not swap the sizes just loaded.
        const QSignalBlocker blocker(ui->landscape);
        ui->landscape->setChecked(layout.paperWidth > layout.paperHeight);
        ui->portrait->setChecked(layout.paperWidth <= layout.paperHeight);
    }
    m_updating = false;
    // Once every box holds the layout, the list entry is chosen from the full size.
    selectPaperOfSize();
}

PageLayout PagePropertiesDialog::pageLayout() const
{
    PageLayout layout = m_layout;
    layout.paperWidth = MeasureSpin::twips(ui->paperWidth);
    layout.paperHeight = MeasureSpin::twips(ui->paperHeight);
    layout.leftMargin = MeasureSpin::twips(ui->leftMargin);
    layout.rightMargin = MeasureSpin::twips(ui->rightMargin);
    layout.topMargin = MeasureSpin::twips(ui->topMargin);
    layout.bottomMargin = MeasureSpin::twips(ui->bottomMargin);
    return layout;
}

void PagePropertiesDialog::paperChosen()
{
    const int index = ui->paperSize->currentIndex();
    // Custom, or no entry at all, leaves the sizes as they are.
    if (index < 0 || index >= int(papers.size()))
        return;
    const Paper &paper = papers[index];
    const bool landscape = ui->landscape->isChecked();
    // Without the flag, setting the width first would pair the new width with the old height and
    // the list would jump to Custom. Example: choosing A4 after Letter would briefly give 11906 by
    // 15840.
    m_updating = true;
    MeasureSpin::setTwips(ui->paperWidth, landscape ? paper.height : paper.width);
    MeasureSpin::setTwips(ui->paperHeight, landscape ? paper.width : paper.height);
    m_updating = false;
}

void PagePropertiesDialog::orientationChosen()
{
    const int width = MeasureSpin::twips(ui->paperWidth);
    const int height = MeasureSpin::twips(ui->paperHeight);
    const bool landscape = ui->landscape->isChecked();
    // toggled fires both when landscape is checked and when it is unchecked, and the swap runs
    // only when the shape disagrees. Example: 12240 by 15840 with landscape checked becomes 15840
    // by 12240. Equal sides count as portrait.
    if ((width > height) == landscape)
        return;
    m_updating = true;
    MeasureSpin::setTwips(ui->paperWidth, height);
    MeasureSpin::setTwips(ui->paperHeight, width);
    m_updating = false;
}

void PagePropertiesDialog::sizeTyped()
{
    if (!m_updating)
        selectPaperOfSize();
}

// Shows the listed paper that has the typed size in either orientation, else "Custom".
void PagePropertiesDialog::selectPaperOfSize()
{
    const int width = MeasureSpin::twips(ui->paperWidth);
    const int height = MeasureSpin::twips(ui->paperHeight);
    // A match may be up to 20 twips (one point) off, which allows for rounding in the shown unit.
    // Example: A4's 11906 shows as 8.27 inches and reads back as 11909.
    const auto near = [](int a, int b) {
        return qAbs(a - b) <= 20;
    };
    // Starts at Custom's index; a later match replaces an earlier one.
    int found = int(papers.size());
    for (int index = 0; index < int(papers.size()); ++index) {
        const Paper &paper = papers[index];
        if ((near(width, paper.width) && near(height, paper.height))
            || (near(width, paper.height) && near(height, paper.width)))
            found = index;
    }
    ui->paperSize->setCurrentIndex(found);
}
