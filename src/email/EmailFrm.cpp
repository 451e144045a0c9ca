/*
 * A main window that sends the editor's letter through TEmailServer. FormCreate loads the sender
 * settings, the window placement and the recipient list. Each activation, except a return from one
 * of this window's own dialogs, copies the editor document into the message box. Send checks the
 * input, configures the server and starts it. The server then reports back through the callbacks
 * bound in bindServerEvents, which update the status line and the log, and EmailServer1Finished
 * enables Send again. Closing saves the placement, the recipients and the settings, then deletes
 * the window.
 */
#include "EmailFrm.h"

#include "AuthFrm.h"
#include "EditGlob.h"
#include "ErrorReport.h"
#include "HelpContexts.h"
#include "HelpViewer.h"
#include "PasswordStore.h"
#include "RichEdit.h"
#include "ctEmailServer.h"
#include "ui_AuthFrm.h"
#include "ui_EmailFrm.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// The same value is set as the X-Mailer header at setup and again before each send.
const QString ProductName = QStringLiteral("Scriblet " SCRIBLET_VERSION);
// The error code that EmailServer1EMailProcessed matches to add the unencrypted-password
// explanation.
constexpr int CodeNeedsEncryption = 538;

bool askYesNo(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Warning,
                    QCoreApplication::applicationName(),
                    question,
                    QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setObjectName(QStringLiteral("Question"));
    // Closing the box any way other than Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}

} // namespace

TEmailForm::TEmailForm(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::TEmailForm)
    , EmailServer1(new TEmailServer(this))
{
    ui->setupUi(this);
    EmailServer1->setObjectName(QStringLiteral("EmailServer1"));
    setFont(QFont(QStringLiteral("Arial")));
    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    setPalette(navy);
    QPalette status = ui->SMTPStatus->palette();
    status.setColor(QPalette::Window, Qt::white);
    status.setColor(QPalette::WindowText, Qt::red);
    ui->SMTPStatus->setPalette(status);
    QPalette log = ui->Memo1->palette();
    log.setColor(QPalette::Base, QColor(0, 0, 128));
    log.setColor(QPalette::Text, Qt::white);
    ui->Memo1->setPalette(log);
    // The tab chain, bindings and server setup need the widgets from setupUi. FormCreate comes
    // last so the loaded settings land in those widgets.
    chainTabOrder();
    bindControls();
    bindServerEvents();
    // Focus changes are tracked so that event() can tell a return from this window's own dialogs
    // apart from a real activation.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TEmailForm::focusWindowChanged);
    FormCreate();
}

TEmailForm::~TEmailForm()
{
    delete ui;
}

// Through the page tabs into the page shown (the tab widget as a whole would take its pages'
// controls along to wherever it is put in the chain).
void TEmailForm::chainTabOrder()
{
    const QList<QWidget *> chain{ui->lbRecipientEmail,
                                 ui->edSubject,
                                 ui->PageControl1->findChild<QTabBar *>(),
                                 ui->ClearBtn,
                                 ui->reMessageText,
                                 ui->CMDadd,
                                 ui->CMDremove,
                                 ui->ListBox1,
                                 ui->cbAttachLetterPdf,
                                 ui->edYourName,
                                 ui->edYourEmail,
                                 ui->CMDsend,
                                 ui->CMDabort,
                                 ui->CloseCMD,
                                 ui->rgHostType0,
                                 ui->rgHostType1};
    // Each widget is linked to the next one, so 16 widgets make 15 setTabOrder calls.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void TEmailForm::bindControls()
{
    connect(ui->CMDsend, &QPushButton::clicked, this, guarded([this] { CMDsendClick(); }));
    connect(ui->ClearBtn, &QPushButton::clicked, this, guarded([this] { ClearBtnClick(); }));
    connect(ui->CMDabort, &QPushButton::clicked, this, guarded([this] { CMDabortClick(); }));
    connect(ui->CloseCMD, &QPushButton::clicked, this, guarded([this] { CloseCMDClick(); }));
    connect(ui->CMDadd, &QPushButton::clicked, this, guarded([this] { CMDaddClick(); }));
    connect(ui->CMDremove, &QPushButton::clicked, this, guarded([this] { CMDremoveClick(); }));
    connect(ui->Help1, &QAction::triggered, this, guarded([this] { Help1Click(); }));
    connect(ui->EnterHostName1, &QAction::triggered, this, guarded([this] {
                EnterHostName1Click();
            }));
    connect(ui->Authentication1, &QAction::triggered, this, guarded([this] {
                Authentication1Click();
            }));
    // toggled also fires when the button is cleared. Acting only on checked means the prompt
    // follows a switch to the provider's host.
    connect(ui->rgHostType1, &QRadioButton::toggled, this, guarded([this](bool checked) {
                if (checked)
                    rgHostTypeClick();
            }));
}

void TEmailForm::bindServerEvents()
{
    using namespace std::placeholders;
    TEmailServer &server = *EmailServer1;
    // The six placeholders pass through all six arguments of the mail-processed callback. The
    // other callbacks take two or three.
    server.OnEMailProcessed
            = std::bind(&TEmailForm::EmailServer1EMailProcessed, this, _1, _2, _3, _4, _5, _6);
    server.OnFinished = std::bind(&TEmailForm::EmailServer1Finished, this, _1, _2);
    server.OnDisplayMsg = std::bind(&TEmailForm::EmailServer1DisplayMsg, this, _1, _2, _3);
    server.OnEMailValid = std::bind(&TEmailForm::EmailServer1EMailValid, this, _1, _2);
    server.OnEmailConnected = std::bind(&TEmailForm::EmailServer1EmailConnected, this, _1, _2);
    server.OnEmailSent = std::bind(&TEmailForm::EmailServer1EmailSent, this, _1, _2);
    // The design-time settings of the window's component.
    server.setConnections(1);
    server.setTimeOut(60);
    server.setRequestReadReceipt(false);
    server.setCharSet(QStringLiteral("iso-8859-1"));
    server.setXMailer(ProductName);
    server.setContentType(ctPlainText);
    server.setServerAction(SendMail);
    server.setSendStyle(Progressive);
    server.setHostType(htInternal);
    server.setPort(QStringLiteral("smtp"));
    server.setAuthType(atAuthNone);
    server.SetPriorityType(ptNormal);
}

void TEmailForm::setDocumentSource(RichEdit *editor)
{
    m_source = editor;
}

void TEmailForm::setRecipientText(const QString &address)
{
    ui->lbRecipientEmail->setEditText(address);
}

void TEmailForm::SetStatus(const QString &text)
{
    // The raw text, with any "&&", is kept for statusText() and for EmailServer1Finished to
    // extend. The label shows each "&&" as one "&".
    m_statusText = text;
    QString shown = text;
    ui->SMTPStatus->setText(shown.replace(QStringLiteral("&&"), QStringLiteral("&")));
}

// --- Creation, activation, closing ---

void TEmailForm::FormCreate()
{
    // Initializing stays true until the first FormActivate, so when loading the settings checks
    // rgHostType1, no host-name prompt opens.
    Initializing = true;
    // The settings file must exist before LoadEmailSettings and RestorePlacement, because both
    // read it.
    m_settingsFile = std::make_unique<EmailSettingsFile>(EmailSettingsFile::fileNameFor(
            EditGlob::DataDir, QCoreApplication::applicationFilePath()));
    LoadEmailSettings();
    SetStatus(QStringLiteral("Server Ready"));
    RestorePlacement();
    RecipientsFile = EditGlob::DataDir + QStringLiteral("qzlrecip.lst");
    LoadRecipients();
    // The first recipient is preselected only when the edit field is still empty.
    if (ui->lbRecipientEmail->count() > 0 && ui->lbRecipientEmail->currentText().isEmpty())
        ui->lbRecipientEmail->setCurrentIndex(0);
    ui->lbRecipientEmail->setFocus();
}

bool TEmailForm::event(QEvent *event)
{
    // The base class handles the event first, so the window is fully active before the document is
    // copied.
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        // Coming back from one of this window's own dialogs is no new activation.
        if (!std::exchange(m_leftForOwnDialog, false))
            ErrorReport::run([this] { FormActivate(); });
    }
    return handled;
}

// Notes whether the window that has the focus now is one of this window's own dialogs, or
// another window of the program.
void TEmailForm::focusWindowChanged(QWindow *window)
{
    // Activating this window itself, or losing focus to no window, leaves the flag as it was. This
    // keeps the flag set by the last dialog until event() reads it.
    if (!window || window == windowHandle())
        return;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() != window)
            continue;
        bool own = false;
        // The widget counts as this window's own when any ancestor is this window. Dialogs such as
        // TAuthenticationForm(this) and the attach dialog qualify.
        for (QWidget *parent = widget->parentWidget(); parent && !own;
             parent = parent->parentWidget())
            own = parent == this;
        m_leftForOwnDialog = own;
        return;
    }
}

void TEmailForm::FormActivate()
{
    if (m_source) {
        // The document is written into a memory buffer and read back into the message box. seek(0)
        // is needed so that the read starts at the beginning of what was just written.
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        m_source->saveToStream(stream);
        stream.seek(0);
        ui->reMessageText->clear();
        ui->reMessageText->loadFromStream(stream);
    }
    // Without an editor the message box keeps its text.
    Initializing = false;
}

void TEmailForm::closeEvent(QCloseEvent *event)
{
    ErrorReport::run([this] { FormClose(); });
    // The window is deleted after each close, so the settings are saved first through FormClose.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

void TEmailForm::FormClose()
{
    SavePlacement();
    SaveRecipients();
    SaveEmailSettings();
}

void TEmailForm::CloseCMDClick()
{
    close();
}

void TEmailForm::RestorePlacement()
{
    const std::optional<TEmailPlacement> placement = m_settingsFile->placement();
    if (!placement) {
        // With no saved placement, the window is centred on the available screen area. For
        // example, an 800x600 window (rect centre 399,299) on a 1920x1040 area (centre 960,520)
        // moves to 561,221.
        const QRect screen = this->screen()->availableGeometry();
        move(screen.center() - rect().center());
        return;
    }
    setGeometry(placement->geometry);
    if (placement->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TEmailForm::SavePlacement()
{
    // normalGeometry() is the size before maximizing, so RestorePlacement can set it first and
    // maximize afterwards.
    m_settingsFile->savePlacement({normalGeometry(), isMaximized()});
}

// --- Settings and recipients ---

int TEmailForm::HostTypeIndex() const
{
    return ui->rgHostType1->isChecked() ? 1 : 0;
}

// Any index other than 1 selects the internal host type.
void TEmailForm::SetHostTypeIndex(int index)
{
    (index == 1 ? ui->rgHostType1 : ui->rgHostType0)->setChecked(true);
}

void TEmailForm::LoadEmailSettings()
{
    // The current values go in, and the fields are then copied back from whatever load leaves in
    // the struct.
    TEmailSettings settings{ui->edYourName->text(),
                            ui->edYourEmail->text(),
                            HostNameSetting,
                            HostTypeIndex(),
                            UserNameSetting,
                            PasswordSetting,
                            AllowPlainTextAuth,
                            ui->cbAttachLetterPdf->isChecked()};
    m_settingsFile->load(settings);
    ui->edYourName->setText(settings.SenderName);
    ui->edYourEmail->setText(settings.SenderEmail);
    HostNameSetting = settings.HostName;
    SetHostTypeIndex(settings.HostType);
    UserNameSetting = settings.UserName;
    PasswordSetting = settings.Password;
    AllowPlainTextAuth = settings.AllowPlainTextAuth;
    ui->cbAttachLetterPdf->setChecked(settings.AttachLetterPdf);
    // m_toldNoKeyring makes sure the keyring notice is logged at most once per window, whether it
    // comes from loading or from saving.
    if (m_settingsFile->passwordLeftInFile() && !std::exchange(m_toldNoKeyring, true)) {
        AppendLog(QStringLiteral("No keyring is available: the password stays in the settings "
                                 "file as before until a keyring can keep it."));
    }
}

void TEmailForm::SaveEmailSettings()
{
    m_settingsFile->save({ui->edYourName->text(),
                          ui->edYourEmail->text(),
                          HostNameSetting,
                          HostTypeIndex(),
                          UserNameSetting,
                          PasswordSetting,
                          AllowPlainTextAuth,
                          ui->cbAttachLetterPdf->isChecked()});
    // This shows only when a password is actually set and no keyring notice has been logged yet.
    if (PasswordStore::keyringUnavailable() && !PasswordSetting.isEmpty()
        && !std::exchange(m_toldNoKeyring, true)) {
        AppendLog(QStringLiteral("No keyring is available: the password is kept until the "
                                 "program ends and will not be remembered."));
    }
}

void TEmailForm::LoadRecipients()
{
    const std::optional<QStringList> entries = RecipientsList::load(RecipientsFile);
    ui->lbRecipientEmail->clear();
    // When the list cannot be loaded, the preset addresses are used instead.
    ui->lbRecipientEmail->addItems(entries ? *entries : RecipientsList::presets());
}

void TEmailForm::SaveRecipients()
{
    QStringList entries;
    for (int i = 0; i < ui->lbRecipientEmail->count(); ++i)
        entries.append(ui->lbRecipientEmail->itemText(i));
    // Every address in the combo box is passed, together with this run's sent-to list, through
    // keepMostRecent before saving.
    RecipientsList::save(
            RecipientsFile,
            RecipientsList::keepMostRecent(entries, m_usedRecipients, RecipientsList::MaxEntries));
}

void TEmailForm::RememberRecipient(const QString &typed)
{
    // Every send is recorded, repeats included. The combo box gains only addresses it does not
    // already have, compared without case.
    m_usedRecipients.append(typed);
    QComboBox &box = *ui->lbRecipientEmail;
    if (box.findText(typed, Qt::MatchFixedString) < 0) {
        box.addItem(typed);
        box.setEditText(typed);
    }
}

// --- Sending ---

bool TEmailForm::ReadyToSend()
{
    // Only the address is required outright. An empty subject or return address is allowed if the
    // user confirms, and the provider's host needs a host name on file.
    if (ui->lbRecipientEmail->currentText().isEmpty()) {
        ErrorReport::showPlain(QStringLiteral("enter an address"));
        ui->lbRecipientEmail->setFocus();
        return false;
    }
    if (ui->edSubject->text().isEmpty()
        && !askYesNo(this, QStringLiteral("No subject entered. Continue?"))) {
        ui->edSubject->setFocus();
        return false;
    }
    if (ui->edYourEmail->text().isEmpty()
        && !askYesNo(this, QStringLiteral("No return address entered. Continue?"))) {
        ui->edYourEmail->setFocus();
        return false;
    }
    if (HostTypeIndex() == 1 && HostNameSetting.isEmpty()) {
        ErrorReport::showPlain(
                QStringLiteral("You have selected the option to use your ISP host name instead "
                               "of a dynamic DNS,there is no host name on file.")
                + QStringLiteral("\n\r\n\r")
                + QStringLiteral("Click the Configure menu and enter your ISP Host Name."));
        return false;
    }
    return true;
}

void TEmailForm::ConfigureServer()
{
    TEmailServer &server = *EmailServer1;
    // Authentication is LOGIN only when a password is set and the host is external. For example, a
    // saved password with the internal host type sends no AUTH.
    server.setHostType(HostTypeIndex() == 1 ? htExternal : htInternal);
    server.setHost(HostNameSetting);
    server.setUsername(UserNameSetting);
    server.setPassword(PasswordSetting);
    server.setAllowPlainTextAuth(AllowPlainTextAuth);
    server.setAuthType(!server.Password().isEmpty() && server.HostType() == htExternal
                               ? atAuthLogin
                               : atAuthNone);
    QStringList attachments;
    for (int i = 0; i < ui->ListBox1->count(); ++i)
        attachments.append(ui->ListBox1->item(i)->text());
    // The letter's PDF goes after the files the user listed.
    if (ui->cbAttachLetterPdf->isChecked())
        attachments.append(WriteLetterPdf());
    server.setAttachments(attachments);
    server.setXMailer(ProductName);
    QString dns;
    server.GetDnsServer(1, dns);
    server.setDns(dns);
    // Send is disabled and Abort enabled before Start. EmailServer1Finished switches them back.
    ui->CMDsend->setEnabled(false);
    ui->CMDabort->setEnabled(true);
    server.setSendStyle(Progressive);
    server.setServerAction(SendMail);
    server.setConnections(1);
    server.setFrom(ui->edYourEmail->text());
    server.setHeaderFrom(ui->edYourName->text() + u'<' + ui->edYourEmail->text() + u'>');
    server.setSubject(ui->edSubject->text());
    QString text = ui->reMessageText->toPlainText();
    // Embedded objects show up as U+FFFC in the plain text. They are removed before the body is
    // split into lines at each "\n".
    text.remove(QChar::ObjectReplacementCharacter);
    server.setBody(text.split(u'\n'));
    // Only the single trimmed address in the edit field is sent to.
    server.setRecipients(QStringList{ui->lbRecipientEmail->currentText().trimmed()});
}

void TEmailForm::CMDsendClick()
{
    if (!ReadyToSend())
        return;
    // The address is captured before sending so it is remembered even when starting fails.
    const QString typed = ui->lbRecipientEmail->currentText();
    // The flag is reset so that the first "334" reply of this run is summarised again.
    m_inAuthExchange = false;
    QString failure;
    const bool started = ErrorReport::runCapturing(
            [this] {
                ConfigureServer();
                EmailServer1->Start();
            },
            failure);
    // When Abort reports false, EmailServer1Finished is called directly so that Send is enabled
    // again and the status ends in "...Server is Ready".
    if (!started) {
        ErrorReport::showPlain(failure);
        // Workers made before the failure end now rather than at their time-out.
        if (!EmailServer1->Abort())
            EmailServer1Finished(nullptr, false);
    }
    RememberRecipient(typed);
}

// Stops the run: the workers end and their connections close; the message stays.
void TEmailForm::CMDabortClick()
{
    // When Abort reports false, nothing is logged and the buttons stay as they are.
    if (!EmailServer1->Abort())
        return;
    AppendLog(QStringLiteral("Send cancelled"));
    SetStatus(QStringLiteral("Send cancelled"));
    ui->CMDabort->setEnabled(false);
}

void TEmailForm::ClearBtnClick()
{
    ui->reMessageText->clear();
}

// The log shows the server's replies; the AUTH exchange is summed up without credentials.
void TEmailForm::AppendLog(const QString &line)
{
    QString shown = line;
    // Consecutive "334" replies collapse into one summary line, and any other line ends the run.
    // For example, 334, 334, 235 logs "AUTH LOGIN …" followed by the 235 line.
    if (line.startsWith(QStringLiteral("334"))) {
        if (std::exchange(m_inAuthExchange, true))
            return;
        shown = QStringLiteral("AUTH LOGIN \u2026");
    } else {
        m_inAuthExchange = false;
    }
    if (!PasswordSetting.isEmpty()) {
        const QString hidden = QStringLiteral("\u2026");
        shown.replace(PasswordSetting, hidden);
        // The password is also hidden in its Base64 form, as it appears in the AUTH LOGIN
        // exchange.
        shown.replace(QString::fromLatin1(PasswordSetting.toUtf8().toBase64()), hidden);
    }
    ui->Memo1->appendPlainText(shown);
}

void TEmailForm::EmailServer1DisplayMsg(QObject *, int, const QString &Msg)
{
    AppendLog(Msg);
}

void TEmailForm::EmailServer1EmailConnected(QObject *, int)
{
    SetStatus(QStringLiteral("Connected"));
}

void TEmailForm::EmailServer1EMailValid(QObject *, int)
{
    SetStatus(QStringLiteral("Email Valid"));
}

void TEmailForm::EmailServer1EmailSent(QObject *, int MaiLindex)
{
    const qsizetype files = EmailServer1->Attachments().size();
    // The wording depends on the number of attachments: none, one, or more than one. The doubled
    // "&&" shows as one "&".
    const QString text = files == 1  ? QStringLiteral("Email && file sent to: ")
                         : files > 1 ? QStringLiteral("Email && files sent to: ")
                                     : QStringLiteral("Email sent to: ");
    SetStatus(text + EmailServer1->Recipients().value(MaiLindex));
}

void TEmailForm::EmailServer1EMailProcessed(
        QObject *, int MaiLindex, const QString &, int Err, int, int)
{
    // Only errors on the last connection index are reported, and only codes above zero count. With
    // one connection, that is index 0.
    if (MaiLindex != EmailServer1->Connections() - 1 || Err <= 0)
        return;
    QString text;
    EmailServer1->ErrorText(Err, text);
    QString detail;
    if (Err == CodeNeedsEncryption) {
        detail = QStringLiteral("The host offers no encrypted connection, so the password was "
                                "not sent. To send it anyway, check \"Allow sending the password "
                                "without encryption\" under Authentication.");
    }
    ErrorReport::showPlain(QStringLiteral("Error : ") + QString::number(Err) + QStringLiteral(" [")
                                   + text + u']',
                           detail);
}

void TEmailForm::EmailServer1Finished(QObject *, bool)
{
    // The suffix is added to whatever status was last set, such as the sent-to line.
    SetStatus(m_statusText + QStringLiteral("   ...Server is Ready"));
    ui->CMDsend->setEnabled(true);
    ui->CMDabort->setEnabled(false);
}

// --- Attachments, host name, authentication, help ---

void TEmailForm::CMDaddClick()
{
    QFileDialog dialog(this,
                       QStringLiteral("Select a file to attach"),
                       QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QStringLiteral("All files (*)"));
    dialog.setObjectName(QStringLiteral("AttachDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A new file goes to the top of the list.
    ui->ListBox1->insertItem(0, dialog.selectedFiles().constFirst());
}

void TEmailForm::CMDremoveClick()
{
    QListWidgetItem *selected = ui->ListBox1->currentItem();
    // The current item must also be selected. A list with a current item but nothing highlighted
    // counts as no selection.
    if (!selected || !selected->isSelected()) {
        ErrorReport::showPlain(QStringLiteral("no filename selected"));
        return;
    }
    delete selected;
}

void TEmailForm::EnterHostName1Click()
{
    QInputDialog prompt(this);
    prompt.setObjectName(QStringLiteral("HostNamePrompt"));
    prompt.setWindowTitle(QStringLiteral("Host Name"));
    prompt.setLabelText(QStringLiteral("Enter a Host Name   (example: smtp.example.com)"));
    prompt.setTextValue(HostNameSetting);
    // Cancelling keeps the old host name, but the server is given the stored name either way.
    if (prompt.exec() == QDialog::Accepted)
        HostNameSetting = prompt.textValue();
    EmailServer1->setHost(HostNameSetting);
}

void TEmailForm::rgHostTypeClick()
{
    // The prompt opens only when the user switches to the provider's host after start-up.
    if (!Initializing && HostTypeIndex() == 1)
        EnterHostName1Click();
}

void TEmailForm::Authentication1Click()
{
    TAuthenticationForm form(this);
    form.ui->edUsername->setText(UserNameSetting);
    form.ui->edPassword->setText(PasswordSetting);
    form.ui->cbAllowPlainTextAuth->setChecked(AllowPlainTextAuth);
    // Nothing changes on cancel. On accept, the new values are copied over and saved at once, so
    // they survive even if the window is never closed normally.
    if (form.exec() != QDialog::Accepted)
        return;
    UserNameSetting = form.ui->edUsername->text();
    PasswordSetting = form.ui->edPassword->text();
    AllowPlainTextAuth = form.ui->cbAllowPlainTextAuth->isChecked();
    SaveEmailSettings();
}

void TEmailForm::Help1Click()
{
    HelpViewer::showContext(HelpContext::EmailHelp);
}
