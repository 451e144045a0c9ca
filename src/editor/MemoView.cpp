// The editor window's keys, zoom, status items, undo caption and help.
#include "MemoFrm.h"

#include "AltStatusBar.h"
#include "ErrorReport.h"
#include "HelpViewer.h"
#include "RichEdit.h"
#include "ScribletError.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr int zoomStepSize = 25;
// Past this the page images of a letter take more memory than a zoom is worth.
constexpr int largestZoom = 500;

int withinLargestZoom(int zoom)
{
    return std::min(zoom, largestZoom);
}
} // namespace

void TMemoForm::bindViewEvents()
{
    // The window sees every key of its controls first, wherever they arrive: the combo boxes
    // hand keys to their line edits directly, past any filter on the line edit.
    qApp->installEventFilter(this);
    QComboBox *zoom = m_cmboZoom;
    zoom->lineEdit()->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,3}")), zoom));
    // Enter in the line edit and a choice from the list both report the change; one change
    // runs once, after the key or click has been handled.
    const auto queueZoomChange = [this] {
        if (m_zoomChangeQueued)
            return;
        m_zoomChangeQueued = true;
        QTimer::singleShot(0, this, guarded([this] {
                               m_zoomChangeQueued = false;
                               cmboZoomChange();
                           }));
    };
    connect(zoom, &QComboBox::activated, this, queueZoomChange);
    connect(zoom->lineEdit(), &QLineEdit::returnPressed, this, queueZoomChange);
    const auto zoomItems = action(QStringLiteral("Zoom1"))->menu()->actions();
    for (QAction *item : zoomItems)
        connect(item, &QAction::triggered, this, guarded([this, item] { ZoomMenuClick(item); }));
    connect(WPRichText1, &RichEdit::cursorLineChanged, this, [this](int page, int line) {
        WPRichText1YPosChanged(page, line);
    });
    connect(WPRichText1, &RichEdit::cursorColumnChanged, this, [this](int position) {
        WPRichText1XPosChanged(position);
    });
    connect(WPRichText1, &RichEdit::undoKindChanged, this, [this](int kind) {
        WPRichText1UNDOKindChanged(kind);
    });
    connect(WPRichText1, &RichEdit::endDrag, this, [this] { WPRichText1EndDrag(); });
}

bool TMemoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto *receiver = static_cast<QWidget *>(watched);
    if (receiver->window() != this || !isFirstOffer(receiver, event))
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    bool consumed = false;
    ErrorReport::run([&] {
        FormKeyDown(*key, receiver);
        if (receiver == WPRichText1)
            consumed = HandleEditorShortcut(*key);
        consumed = consumed || FormKeyPress(*key);
        if (!consumed && (receiver == m_cmboZoom || receiver == m_cmboZoom->lineEdit()))
            consumed = WPComboBox4KeyPress(*key);
    });
    return consumed;
}

// A key that a widget leaves unused is offered to each of its parents in turn: the window
// previews it once, where it arrived first.
bool TMemoForm::isFirstOffer(QWidget *receiver, const QEvent *event)
{
    const bool passedOn
            = event == m_previewedKey && m_previewedAt && m_previewedAt->parentWidget() == receiver;
    m_previewedKey = event;
    m_previewedAt = receiver;
    return !passedOn;
}

// The status shows the mode the key is about to set. Pressed in another control, the key
// switches the editing control too, so that the status stays true.
void TMemoForm::FormKeyDown(const QKeyEvent &key, QWidget *receiver)
{
    if (key.key() != Qt::Key_Insert || key.modifiers() != Qt::NoModifier)
        return;
    const bool inserting = !WPRichText1->insertMode();
    ShowInsertMode(inserting);
    if (receiver != WPRichText1)
        WPRichText1->setInsertMode(inserting);
}

bool TMemoForm::FormKeyPress(const QKeyEvent &key)
{
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::KeypadModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Space:
        return true;
    case Qt::Key_Plus:
        ZoomStep(true);
        return true;
    case Qt::Key_Minus:
        ZoomStep(false);
        return true;
    default:
        return false;
    }
}

static void toggleCharacterAttribute(RichEdit &editor, Qt::Key key)
{
    const QTextCharFormat current = editor.currentCharFormat();
    QTextCharFormat change;
    if (key == Qt::Key_B)
        change.setFontWeight(current.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    else if (key == Qt::Key_I)
        change.setFontItalic(!current.fontItalic());
    else
        change.setFontUnderline(!current.fontUnderline());
    editor.mergeCurrentCharFormat(change);
}

bool TMemoForm::HandleEditorShortcut(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (!(modifiers & Qt::ControlModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_B:
    case Qt::Key_I:
    case Qt::Key_U:
        toggleCharacterAttribute(*WPRichText1, Qt::Key(key.key()));
        return true;
    case Qt::Key_E:
        WPRichText1->setAlignment(Qt::AlignHCenter);
        return false;
    case Qt::Key_J:
        WPRichText1->setAlignment(Qt::AlignJustify);
        return false;
    case Qt::Key_L:
        WPRichText1->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        return false;
    case Qt::Key_R:
        WPRichText1->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        return false;
    case Qt::Key_F:
        if (modifiers & Qt::ShiftModifier)
            ChangeFontDialog1Click();
        else
            Find1Click();
        return false;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (modifiers & Qt::KeypadModifier) {
            ZoomStep(key.key() == Qt::Key_Plus);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TMemoForm::ZoomStep(bool zoomIn)
{
    int zoom = WPRichText1->zooming();
    if (zoomIn)
        zoom += zoomStepSize;
    else if (zoom > zoomStepSize)
        zoom -= zoomStepSize;
    zoom = withinLargestZoom(zoom);
    WPRichText1->setZooming(zoom);
    m_cmboZoom->setCurrentText(QString::number(zoom));
    WPRichText1->setFocus();
}

// Printable characters other than digits are discarded; editing keys (Backspace, Delete,
// Ctrl+A, the arrows) edit the number as in any number box.
bool TMemoForm::WPComboBox4KeyPress(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = key.text();
    return !typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isDigit();
}

void TMemoForm::cmboZoomChange()
{
    const QString text = m_cmboZoom->currentText();
    bool isNumber = false;
    const int zoom = text.toInt(&isNumber);
    if (!isNumber)
        throw ScribletError(u'\'' + text + QStringLiteral("' is not a valid integer value"));
    WPRichText1->setZooming(withinLargestZoom(zoom));
    if (zoom > largestZoom)
        m_cmboZoom->setCurrentText(QString::number(largestZoom));
    WPRichText1->setFocus();
}

void TMemoForm::ZoomMenuClick(QAction *item)
{
    WPRichText1->setZooming(item->text().remove(u'&').toInt());
    WPRichText1->setFocus();
}

void TMemoForm::WPRichText1YPosChanged(int page, int line)
{
    StatusBar1->setItemText(stPage, QStringLiteral("Page: ") + QString::number(page));
    StatusBar1->setItemText(stLine, QStringLiteral("Line: ") + QString::number(line));
}

void TMemoForm::WPRichText1XPosChanged(int position)
{
    StatusBar1->setItemText(stNum, QStringLiteral("Pos: ") + QString::number(position));
}

void TMemoForm::WPRichText1UNDOKindChanged(int kind)
{
    // Only a real change counts: the form's "&Undo" stays until the first undoable action.
    if (kind == m_undoKind)
        return;
    m_undoKind = kind;
    QAction *undo = action(QStringLiteral("Undo1"));
    undo->setText(QStringLiteral("Undo: ") + RichEdit::undoKindName(kind));
    undo->setEnabled(kind != 0);
    findChild<QToolButton *>(QStringLiteral("UndoCMD"))->setEnabled(kind != 0);
}

void TMemoForm::WPRichText1EndDrag()
{
    QMouseEvent release(QEvent::MouseButtonRelease,
                        QPointF(),
                        QPointF(),
                        Qt::LeftButton,
                        Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(WPRichText1->viewport(), &release);
}

void TMemoForm::Contents1Click()
{
    HelpViewer::showContents();
}

// F1 opens the help of the window it is pressed in; the Open File and Save As windows open
// theirs through the document commands' help hook.
void TMemoForm::InstallHelp()
{
    HelpViewer::installF1Handler(
            {{QStringLiteral("TMemoForm"), HelpContext::Editor},
             {QStringLiteral("TOpenDiaForm"), HelpContext::OpenFile},
             {QStringLiteral("TSaveAsForm"), HelpContext::SaveAs},
             {QStringLiteral("FontDialog"), HelpContext::FontDialog},
             {QStringLiteral("TSymbolForm"), HelpContext::Symbols},
             {QStringLiteral("TPrefForm"), HelpContext::Preferences},
             {QStringLiteral("TFaxPrinterForm"), HelpContext::FaxPrinters},
             {QStringLiteral("TSelectTemplateForm"), HelpContext::Templates},
             {QStringLiteral("TSelectLetterHeadForm"), HelpContext::Letterheads},
             {QStringLiteral("TWPletterheadForm"), HelpContext::LetterheadDesigner},
             {QStringLiteral("TEmailForm"), HelpContext::Email},
             {QStringLiteral("TEnvelopeForm"), HelpContext::Envelope},
             {QStringLiteral("TRecoverForm"), HelpContext::RecoverLetters}});
    DocumentHelp::ShowTopic = [](int topic) {
        HelpViewer::showContext(topic);
    };
}

void TMemoForm::Find1Click()
{
    WPRichText1->showFindDialog();
}

void TMemoForm::Replace1Click()
{
    WPRichText1->showReplaceDialog();
}
