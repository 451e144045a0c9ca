/*
 * Letterhead designer: a dialog around a rich-text editor. The constructor builds the menu, the
 * format panel (buttons bound by action name through RichToolPanel) and the command buttons.
 * FormCreate then sets the editor to RTF, Arial 11 typing, centred paragraphs and no pending
 * change. Layouts are saved as letterhead files through LetterheadFolder and can be loaded from
 * any chosen file. Logos enter at a fixed width in twips, and date and time fields and the host's
 * return address can be inserted. Closing goes through reject, which asks to save a modified
 * layout.
 */
#include "WPlHead.h"
#include "ui_WPlHead.h"

#include "BlueGradient.h"
#include "CentreOnScreen.h"
#include "DocumentWindow.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "InpDlg.h"
#include "LetterheadFolder.h"
#include "PictureConverter.h"
#include "RichDocument.h"
#include "RichEdit.h"
#include "RichFormat.h"
#include "RichPrinter.h"
#include "RichToolPanel.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QShortcut>
#include <QStyle>
#include <cmath>

namespace {

constexpr int helpContext = 700;
// Every logo is inserted 720 twips wide; LogoSizeTwips derives the height from the picture's
// proportions.
constexpr int logoWidthTwips = 720;
// Converted to pixels for the document's default tab stop distance.
constexpr int defaultTabTwips = 254;
// Height given to the splitter's lower pane; the upper pane takes the rest of Panel2.
constexpr int panel3Height = 95;
constexpr double defaultFontSize = 11;
const QString defaultFontName = QStringLiteral("Arial");

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// The tool buttons of pnlFormat, each bound to the rich-text control's action of that name.
struct FormatTool
{
    // Name passed to RichToolPanel::bind and used as the button's object name.
    const char16_t *action;
    const char16_t *caption;
    const char16_t *hint;
    // UnknownKey means the tool has no keyboard shortcut; only Bold, Italic and Underline have
    // one.
    QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey;
};

const std::initializer_list<FormatTool> formatTools = {
        {u"WPI_CUT", u"Cut", u"Cut selected text"},
        {u"WPI_COPY", u"Copy", u"Copy selected text"},
        {u"WPI_PASTE", u"Paste", u"Paste selected text"},
        {u"WPI_SelAll", u"All", u"Select all"},
        {u"WPI_HideSel", u"None", u"Unselect"},
        {u"WPI_BOLD", u"B", u"Bold text", QKeySequence::Bold},
        {u"WPI_ITALIC", u"I", u"Italic text", QKeySequence::Italic},
        {u"WPI_UNDER", u"U", u"Underlined text", QKeySequence::Underline},
        {u"WPI_STRIKEOUT", u"S", u"Strike out text"},
        {u"WPI_SUPER", u"x\u00B2", u"Superscript"},
        {u"WPI_SUB", u"x\u2082", u"Subscript"},
        {u"WPI_LEFT", u"\u2261L", u"Left justify"},
        {u"WPI_CENTER", u"\u2261C", u"Center text"},
        {u"WPI_JUSTIFIED", u"\u2261J", u"Justified text"},
        {u"WPI_RIGHT", u"\u2261R", u"Right justify"},
};

// Takes the desktop theme's icon of that name, falling back to the style's standard pixmap.
QIcon themeIcon(const QWidget &window, const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), window.style()->standardIcon(fallback));
}

} // namespace

TWPletterheadForm::TWPletterheadForm(const TAddressBlock &returnAddress,
                                     bool flatToolBars,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(new Ui::TWPletterheadForm)
    , MainMenu1(new QMenuBar(this))
    , InputDlg1(new TInputDlg(this))
    , m_returnAddress(returnAddress)
    , m_flatToolBars(flatToolBars)
{
    ui->setupUi(this);
    InputDlg1->setObjectName(QStringLiteral("InputDlg1"));
    // The format panel must exist before FormCreate, which finds its UndoCMD button by object
    // name.
    buildMenu();
    buildFormatPanel();
    ui->WPRuler1->setEditor(ui->WP1);
    const std::initializer_list<std::pair<QToolButton *, void (TWPletterheadForm::*)()>> commands
            = {{ui->PrintCMD, &TWPletterheadForm::PrintCMDClick},
               {ui->ClearCMD, &TWPletterheadForm::ClearCMDClick},
               {ui->PictureCMD, &TWPletterheadForm::PictureCMDClick},
               {ui->SaveLayoutCMD, &TWPletterheadForm::SaveLayoutCMDClick},
               {ui->LoadLayoutCMD, &TWPletterheadForm::LoadLayoutCMDClick},
               {ui->CloseCMD, &TWPletterheadForm::CloseCMDClick}};
    // The init-capture copies the member pointer, since the structured binding lasts only one loop
    // pass.
    for (const auto &[button, handler] : commands)
        connect(button, &QToolButton::clicked, this, guarded([this, handler = handler] {
                    (this->*handler)();
                }));
    ui->PrintCMD->setIcon(themeIcon(*this, "document-print", QStyle::SP_DriveFDIcon));
    ui->ClearCMD->setIcon(themeIcon(*this, "edit-clear", QStyle::SP_DialogResetButton));
    ui->PictureCMD->setIcon(themeIcon(*this, "insert-image", QStyle::SP_DesktopIcon));
    ui->SaveLayoutCMD->setIcon(themeIcon(*this, "document-save", QStyle::SP_DialogSaveButton));
    ui->LoadLayoutCMD->setIcon(themeIcon(*this, "document-open", QStyle::SP_DialogOpenButton));
    ui->CloseCMD->setIcon(themeIcon(*this, "window-close", QStyle::SP_DialogCloseButton));
    ErrorReport::run([this] { FormCreate(); });
}

TWPletterheadForm::~TWPletterheadForm()
{
    delete ui;
}

void TWPletterheadForm::buildMenu()
{
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout()->setMenuBar(MainMenu1);
    // Each action is a child of its menu, so the menu owns it, and its trigger runs the handler
    // through guarded.
    const auto addItem = [this](QWidget *menu,
                                const char16_t *name,
                                const char16_t *caption,
                                void (TWPletterheadForm::*handler)()) {
        auto *item = new QAction(QString::fromUtf16(caption), menu);
        item->setObjectName(QString::fromUtf16(name));
        menu->addAction(item);
        connect(item, &QAction::triggered, this, guarded([this, handler] { (this->*handler)(); }));
    };
    addItem(MainMenu1, u"Help1", u"&Help", &TWPletterheadForm::Help1Click);
    QMenu *insert = MainMenu1->addMenu(QStringLiteral("&Insert"));
    insert->setObjectName(QStringLiteral("Insert1"));
    addItem(insert, u"Picture1", u"&Picture", &TWPletterheadForm::PictureCMDClick);
    addItem(insert, u"AutoDate1", u"Auto &Date Field", &TWPletterheadForm::AutoDate1Click);
    addItem(insert, u"AutoTime1", u"Auto &Time Field", &TWPletterheadForm::AutoTime1Click);
    addItem(insert, u"ReturnAddress1", u"Return Address", &TWPletterheadForm::ReturnAddress1Click);
}

void TWPletterheadForm::buildFormatPanel()
{
    QLayout *panel = ui->pnlFormat->layout();
    m_toolActions = new RichToolPanel(ui->WP1, this);
    for (const FormatTool &tool : formatTools) {
        auto *button = new QToolButton(ui->pnlFormat);
        const QString action = QString::fromUtf16(tool.action);
        button->setObjectName(action);
        button->setText(QString::fromUtf16(tool.caption));
        button->setToolTip(QString::fromUtf16(tool.hint));
        button->setFixedSize(26, 25);
        m_toolActions->bind(button, action);
        // The shortcuts belong to the dialog, so they work while the editor has focus. They click
        // the button, so a key and the button take one path.
        if (tool.shortcut != QKeySequence::UnknownKey)
            connect(new QShortcut(tool.shortcut, this),
                    &QShortcut::activated,
                    button,
                    &QToolButton::click);
        panel->addWidget(button);
    }
    auto *fontName = new RichFontNameCombo(ui->pnlFormat);
    auto *fontSize = new RichFontSizeCombo(ui->pnlFormat);
    auto *fontColor = new RichColorCombo(RichColorCombo::Kind::Text, ui->pnlFormat);
    fontName->setObjectName(QStringLiteral("cmboFontName"));
    fontSize->setObjectName(QStringLiteral("cmboFontSize"));
    fontColor->setObjectName(QStringLiteral("cmboFontColor"));
    fontName->setFixedWidth(110);
    fontSize->setFixedWidth(46);
    fontColor->setFixedWidth(48);
    for (QComboBox *combo : std::initializer_list<QComboBox *>{fontName, fontSize, fontColor})
        panel->addWidget(combo);
    fontName->setEditor(ui->WP1);
    fontSize->setEditor(ui->WP1);
    fontColor->setEditor(ui->WP1);
    auto *undo = new QToolButton(ui->pnlFormat);
    undo->setObjectName(QStringLiteral("UndoCMD"));
    undo->setToolTip(QStringLiteral("Undo last action"));
    undo->setIcon(themeIcon(*this, "edit-undo", QStyle::SP_ArrowBack));
    undo->setFixedSize(26, 25);
    connect(undo, &QToolButton::clicked, this, guarded([this] { UndoCMDClick(); }));
    panel->addWidget(undo);
    // The stretch after the last control keeps the controls packed at the start of the panel.
    static_cast<QBoxLayout *>(panel)->addStretch();
}

void TWPletterheadForm::FormCreate()
{
    adjustSize();
    CentreOnScreen(*this);
    // UndoCMD is the button buildFormatPanel created; each button gets the look chosen by
    // flatToolBars.
    for (QToolButton *button : {ui->PrintCMD,
                                ui->ClearCMD,
                                ui->PictureCMD,
                                ui->SaveLayoutCMD,
                                ui->LoadLayoutCMD,
                                ui->CloseCMD,
                                findChild<QToolButton *>(QStringLiteral("UndoCMD"))})
        RichToolPanel::setFlatLook(button, m_flatToolBars);
    // Example: with Panel2 500 pixels high, the panes get 405 and 95.
    ui->Splitter1->setSizes({ui->Panel2->height() - panel3Height, panel3Height});
    // The first picture dialog starts in the Logos folder under the data folder.
    PictureDir = EditGlob::DataDir + QStringLiteral("Logos/");
    // With no layout loaded, the save question suggests an empty name and the close question
    // speaks of "the letterhead".
    LayoutFileName.clear();

    RichEdit *editor = ui->WP1;
    editor->setTextLoadFormat(DocumentIO::Format::Rtf);
    editor->setTextSaveFormat(DocumentIO::Format::Rtf);
    editor->setInsertMode(true);
    editor->setEditOptions(editor->editOptions() | RichEdit::wpMoveCPOnPageUpDown);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without scroll bars the whole line must be in view: lines wrap at the window's edge.
    editor->setWordWrapToWindow(true);
    editor->setTabChangesFocus(false);
    editor->setAcceptDrops(true);
    // Field texts come from WP1TextFieldGetText, which answers only for DATE.
    editor->richDocument()->setOnTextFieldGetText(&TWPletterheadForm::WP1TextFieldGetText);
    QFont font(defaultFontName);
    font.setPointSizeF(defaultFontSize);
    editor->document()->setDefaultFont(RichDocument::withoutLatinShaping(font));
    QTextOption option = editor->document()->defaultTextOption();
    option.setTabStopDistance(RichFormat::twipsToPixels(defaultTabTwips));
    editor->document()->setDefaultTextOption(option);
    applyTypingFont();
    editor->setCurrentParagraphAlignment(Qt::AlignHCenter);
    // Cleared last, so the setup above does not count as a change and closing an untouched
    // designer asks nothing.
    editor->setModified(false);
    editor->setFocus();
}

// Typed text carries the control's default font, so that a letterhead keeps it in a letter.
void TWPletterheadForm::applyTypingFont()
{
    QTextCharFormat typing;
    typing.setFontFamilies({defaultFontName});
    typing.setFontPointSize(defaultFontSize);
    ui->WP1->setCurrentCharFormat(typing);
}

// The name goes in as the suggestion and comes back as typed, even when the dialog is cancelled;
// the result says whether it was confirmed.
bool TWPletterheadForm::AskName(QString &name, const QString &what)
{
    InputDlg1->ValidInput = inAlphaNumber;
    InputDlg1->LabelCaption = QStringLiteral("Enter a name for the ") + what;
    InputDlg1->InputString = name;
    const bool ok = InputDlg1->Execute();
    name = InputDlg1->InputString;
    return ok;
}

void TWPletterheadForm::SaveLayoutCMDClick()
{
    saveLayout();
}

bool TWPletterheadForm::saveLayout()
{
    // The last loaded layout's name is suggested: "Office.lhd" gives "Office", since
    // completeBaseName drops only the last extension.
    QString name
            = LayoutFileName.isEmpty() ? QString() : QFileInfo(LayoutFileName).completeBaseName();
    if (!AskName(name, QStringLiteral("new letterhead")))
        return false;
    if (!LetterheadFolder::isValidName(name)) {
        ErrorReport::showPlain(
                QStringLiteral("A letterhead name holds letters, digits, blanks and hyphens."));
        return false;
    }
    // An existing file of the name in other letter case is the one overwritten.
    const QString path = LetterheadFolder::pathOf(name);
    if (QFileInfo::exists(path)) {
        const auto answer = QMessageBox::critical(
                this,
                quoted(name) + QStringLiteral(" Exists"),
                quoted(name)
                        + QStringLiteral(" already exists.\nDo you want to overwrite the "
                                         "current copy?\n\n"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return false;
    }
    ui->WP1->saveToFile(path);
    ErrorReport::showPlain(QStringLiteral("Saved: ") + name);
    return true;
}

void TWPletterheadForm::LoadLayoutCMDClick()
{
    // The dialog starts in the template folder and shows .lhd files, but a file from any folder
    // can be chosen and loaded.
    QFileDialog dialog(this, QString(), EditGlob::TemplateDir);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Letterhead files (*.lhd)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LoadLayout(dialog.selectedFiles().constFirst());
}

void TWPletterheadForm::LoadLayout(const QString &fileName)
{
    // Used only for the name suggested on save and the name shown in the close question.
    LayoutFileName = fileName;
    RichEdit *editor = ui->WP1;
    editor->clear();
    editor->loadFromFile(fileName);
    editor->moveCursor(QTextCursor::Start);
    editor->viewport()->update();
}

QSize TWPletterheadForm::LogoSizeTwips(const QSize &pixels)
{
    // Example: 300 by 150 pixels gives ratio 2 and 720 by 360 twips. A height of 0 is taken as
    // ratio 1, giving 720 by 720.
    const float ratio
            = pixels.height() == 0 ? 1.0f : float(pixels.width()) / float(pixels.height());
    return QSize(logoWidthTwips, int(std::nearbyint(logoWidthTwips / ratio)));
}

void TWPletterheadForm::PictureCMDClick()
{
    const QString fileName = EditGlob::ChoosePictureFile(this, PictureDir);
    if (fileName.isEmpty())
        return;
    // The next picture dialog starts in this file's folder.
    PictureDir = EditGlob::AddTrailingBackslash(QFileInfo(fileName).absolutePath());
    InsertLogo(fileName);
}

void TWPletterheadForm::InsertLogo(const QString &fileName)
{
    // The converted bitmap's size in pixels sets the logo's proportions; its width in twips is
    // fixed.
    const QImage bitmap = PictureConverter::convertToBitmap(fileName);
    const QSize twips = LogoSizeTwips(bitmap.size());
    ui->WP1->insertPicture(bitmap, twips.width(), twips.height());
}

void TWPletterheadForm::ClearCMDClick()
{
    if (QMessageBox::question(this,
                              windowTitle(),
                              QStringLiteral("Erase text and graphics?"),
                              QMessageBox::Yes | QMessageBox::Cancel)
        != QMessageBox::Yes)
        return;
    ui->WP1->clear();
    // After clearing, the typing font is set again so new text starts in the default font.
    applyTypingFont();
}

void TWPletterheadForm::PrintCMDClick()
{
    QPrinter defaultPrinter(QPrinter::HighResolution);
    // CurrentPrinter when it is set, else a local high-resolution default printer for this one
    // print.
    QPrinter &printer = CurrentPrinter ? *CurrentPrinter : defaultPrinter;
    RichPrinter().print(*ui->WP1->richDocument(), printer);
}

void TWPletterheadForm::UndoCMDClick()
{
    ui->WP1->undo();
    // Focus goes back to the editor so typing can go on.
    ui->WP1->setFocus();
}

void TWPletterheadForm::AutoDate1Click()
{
    ui->WP1->insertTextField(QStringLiteral("DATE"));
}

void TWPletterheadForm::AutoTime1Click()
{
    // WP1TextFieldGetText gives text only for DATE, not for TIME.
    ui->WP1->insertTextField(QStringLiteral("TIME"));
}

std::optional<QString> TWPletterheadForm::WP1TextFieldGetText(const QString &name)
{
    if (name != u"DATE")
        return std::nullopt;
    // The date is taken when the field's text is asked for, in the system locale's long format.
    return QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat);
}

void TWPletterheadForm::ReturnAddress1Click()
{
    if (m_returnAddress.isEmpty()) {
        ErrorReport::showPlain(
                QStringLiteral("No return address was activated in the Corrivo main screen."));
        return;
    }
    // Empty lines are skipped, and each other line is inserted followed by a carriage return.
    for (const QString &line : m_returnAddress.Lines) {
        if (!line.isEmpty())
            ui->WP1->insertText(line + u'\r');
    }
}

void TWPletterheadForm::CloseCMDClick()
{
    // A dialog's close() goes through reject(), so the save question runs here too.
    close();
}

void TWPletterheadForm::Help1Click()
{
    DocumentHelp::Show(helpContext);
}

bool TWPletterheadForm::mayClose()
{
    const QString name = LayoutFileName.isEmpty() ? QStringLiteral("the letterhead")
                                                  : QFileInfo(LayoutFileName).completeBaseName();
    // AskSaveChanges gives 0 for an unmodified layout, so the dialog closes at once. 1 saves, and
    // the dialog closes only if the save went through. 3 keeps the dialog open. 2 and a closed box
    // close it without saving.
    switch (EditGlob::AskSaveChanges(name, ui->WP1->isModified())) {
    case 1:
        return saveLayout();
    case 3:
        return false;
    default:
        return true;
    }
}

void TWPletterheadForm::reject()
{
    // closing starts false, so the dialog stays open unless mayClose returns true. Escape, the
    // close box and CloseCMD all end here.
    bool closing = false;
    ErrorReport::run([this, &closing] { closing = mayClose(); });
    if (closing)
        QDialog::reject();
}

void TWPletterheadForm::paintEvent(QPaintEvent *)
{
    PaintBlueGradient(this);
}
