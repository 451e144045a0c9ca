/*
 * Builds the print preview window around a RichPreview placed in a scroll box. The constructor
 * applies the design settings, binds the tool bar, connects the preview's change signals, watches
 * the scroll viewport for resizes and only then attaches the editor. Option, zoom and viewport
 * size changes all end in ScrollBox1Resize, which stretches the preview over the viewport or
 * centres it at its own size. Window activation applies the options again. Print and printer
 * set-up are passed out as signals for the program to handle.
 */
#include "PrtPrev.h"
#include "ui_PrtPrev.h"

#include "CentreOnScreen.h"
#include "ErrorReport.h"
#include "IconTheme.h"
#include "RichPreview.h"

namespace {

// The preview's settings as the window is designed.
constexpr RichPreview::PrintMode designPrintMode
        = RichPreview::ppmUseBorders | RichPreview::ppmPrintFrame | RichPreview::ppmStretchWidth
          | RichPreview::ppmStretchHeight | RichPreview::ppmIgnoreSelection
          | RichPreview::ppmUseEvents;
constexpr int designZoom = 34;
constexpr int designAutoUpdate = 1000;
// The two stretch flags, which are tested and cleared together.
constexpr auto stretchModes = RichPreview::ppmStretchWidth | RichPreview::ppmStretchHeight;

} // namespace

TPrtPreviewForm::TPrtPreviewForm(RichEdit *editor, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TPrtPreviewForm)
{
    ui->setupUi(this);
    RichPreview *preview = ui->WPPreview1;
    preview->setPrintMode(designPrintMode);
    preview->setZooming(designZoom);
    // Page numbers are zero-based here; the page label shows pageNumber() + 1.
    preview->setPageNumber(0);
    preview->setAutoUpdate(designAutoUpdate);
    bindToolBar();
    connect(preview, &RichPreview::OnChangeOptions, this, guarded([this] {
                WPPreview1ChangeOptions();
            }));
    connect(preview, &RichPreview::OnChangeCurrentZooming, this, guarded([this] {
                WPPreview1ChangeCurrentZooming();
            }));
    connect(preview, &RichPreview::OnChangePagenumber, this, guarded([this] {
                WPPreview1ChangePagenumber();
            }));
    // The viewport is watched rather than the scroll box, because ScrollBox1Resize lays out
    // against the viewport's size.
    ui->ScrollBox1->viewport()->installEventFilter(this);
    FormCreate();
    // The editor is attached only after FormCreate has cleared the stretch modes.
    preview->setEditor(editor);
    WPPreview1ChangeCurrentZooming(); // also when the zoom came out as it was
}

TPrtPreviewForm::~TPrtPreviewForm()
{
    delete ui;
}

RichPreview *TPrtPreviewForm::preview() const
{
    return ui->WPPreview1;
}

void TPrtPreviewForm::bindToolBar()
{
    RichPreview *preview = ui->WPPreview1;
    const std::initializer_list<std::pair<QAction *, const char16_t *>> icons = {
            {ui->WPI_EXIT, u"window-close"},
            {ui->WPI_PRINT, u"document-print"},
            {ui->WPI_PRINTSETUP, u"preferences-devices-printer"},
            {ui->WPI_ZOOMIN, u"zoom-in"},
            {ui->WPI_ZOOMOUT, u"zoom-out"},
            {ui->WPI_NEXTPAGE, u"go-next"},
            {ui->WPI_PREVPAGE, u"go-previous"},
    };
    // Each tool-bar action gets its icon from the theme by the name in the table.
    for (const auto &[action, icon] : icons)
        action->setIcon(IconTheme::icon(QString::fromUtf16(icon)));
    connect(ui->WPI_EXIT, &QAction::triggered, this, &QDialog::reject);
    connect(ui->WPI_PRINT, &QAction::triggered, this, guarded([this] { emit printRequested(); }));
    connect(ui->WPI_PRINTSETUP, &QAction::triggered, this, guarded([this, preview] {
                emit printSetupRequested();
                // The preview is updated after set-up so that it shows whatever the set-up
                // changed.
                preview->updatePreview();
            }));
    // The zoom and paging actions use the preview as their context object, so these connections
    // end when the preview is destroyed.
    connect(ui->WPI_ZOOMIN, &QAction::triggered, preview, guarded([preview] {
                preview->zoomIn();
            }));
    connect(ui->WPI_ZOOMOUT, &QAction::triggered, preview, guarded([preview] {
                preview->zoomOut();
            }));
    connect(ui->WPI_NEXTPAGE, &QAction::triggered, preview, guarded([preview] {
                preview->nextPage();
            }));
    connect(ui->WPI_PREVPAGE, &QAction::triggered, preview, guarded([preview] {
                preview->previousPage();
            }));
}

void TPrtPreviewForm::FormCreate()
{
    resize(440, 460);
    CentreOnScreen(*this);
    // The design's stretch flags are cleared, so the preview keeps its own size and is centred
    // rather than stretched.
    ui->WPPreview1->setPrintMode(ui->WPPreview1->printMode() & ~stretchModes);
}

bool TPrtPreviewForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ErrorReport::run([this] { FormActivate(); });
    return QDialog::event(event);
}

bool TPrtPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ScrollBox1->viewport() && event->type() == QEvent::Resize)
        ErrorReport::run([this] { ScrollBox1Resize(); });
    return QDialog::eventFilter(watched, event);
}

void TPrtPreviewForm::FormActivate()
{
    WPPreview1ChangeOptions();
    ui->WPPreview1->update();
}

void TPrtPreviewForm::WPPreview1ChangeOptions()
{
    // The preview first takes the size its pages need, and only then is it placed.
    ui->WPPreview1->resize(ui->WPPreview1->requiredSize());
    ui->ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->WPPreview1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Keeps the sheet centred at its new size.
    ScrollBox1Resize();
}

void TPrtPreviewForm::WPPreview1ChangeCurrentZooming()
{
    // The zoom is shown as a percentage: a zoom of 34 gives "34%".
    ui->ZoomLabel->setText(QString::number(ui->WPPreview1->currentZooming()) + u'%');
    ScrollBox1Resize();
}

void TPrtPreviewForm::WPPreview1ChangePagenumber()
{
    ui->PageLabel->setText(QString::number(ui->WPPreview1->pageNumber() + 1));
}

// The preview sits in a client widget that the scroll box stretches over its viewport and
// that is never smaller than the preview, so the scroll bars come and go with the preview's size.
void TPrtPreviewForm::ScrollBox1Resize()
{
    RichPreview *preview = ui->WPPreview1;
    const QSize client = ui->ScrollBox1->viewport()->size();
    // In a stretch mode the client may shrink freely and the preview fills the viewport less 2
    // pixels each way. A 400x300 viewport gives a 398x298 preview.
    if (preview->printMode() & stretchModes) {
        ui->ScrollBox1Client->setMinimumSize(0, 0);
        preview->setGeometry(0, 0, client.width() - 2, client.height() - 2);
        return;
    }
    // The client's minimum size is what makes the scroll bars appear once the preview outgrows the
    // viewport.
    ui->ScrollBox1Client->setMinimumSize(preview->size());
    // The preview is centred in the viewport, and the offset is clamped to 0 when the preview is
    // larger. With a viewport 500 wide and a preview 300 wide, x is 100; with a preview 700 wide,
    // x is 0.
    preview->move(qMax(0, (client.width() - preview->width()) / 2),
                  qMax(0, (client.height() - preview->height()) / 2));
}
