/*
 * Provides a one-line prompt. TInputDlg copies its settings into a TInputDlgForm, runs it modally
 * and copies the text back. While it runs, an event filter on the edit field discards typed
 * characters that are missing from a 256-bit allowed set, where an empty set means no filtering.
 * Each paint fills a cached pixmap with 256 bands blended from BeginColor to EndColor and draws
 * it.
 */
#include "InpDlg.h"

#include "ui_InpDlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <string_view>

namespace {

constexpr char16_t backspace = 8;
constexpr char16_t del = 127;

// Both ends are included, so the last value must stay below 0xFFFF or the loop would never end.
void addRange(TCharSet &set, char16_t first, char16_t last)
{
    for (char16_t c = first; c <= last; ++c)
        set.set(c);
}

void addChars(TCharSet &set, std::u16string_view chars)
{
    for (char16_t c : chars)
        set.set(c);
}

// a * b / c rounded to the nearest integer, halves away from zero, without overflow.
int mulDiv(qint64 a, qint64 b, qint64 c)
{
    // For example, 1*3/2 gives (3+1)/2 = 2, and -1*3/2 gives -((3+1)/2) = -2.
    const qint64 product = a * b;
    const qint64 half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : -((-product + half) / c));
}

int blend(int begin, int end, int step)
{
    // Step 0 gives begin and step 255 gives end; for example, begin 0, end 255 and step 128 give
    // 128.
    return (begin + mulDiv(step, end - begin, 255)) & 0xFF;
}

} // namespace

TCharSet AllowedCharsFor(TValidInput validInput)
{
    TCharSet set;
    switch (validInput) {
    // Leaves the set empty, which Edit1KeyPress takes as no filtering.
    case inAll:
        break;
    case inUpper:
        addChars(set, u"\b");
        addRange(set, u'A', u'Z');
        break;
    case inLower:
        addChars(set, u"\b ");
        addRange(set, u'a', u'z');
        break;
    case inAlpha:
        addChars(set, u"\b ");
        // 'A' to 'z' also takes the six characters lying between 'Z' and 'a'.
        addRange(set, u'A', u'z');
        break;
    case inAlphaNumber:
        addChars(set, u"\b -");
        addRange(set, u'0', u'9');
        addRange(set, u'A', u'z');
        break;
    case inInteger:
        addChars(set, u"\b-");
        addRange(set, u'0', u'9');
        break;
    case inFloat:
        addChars(set, u"\b-.");
        addRange(set, u'0', u'9');
        break;
    }
    return set;
}

TInputDlgForm::TInputDlgForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::TInputDlgForm)
{
    ui->setupUi(this);
    // Frameless, so the dialog has no title bar; the designer's size becomes fixed.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(size());
    // Routes Edit1's key presses through eventFilter before the field sees them.
    ui->Edit1->installEventFilter(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TInputDlgForm::~TInputDlgForm()
{
    delete ui;
}

bool TInputDlgForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edit1 && event->type() == QEvent::KeyPress)
        return Edit1KeyPress(static_cast<QKeyEvent *>(event)->text());
    return QDialog::eventFilter(watched, event);
}

bool TInputDlgForm::Edit1KeyPress(const QString &typed) const
{
    // Keys without text, such as arrows and modifiers, pass; so does any key when no filtering is
    // set.
    if (AllowedChars.none() || typed.isEmpty())
        return false;
    const char16_t c = typed.front().unicode();
    // Enter, Escape, Tab, Delete (X11 gives it the text "\x7f") and control shortcuts are
    // keys, not typed characters.
    if ((c < 32 || c == del) && c != backspace)
        return false;
    // When filtering is active, characters above 255 (for example '€') are always discarded;
    // backspace is in every non-empty set and passes.
    return c >= AllowedChars.size() || !AllowedChars.test(c);
}

void TInputDlgForm::paintEvent(QPaintEvent *)
{
    FormPaint();
}

void TInputDlgForm::FormPaint()
{
    const int w = width();
    const int h = height();
    // The pixmap is reallocated only when the size changes, but it is refilled on every paint.
    if (GradientBitmap.size() != size())
        GradientBitmap = QPixmap(size());
    QPainter bitmap(&GradientBitmap);
    for (int i = 0; i < 256; ++i) {
        // Band edges are rounded, so bands differ by at most one pixel and together cover exactly
        // 0 to h; for example, h = 300 gives band 0 rows 0 to 1, and the last bottom is h.
        const int top = mulDiv(i, h, 256);
        const int bottom = mulDiv(i + 1, h, 256);
        const QColor color(blend(BeginColor.red(), EndColor.red(), i),
                           blend(BeginColor.green(), EndColor.green(), i),
                           blend(BeginColor.blue(), EndColor.blue(), i));
        bitmap.fillRect(0, top, w, bottom - top, color);
    }
    // Painting on the pixmap must end before the pixmap is drawn onto the window.
    bitmap.end();
    QPainter(this).drawPixmap(0, 0, GradientBitmap);
}

TInputDlg::TInputDlg(QObject *owner)
    : QObject(owner)
{}

bool TInputDlg::Execute()
{
    // A local, parentless form is destroyed when Execute returns.
    TInputDlgForm form;
    form.AllowedChars = AllowedCharsFor(ValidInput);
    form.BeginColor = BeginColor;
    form.EndColor = EndColor;
    form.ui->Label1->setText(LabelCaption);
    form.ui->Edit1->setText(InputString);
    // Zero or a negative MaxChars leaves the field's own length limit in place.
    if (MaxChars > 0)
        form.ui->Edit1->setMaxLength(MaxChars);
    const bool accepted = form.exec() == QDialog::Accepted;
    // The text is copied back even after Cancel.
    InputString = form.ui->Edit1->text();
    return accepted && !InputString.isEmpty();
}
