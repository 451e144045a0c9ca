/*
 * A dialog that shows a grid of characters from a chosen symbol font and lets the user pick one.
 * Each activation adds the installed symbol fonts to the combo box and selects Wingdings if it is
 * there. Changing the font sets the grid's font and refills the cells. Clicking a cell copies its
 * character and font into the preview label, and the spinner sets the preview size. A double-click
 * or the Insert button stores the character code, the font family without its foundry and the
 * preview size in the public fields, then accepts the dialog so the caller can read them.
 */
#include "SymbFrm.h"
#include "ui_SymbFrm.h"

#include "BlueGradient.h"
#include "ErrorReport.h"
#include "HelpViewer.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>

namespace {
// Upper-case names, because SymbolFonts compares each installed family after converting it with
// toUpper().
const QStringList classicSymbolFonts = {u"MAPBATS"_qs,
                                        u"LINEDRAW"_qs,
                                        u"MS REFERENCE 1"_qs,
                                        u"MS REFERENCE 2"_qs,
                                        u"SYMBOL"_qs,
                                        u"WINGDINGS"_qs,
                                        u"WINGDINGS 2"_qs};
// Columns at this index or higher are left blank by FillGrid.
constexpr int filledColumns = 21;
} // namespace

TSymbolForm::TSymbolForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(new Ui::TSymbolForm)
{
    ui->setupUi(this);
    // This bold font only applies until the first font change, which keeps the weight and replaces
    // the families.
    QFont gridFont(QStringLiteral("Wingdings 2"));
    gridFont.setBold(true);
    ui->StringGrid1->setFont(gridFont);
    ui->StringGrid1->setStyleSheet(QStringLiteral("color: navy;"));
    QFont previewFont(QStringLiteral("Arial"));
    // The preview starts at the spinner's initial value, so the label and the spinner agree before
    // RxSpinnerChange ever runs.
    previewFont.setPointSize(ui->RxSpinner->value());
    ui->lblChar->setFont(previewFont);
    // The help menu's action is taken before the bar is cleared, so the menu bar ends up with only
    // this one entry, named "Help1".
    QAction *help = ui->Help1Menu->menuAction();
    help->setObjectName(QStringLiteral("Help1"));
    ui->MainMenu1->clear();
    ui->MainMenu1->addAction(help);
    connect(help, &QAction::triggered, this, guarded([this] { Help1Click(); }));
    connect(ui->cb1, &QComboBox::currentIndexChanged, this, guarded([this] { cb1Change(); }));
    connect(ui->StringGrid1, &QTableWidget::currentCellChanged, this, guarded([this] {
                StringGrid1Click();
            }));
    connect(ui->StringGrid1, &QTableWidget::cellDoubleClicked, this, guarded([this] {
                TakeSelection();
            }));
    connect(ui->RxSpinner, &QSpinBox::valueChanged, this, guarded([this] { RxSpinnerChange(); }));
    connect(ui->InsertCMD, &QPushButton::clicked, this, guarded([this] { TakeSelection(); }));
    connect(ui->Button1, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The filter is on each focusable control, so "+" and "-" reach eventFilter whichever control
    // has the keyboard focus.
    for (QWidget *control : {static_cast<QWidget *>(ui->cb1),
                             static_cast<QWidget *>(ui->RxSpinner),
                             static_cast<QWidget *>(ui->StringGrid1),
                             static_cast<QWidget *>(ui->InsertCMD),
                             static_cast<QWidget *>(ui->Button1)})
        control->installEventFilter(this);
    // Codes are filled in once here with the constructor's font, so the grid has content before
    // any font is chosen.
    FillGrid();
}

// A family that several foundries offer is listed as "Family [foundry]"; documents name the
// family alone.
static QString familyWithoutFoundry(const QString &listed)
{
    // Requiring bracket > 0 leaves a name that starts with " [" untouched. For example, "Name [X]"
    // becomes "Name".
    const qsizetype bracket = listed.indexOf(QStringLiteral(" ["));
    return bracket > 0 ? listed.left(bracket) : listed;
}

TSymbolForm::~TSymbolForm()
{
    delete ui;
}

QStringList TSymbolForm::SymbolFonts()
{
    // The classic list wins whenever any of its fonts is installed. Only when none is installed
    // does the second pass look for fonts marked as symbol fonts, or with "Symbol" or "Dingbat" in
    // the name. Private families are skipped there.
    const QStringList families = QFontDatabase::families();
    QStringList fonts;
    // Families that differ only in case are kept once, first spelling first.
    const auto addOnce = [&fonts](const QString &family) {
        if (!fonts.contains(family, Qt::CaseInsensitive))
            fonts.append(family);
    };
    for (const QString &family : families) {
        if (classicSymbolFonts.contains(family.toUpper()))
            addOnce(family);
    }
    if (!fonts.isEmpty())
        return fonts;
    for (const QString &family : families) {
        const bool symbolic
                = QFontDatabase::isPrivateFamily(family)
                          ? false
                          : QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
        if (symbolic || family.contains(QStringLiteral("Symbol"), Qt::CaseInsensitive)
            || family.contains(QStringLiteral("Dingbat"), Qt::CaseInsensitive))
            addOnce(family);
    }
    return fonts;
}

int TSymbolForm::CodeOfCell(int column, int row)
{
    // Codes run down each column in steps of one and across columns in steps of 13, wrapping past
    // 255. For example, column 2, row 5 gives 31, and column 20, row 0 gives 260 % 256 = 4.
    return (13 * column + row) % 256;
}

bool TSymbolForm::event(QEvent *event)
{
    // This runs on every activation, not just the first, so fonts installed meanwhile show up and
    // the font choice goes back to Wingdings.
    if (event->type() == QEvent::WindowActivate)
        ErrorReport::run([this] { FormActivate(); });
    return QDialog::event(event);
}

void TSymbolForm::FormActivate()
{
    for (const QString &family : SymbolFonts()) {
        // MatchFixedString compares without case, so repeated activations add no duplicates.
        if (ui->cb1->findText(family, Qt::MatchFixedString) < 0)
            ui->cb1->addItem(family);
    }
    const int wingdings = ui->cb1->findText(QStringLiteral("Wingdings"), Qt::MatchFixedString);
    ui->cb1->setCurrentIndex(wingdings >= 0 ? wingdings : 0);
    // setCurrentIndex emits currentIndexChanged only when the index actually changes, so the grid
    // is refreshed explicitly.
    cb1Change();
}

void TSymbolForm::FillGrid()
{
    for (int column = 0; column < ui->StringGrid1->columnCount(); ++column) {
        for (int row = 0; row < ui->StringGrid1->rowCount(); ++row) {
            // QChar(0) is a real character, not an empty string. TakeSelection treats a cell
            // holding it as no choice.
            const QString text
                    = column < filledColumns ? QString(QChar(CodeOfCell(column, row))) : QString();
            QTableWidgetItem *cell = ui->StringGrid1->item(row, column);
            // Items are created only on the first fill. Later fills just replace the text, and the
            // centring stays.
            if (!cell) {
                cell = new QTableWidgetItem;
                cell->setTextAlignment(Qt::AlignCenter);
                ui->StringGrid1->setItem(row, column, cell);
            }
            cell->setText(text);
        }
    }
}

void TSymbolForm::cb1Change()
{
    // An empty combo box, or one with nothing selected, leaves the grid font as it is.
    if (ui->cb1->currentIndex() < 0)
        return;
    QFont gridFont = ui->StringGrid1->font();
    gridFont.setFamilies({ui->cb1->currentText()});
    ui->StringGrid1->setFont(gridFont);
    FillGrid();
}

void TSymbolForm::StringGrid1Click()
{
    QFont preview = ui->lblChar->font();
    // Only the families are copied, so the label keeps the point size set by the spinner.
    preview.setFamilies(ui->StringGrid1->font().families());
    ui->lblChar->setFont(preview);
    const QTableWidgetItem *cell = ui->StringGrid1->currentItem();
    ui->lblChar->setText(cell ? cell->text() : QString());
}

void TSymbolForm::RxSpinnerChange()
{
    QFont preview = ui->lblChar->font();
    preview.setPointSize(ui->RxSpinner->value());
    ui->lblChar->setFont(preview);
}

// The window sees typed keys before its controls; "+" and "-" step the size and go on.
bool TSymbolForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the typed text is checked, so "+" from the main keyboard or the keypad both count. The
    // spinner clamps the value to its own range.
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed == u"+")
            ui->RxSpinner->setValue(ui->RxSpinner->value() + 1);
        else if (typed == u"-")
            ui->RxSpinner->setValue(ui->RxSpinner->value() - 1);
    }
    return QDialog::eventFilter(watched, event);
}

void TSymbolForm::TakeSelection()
{
    const QTableWidgetItem *cell = ui->StringGrid1->currentItem();
    const QString text = cell ? cell->text() : QString();
    // The previous choice is cleared first, so an empty cell or a NUL cell leaves SelectedChar
    // empty while the font and size are still filled in.
    SelectedChar.reset();
    if (!text.isEmpty() && text.at(0).unicode() != 0)
        SelectedChar = text.at(0).unicode();
    SelectedFontName = familyWithoutFoundry(ui->StringGrid1->font().family());
    // The size comes from the preview label, which follows the spinner through RxSpinnerChange.
    SelectedFontSize = ui->lblChar->font().pointSize();
    accept();
}

void TSymbolForm::Help1Click()
{
    HelpViewer::showContext(HelpContext::Symbols);
}

void TSymbolForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}
