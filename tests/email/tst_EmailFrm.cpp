// The e-mail window against real DNS and SMTP peers. The program runs in a network and
// mount namespace of its own, so the window finds the test DNS server in /etc/resolv.conf
// and the mail servers on port 25, as it would find real ones. No keyring is reachable here:
// passwords are kept for the run only.
#include "AuthFrm.h"
#include "EditGlob.h"
#include "EmailFrm.h"
#include "MailPeers.h"
#include "ModalDriver.h"
#include "PrivateNetwork.h"
#include "RichEdit.h"
#include "TestEnvironment.h"
#include "ctEmailServer.h"
#include "ui_AuthFrm.h"
#include "ui_EmailFrm.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Set by main before QApplication exists. If it is non-empty, initTestCase skips the whole test
// case.
QString g_networkFailure;

const QString Password = "s3cret-Pw!";
// The tests expect the window's status text to end with this once a run has finished.
const QString Ready = "   ...Server is Ready";

QString boxText(QWidget *box)
{
    // Reads the text property, so any modal works and not only a QMessageBox. A null modal gives
    // an empty string, which then fails a comparison with the expected message.
    return box ? box->property("text").toString() : QString();
}

// Answers the next message box or question with the given button and keeps its text.
void answerNext(QString *shown, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    // The lambda runs when the next modal opens, so shown must stay alive until then.
    ModalDriver::onNextModal([shown, button](QWidget *modal) {
        *shown = boxText(modal);
        // A box without that button, or any other kind of modal, is closed instead, so the test
        // never hangs on it.
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->button(button))
            box->button(button)->click();
        else if (modal)
            modal->close();
    });
}

qint64 mode(const QString &file)
{
    struct stat info
    {};
    // Keeps only the permission bits: a mode of 0100600 gives 0600. A missing file gives -1.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? (info.st_mode & 07777) : -1;
}

} // namespace

class tst_EmailFrm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendsTheLetterToTheMailExchanger();
    void attachesTheLetterAsPdf();
    void questionsBeforeSending_data();
    void questionsBeforeSending();
    void recipientsFileMissing();
    void recipientsKeepTheTwentyMostRecent();
    void activationCopiesTheLetter();
    void tabGoesIntoThePageShown();
    void ispHostTypeFromSettingsAndByHand();
    void authenticationWindow();
    void authLoginOnlyWithIspHostAndPassword_data();
    void authLoginOnlyWithIspHostAndPassword();
    void passwordNeedsEncryptionUnlessAllowed();
    void rejectedRecipientShowsTheErrorBox();
    void missingAttachmentReportedByStart();
    void cancelSendStopsTheRun();
    void settingsFilePrivateAndWithoutPassword();
    void olderSettingsFilePasswordKeptWithoutKeyring();

private:
    TEmailForm *openForm(const QString &recipient = QString());
    void fillIn(TEmailForm *form, const QString &recipient, const QString &subject);
    // Presses Send and waits for the end of the run.
    void sendAndWait(TEmailForm *form);
    void enterCredentials(TEmailForm *form,
                          const QString &user,
                          const QString &password,
                          bool allowPlain = false);
    void writeSettings(const QByteArray &text);
    QString settingsFile() const;

    TestCertificates m_certificates;
    DnsPeer m_dns;
    SmtpPeer m_mx;            // mx.mail.test, 127.0.0.2:25
    SmtpPeer m_provider;      // 127.0.0.1:25, STARTTLS, AUTH required
    SmtpPeer m_plainProvider; // 127.0.0.3:25, no encryption, AUTH required
    QTcpServer m_silent;      // mx.slow.test, 127.0.0.4:25: accepts and never answers
    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<RichEdit> m_editor;
    QPointer<TEmailForm> m_form;
};

void tst_EmailFrm::initTestCase()
{
    if (!g_networkFailure.isEmpty())
        QSKIP(qPrintable(g_networkFailure));
    // The certificates come first: trustCa must be set before the window creates any TLS socket,
    // and the provider needs the certificate files.
    QVERIFY(m_certificates.create());
    QVERIFY(m_certificates.trustCa());
    QVERIFY(m_dns.start({"--mx-host=mail.test,mx.mail.test,10",
                         "--host-record=mx.mail.test,127.0.0.2",
                         "--mx-host=slow.test,mx.slow.test,10",
                         "--host-record=mx.slow.test,127.0.0.4"},
                        53));
    SmtpPeer::Options mx;
    mx.address = "127.0.0.2";
    mx.port = 25;
    // Only this one address is refused, with 550, which rejectedRecipientShowsTheErrorBox relies
    // on.
    mx.rejects = {"nobody@mail.test=550"};
    QVERIFY(m_mx.start(mx));
    SmtpPeer::Options provider;
    provider.port = 25;
    provider.auth = "ann:" + Password;
    provider.tls = &m_certificates;
    QVERIFY(m_provider.start(provider));
    // The same options are reused, changing only the address and TLS, so the plain provider
    // requires the same credentials.
    provider.address = "127.0.0.3";
    provider.tls = nullptr;
    QVERIFY(m_plainProvider.start(provider));
    // Accepts at the TCP level but never speaks SMTP, so a run to slow.test waits until it is
    // cancelled.
    QVERIFY(m_silent.listen(QHostAddress("127.0.0.4"), 25));
}

void tst_EmailFrm::init()
{
    // A new TestEnvironment and editor for each test; the environment's data directory becomes
    // EditGlob::DataDir for the window.
    m_environment = std::make_unique<TestEnvironment>();
    QDir().mkpath(m_environment->dataDir());
    EditGlob::DataDir = m_environment->dataDir();
    EditGlob::HostDir = TestEnvironment::programDir() + u'/';
    m_editor = std::make_unique<RichEdit>();
    m_editor->setPlainText("Dear Ann,\nthank you for the visit.\n\nYours, Bob");
}

void tst_EmailFrm::cleanup()
{
    // The QPointer goes null when the window is deleted. Waiting for that lets the window finish
    // writing its files on close before the next test starts.
    if (m_form) {
        m_form->close();
        QTRY_VERIFY(m_form.isNull());
    }
    m_editor.reset();
    m_environment.reset();
    // Fails the test if any top-level window is left open.
    QVERIFY(noVisibleTopLevelWindows());
}

TEmailForm *tst_EmailFrm::openForm(const QString &recipient)
{
    m_form = new TEmailForm();
    // The window copies its letter text from this editor.
    m_form->setDocumentSource(m_editor.get());
    m_form->ui->lbRecipientEmail->setEditText(recipient);
    m_form->show();
    m_form->activateWindow();
    // Failing to activate only warns; tests that depend on focus check it themselves.
    if (!QTest::qWaitForWindowActive(m_form))
        qWarning("the e-mail window did not become active");
    return m_form;
}

void tst_EmailFrm::fillIn(TEmailForm *form, const QString &recipient, const QString &subject)
{
    form->ui->lbRecipientEmail->setEditText(recipient);
    form->ui->edSubject->setText(subject);
    form->ui->edYourName->setText("Bob Sender");
    form->ui->edYourEmail->setText("bob@home.test");
}

void tst_EmailFrm::sendAndWait(TEmailForm *form)
{
    // The wait allows up to fifteen seconds for Send to be enabled again and the server to stop
    // being busy.
    form->ui->CMDsend->click();
    // Send stays disabled from the start of the run until its end.
    QTRY_VERIFY_WITH_TIMEOUT(form->ui->CMDsend->isEnabled() && !form->EmailServer1->isBusy(),
                             15000);
    // The Ready suffix shows that the run reached its end, and was not just never started.
    QVERIFY(form->statusText().endsWith(Ready));
}

void tst_EmailFrm::enterCredentials(TEmailForm *form,
                                    const QString &user,
                                    const QString &password,
                                    bool allowPlain)
{
    // Registered before trigger, so it is in place when the authentication window opens as a modal
    // inside trigger.
    ModalDriver::onNextModal([=](QWidget *modal) {
        QVERIFY(modal);
        ModalDriver::type(modal, "edUsername", user);
        ModalDriver::type(modal, "edPassword", password);
        // Set in both directions, so a call with allowPlain false also clears a check left from
        // earlier.
        qobject_cast<QCheckBox *>(ModalDriver::child(modal, "cbAllowPlainTextAuth"))
                ->setChecked(allowPlain);
        ModalDriver::click(modal, "CMDaccept");
    });
    form->ui->Authentication1->trigger();
}

QString tst_EmailFrm::settingsFile() const
{
    // The program name is lower-cased and ".ini" is appended: a program "tst_EmailFrm" gives
    // "tst_emailfrm.ini" in the data directory.
    return EditGlob::DataDir
           + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower() + ".ini";
}

void tst_EmailFrm::writeSettings(const QByteArray &text)
{
    TestEnvironment::writeFile(settingsFile(), text);
}

void tst_EmailFrm::sendsTheLetterToTheMailExchanger()
{
    const QString documents = m_environment->documents();
    QDir().mkpath(documents);
    QByteArray picture(5000, '\0');
    // The 5000 bytes follow i*7 mod 256, and since 7 and 256 share no factor, every byte value
    // occurs. Its SHA-256 is compared after delivery.
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7 % 256);
    TestEnvironment::writeFile(documents + "/first.bin", picture);
    TestEnvironment::writeFile(documents + "/second.txt", "second file\n");

    TEmailForm *form = openForm();
    QCOMPARE(form->ui->reMessageText->toPlainText(), m_editor->toPlainText());
    // The spaces around the address check that sending trims it.
    fillIn(form, " ann@mail.test ", "Our visit");
    // Files are added through an open dialog starting in Documents; each goes on top.
    QString startFolder;
    for (const QString name : {"first.bin", "second.txt"}) {
        ModalDriver::onNextModal([&, name](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog->windowTitle(), QString("Select a file to attach"));
            startFolder = dialog->directory().absolutePath();
            // The dialog lists its folder in a thread and may drop the name when that ends.
            for (int attempt = 0; attempt < 100 && dialog->isVisible(); ++attempt) {
                dialog->selectFile(documents + u'/' + name);
                static_cast<QDialog *>(dialog)->accept();
                if (dialog->isVisible())
                    QTest::qWait(30);
            }
        });
        form->ui->CMDadd->click();
        QCOMPARE(startFolder, documents);
    }
    // second.txt was added last, so it sits at row 0.
    QCOMPARE(form->ui->ListBox1->item(0)->text(), documents + "/second.txt");

    QStringList statuses;
    TEmailServer &server = *form->EmailServer1;
    // Wraps each handler so the status is recorded right after the window's own handler ran. It
    // must run after openForm, because it copies the handler the window already set.
    auto record = [&](auto &handler) {
        handler = [&statuses, form, original = handler](QObject *sender, int index) {
            original(sender, index);
            statuses.append(form->statusText());
        };
    };
    record(server.OnEmailConnected);
    record(server.OnEMailValid);
    record(server.OnEmailSent);
    const int before = m_mx.messages().size();
    sendAndWait(form);

    // One status per stage: connected, address accepted, mail sent.
    QCOMPARE(statuses,
             QStringList({"Connected", "Email Valid", "Email && files sent to: ann@mail.test"}));
    // statusText keeps the doubled ampersand, while the SMTPStatus label's text has a single one.
    QCOMPARE(form->statusText(), "Email && files sent to: ann@mail.test" + Ready);
    QCOMPARE(form->ui->SMTPStatus->text(), "Email & files sent to: ann@mail.test" + Ready);
    QVERIFY(form->ui->CMDsend->isEnabled());
    QVERIFY(!form->ui->CMDabort->isEnabled());
    const QStringList log = form->ui->Memo1->toPlainText().split(u'\n');
    // The steps must appear in this order, with other lines allowed between them; at moves past
    // each match, and a missing step gives -1, which fails the check.
    int at = 0;
    for (const QString step : {"[0] Action Connecting",
                               "[0] Action MailFrom : Bob Sender<bob@home.test>",
                               "[0] Action RCPT : ann@mail.test",
                               "[0] Action Sending Mail .......",
                               "[0] Action Quit"}) {
        const int found = int(log.indexOf(step, at));
        QVERIFY2(found >= at, qPrintable(step));
        at = found + 1;
    }

    const QList<ReceivedMail> received = m_mx.messages();
    // Compared with the count before the run, so messages from earlier tests do not matter.
    QCOMPARE(received.size(), before + 1);
    const ReceivedMail &mail = received.constLast();
    QCOMPARE(mail.mailFrom, QString("bob@home.test"));
    QCOMPARE(mail.rcptTos, QStringList{"ann@mail.test"});
    QVERIFY(!mail.authenticated);
    // The CR LF on both sides shows a complete header line in the data as it was received.
    QVERIFY(TestEnvironment::readFile(mail.file).contains(
            "\r\nFrom: Bob Sender<bob@home.test>\r\n"));
    const QJsonObject parsed = parseMessage(mail.file);
    const QJsonObject headers = parsed["headers"].toObject();
    QCOMPARE(headers["Subject"].toString(), QString("Our visit"));
    QCOMPARE(headers["X-Mailer"].toString(), QString("Scriblet 3.1.64"));
    // The body is compared after removing CRs and the outer blank lines, one line at a time.
    QCOMPARE(parsed["body"].toString().remove(u'\r').trimmed().split(u'\n'),
             m_editor->toPlainText().split(u'\n'));
    const QJsonArray attachments = parsed["attachments"].toArray();
    QCOMPARE(attachments.size(), 2);
    // Attachments follow the list order, so the file added later comes first.
    QCOMPARE(attachments[0].toObject()["filename"].toString(), QString("second.txt"));
    QCOMPARE(attachments[1].toObject()["filename"].toString(), QString("first.bin"));
    // The binary file arrives byte for byte, shown by a matching SHA-256.
    QCOMPARE(attachments[1].toObject()["sha256"].toString(),
             QString::fromLatin1(
                     QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex()));
    // The list keeps the address as typed.
    QCOMPARE(form->ui->lbRecipientEmail->itemText(form->ui->lbRecipientEmail->count() - 1),
             QString(" ann@mail.test "));
}

// After the listed files, named after the letter; its text read back from the PDF. The
// check box is kept in the settings file.
void tst_EmailFrm::attachesTheLetterAsPdf()
{
    const QString documents = m_environment->documents();
    QDir().mkpath(documents);
    TestEnvironment::writeFile(documents + "/notes.txt", "notes\n");
    // The PDF takes its name from this file, with .pdf in place of .rtf.
    m_editor->setLastFileName(documents + "/Visit Notes.rtf");
    TEmailForm *form = openForm();
    QVERIFY(!form->ui->cbAttachLetterPdf->isChecked());
    QCOMPARE(form->ui->cbAttachLetterPdf->text(), QString("Attach this letter as PDF"));
    QCOMPARE(form->ui->cbAttachLetterPdf->parentWidget(), form->ui->tabAttach);
    fillIn(form, "ann@mail.test", "Notes");
    form->ui->ListBox1->addItem(documents + "/notes.txt");
    form->ui->cbAttachLetterPdf->setChecked(true);
    sendAndWait(form);

    // The parser writes the attachments into saved, so the PDF can be read back.
    QTemporaryDir saved;
    const QJsonObject parsed = parseMessage(m_mx.messages().constLast().file, saved.path());
    QCOMPARE(parsed["body"].toString().remove(u'\r').trimmed().split(u'\n'),
             m_editor->toPlainText().split(u'\n'));
    const QJsonArray attachments = parsed["attachments"].toArray();
    QCOMPARE(attachments.size(), 2);
    QCOMPARE(attachments[0].toObject()["filename"].toString(), QString("notes.txt"));
    QCOMPARE(attachments[1].toObject()["filename"].toString(), QString("Visit Notes.pdf"));
    QCOMPARE(attachments[1].toObject()["content_type"].toString(), QString("application/pdf"));
    QProcess pdftotext;
    // pdftotext writes the text to standard output ("-"). Whitespace is collapsed before
    // comparing, because PDF layout changes the line breaks.
    pdftotext.start("pdftotext", {saved.filePath("Visit Notes.pdf"), "-"});
    QVERIFY(pdftotext.waitForFinished());
    QCOMPARE(QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified(),
             m_editor->toPlainText().simplified());

    // Un-named, the letter goes as letter.pdf; the check box comes back checked.
    form->close();
    QTRY_VERIFY(m_form.isNull());
    // An empty file name stands for a letter that was never saved.
    m_editor->setLastFileName(QString());
    form = openForm();
    // Checked because the first window saved the choice when it closed.
    QVERIFY(form->ui->cbAttachLetterPdf->isChecked());
    fillIn(form, "ann@mail.test", "Again");
    sendAndWait(form);
    const QJsonArray again
            = parseMessage(m_mx.messages().constLast().file)["attachments"].toArray();
    // The new window starts with an empty file list, so only the PDF is attached.
    QCOMPARE(again.size(), 1);
    QCOMPARE(again[0].toObject()["filename"].toString(), QString("letter.pdf"));
}

void tst_EmailFrm::questionsBeforeSending_data()
{
    // Per row: the fields typed, whether the ISP host option is chosen, the expected question or
    // error, the answer given, the widget expected to have focus afterwards (empty: not checked),
    // and whether a message reaches the MX.
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("ispHost");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("sent");

    // Compared character for character, so its spacing and line breaks must stay as written.
    const QString isp = "You have selected the option to use your ISP host name instead of a "
                        "dynamic DNS,there is no host name on file.\n\r\n\r"
                        "Click the Configure menu and enter your ISP Host Name.";
    QTest::newRow("no recipient") << ""
                                  << "Hello"
                                  << "bob@home.test" << false << "enter an address" << false
                                  << "lbRecipientEmail" << false;
    QTest::newRow("no subject, No") << "q1@mail.test"
                                    << ""
                                    << "bob@home.test" << false << "No subject entered. Continue?"
                                    << false << "edSubject" << false;
    // Answering Yes sends the mail without a subject; focus is not checked.
    QTest::newRow("no subject, Yes")
            << "q2@mail.test"
            << ""
            << "bob@home.test" << false << "No subject entered. Continue?" << true << "" << true;
    QTest::newRow("no return address, No") << "q3@mail.test"
                                           << "Hello"
                                           << "" << false << "No return address entered. Continue?"
                                           << false << "edYourEmail" << false;
    // With the ISP option but no host on file, the run stops with this message and sends nothing.
    QTest::newRow("ISP host name missing")
            << "q4@mail.test"
            << "Hello"
            << "bob@home.test" << true << isp << false << "" << false;
}

void tst_EmailFrm::questionsBeforeSending()
{
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    QFETCH(QString, sender);
    QFETCH(bool, ispHost);
    QFETCH(QString, message);
    QFETCH(bool, answerYes);
    QFETCH(QString, focused);
    QFETCH(bool, sent);

    TEmailForm *form = openForm();
    fillIn(form, recipient, subject);
    form->ui->edYourEmail->setText(sender);
    if (ispHost) {
        // Chosen by hand: the host name prompt comes first; cancelled, no host is on file.
        ModalDriver::onNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        form->ui->rgHostType1->click();
    }
    const int before = m_mx.messages().size();
    QString shown;
    // Catches the first modal after Send, which is this row's question or error.
    answerNext(&shown, answerYes ? QMessageBox::Yes : QMessageBox::No);
    if (sent) {
        sendAndWait(form);
    } else {
        form->ui->CMDsend->click();
        // A run that should never start gets 200 ms; the plain "Server Ready", without the Ready
        // suffix, shows that no run began.
        QTest::qWait(200);
        QCOMPARE(form->statusText(), QString("Server Ready"));
        QVERIFY(form->ui->CMDsend->isEnabled());
    }
    QCOMPARE(shown, message);
    if (!focused.isEmpty())
        QTRY_COMPARE(form->focusWidget()->objectName(), focused);
    // Exactly one new message when sent, none otherwise.
    QCOMPARE(m_mx.messages().size(), before + (sent ? 1 : 0));
}

void tst_EmailFrm::recipientsFileMissing()
{
    TEmailForm *form = openForm();
    // Without a recipients file the list holds two built-in addresses.
    QCOMPARE(form->ui->lbRecipientEmail->count(), 2);
    // The host gave no address: the box is empty although its list is not.
    QCOMPARE(form->ui->lbRecipientEmail->currentText(), QString());
    const QString file = form->recipientsFileName();
    QCOMPARE(file, EditGlob::DataDir + "qzlrecip.lst");
    QVERIFY(!QFile::exists(file));
    form->close();
    QTRY_VERIFY(m_form.isNull());
    // Written when the window closes, with CR LF after each address.
    QCOMPARE(TestEnvironment::readFile(file),
             QByteArray("support@scriblet.example\r\nhelp@scriblet.example\r\n"));
}

void tst_EmailFrm::recipientsKeepTheTwentyMostRecent()
{
    QByteArray list;
    // Twenty addresses, r1 to r20, one per CR LF line.
    for (int i = 1; i <= 20; ++i)
        list += QByteArray("r") + QByteArray::number(i) + "@mail.test\r\n";
    const QString file = EditGlob::DataDir + "qzlrecip.lst";
    TestEnvironment::writeFile(file, list);
    TEmailForm *form = openForm("host.given@mail.test");
    // The host's address shows in the box but is not added to the list, so the count stays 20.
    QCOMPARE(form->ui->lbRecipientEmail->count(), 20);
    QCOMPARE(form->ui->lbRecipientEmail->currentText(), QString("host.given@mail.test"));
    // The same address in other letter case is not added again.
    fillIn(form, "R1@MAIL.TEST", "One");
    sendAndWait(form);
    QCOMPARE(form->ui->lbRecipientEmail->count(), 20);
    fillIn(form, "new@mail.test", "Two");
    sendAndWait(form);
    // The new address makes 21 while the window is open; only 20 are kept when saving.
    QCOMPARE(form->ui->lbRecipientEmail->count(), 21);
    QCOMPARE(m_mx.messages().constLast().rcptTos, QStringList{"new@mail.test"});
    form->close();
    QTRY_VERIFY(m_form.isNull());
    // r2 was the least recently used: r1 was used in this run, the new one is kept.
    const QStringList saved = QString::fromUtf8(TestEnvironment::readFile(file)).split("\r\n");
    QCOMPARE(saved.size(), 21); // 20 lines and the empty rest after the last CR LF
    // r1 keeps its place at the top, the others move up by one after r2 is dropped, and the new
    // address is last.
    QCOMPARE(saved.constFirst(), QString("r1@mail.test"));
    QVERIFY(!saved.contains("r2@mail.test"));
    QCOMPARE(saved.at(1), QString("r3@mail.test"));
    QCOMPARE(saved.at(19), QString("new@mail.test"));
}

void tst_EmailFrm::activationCopiesTheLetter()
{
    TEmailForm *form = openForm();
    QCOMPARE(form->ui->reMessageText->toPlainText(), m_editor->toPlainText());
    // An own message box does not count as leaving the window: the edit stays.
    form->ui->reMessageText->setPlainText("edited here");
    QString shown;
    answerNext(&shown);
    // Remove with nothing selected shows a box, and closing it activates the form again.
    form->ui->CMDremove->click();
    QCOMPARE(shown, QString("no filename selected"));
    // Gives any activation handling time to run before checking.
    QTest::qWait(100);
    QCOMPARE(form->ui->reMessageText->toPlainText(), QString("edited here"));
    // Back from the editor: the changed letter replaces the edit.
    m_editor->show();
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    // The text changes while the editor is active, before the form is activated again.
    m_editor->setPlainText("Changed letter");
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTRY_COMPARE(form->ui->reMessageText->toPlainText(), QString("Changed letter"));
    // Once the editor is gone the message keeps its text.
    m_editor.reset();
    form->ui->reMessageText->setPlainText("kept");
    // A plain window that takes activation away from the form.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(form->ui->reMessageText->toPlainText(), QString("kept"));
}

void tst_EmailFrm::tabGoesIntoThePageShown()
{
    TEmailForm *form = openForm();
    // tabBar() is protected in QTabWidget, so the bar is found as a child.
    auto *tabs = form->ui->PageControl1->findChild<QTabBar *>();
    form->ui->PageControl1->setCurrentWidget(form->ui->tabAttach);
    tabs->setFocus();
    // Tab from the bar goes to the first control of the page shown, and Backtab returns to the
    // bar.
    QTest::keyClick(tabs, Qt::Key_Tab);
    QCOMPARE(form->focusWidget(), form->ui->CMDadd);
    QTest::keyClick(form->focusWidget(), Qt::Key_Backtab);
    QCOMPARE(form->focusWidget(), tabs);
    form->ui->PageControl1->setCurrentWidget(form->ui->tabMessage);
    QTest::keyClick(tabs, Qt::Key_Tab);
    QCOMPARE(form->focusWidget(), form->ui->ClearBtn);
}

void tst_EmailFrm::ispHostTypeFromSettingsAndByHand()
{
    // The hexadecimal value is taken as the ISP host type.
    writeSettings("[EMAIL]\r\nHost Name=127.0.0.1\r\nHost Type=0x1\r\n");
    TEmailForm *form = openForm();
    // No prompt within 300 ms: a host name on file means nothing is asked.
    QVERIFY(!ModalDriver::waitForModal(300));
    QVERIFY(form->ui->rgHostType1->isChecked());
    // Switching to dynamic DNS and back to ISP opens the Host Name prompt, which offers the name
    // on file.
    form->ui->rgHostType0->click();
    QString label;
    QString initial;
    ModalDriver::onNextModal([&](QWidget *modal) {
        auto *prompt = qobject_cast<QInputDialog *>(modal);
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), QString("Host Name"));
        label = prompt->labelText();
        initial = prompt->textValue();
        prompt->setTextValue("mail.provider.test");
        prompt->accept();
    });
    form->ui->rgHostType1->click();
    QCOMPARE(label, QString("Enter a Host Name   (example: smtp.example.com)"));
    QCOMPARE(initial, QString("127.0.0.1"));
    QCOMPARE(form->EmailServer1->Host(), QString("mail.provider.test"));
    form->close();
    QTRY_VERIFY(m_form.isNull());
    const QString text = QString::fromUtf8(TestEnvironment::readFile(settingsFile()));
    // Saved on close, with Host Type written as plain 1.
    QVERIFY(text.contains("Host Name=mail.provider.test"));
    QVERIFY(text.contains("Host Type=1"));
}

void tst_EmailFrm::authenticationWindow()
{
    TEmailForm *form = openForm();
    QStringList shown;
    QString focused;
    bool masked = false;
    ModalDriver::onNextModal([&](QWidget *modal) {
        auto *edPassword = qobject_cast<QLineEdit *>(ModalDriver::child(modal, "edPassword"));
        // The password field is checked for masking before anything is typed.
        masked = edPassword->echoMode() == QLineEdit::Password;
        QCOMPARE(modal->windowTitle(), QString("AuthenticationForm"));
        // An empty user name, then an empty password: the same message, the window stays.
        for (const QString field : {"edUsername", "edPassword"}) {
            // Each press of Accept leaves one field empty; the box is closed, and focus must then
            // land on the empty field before it gets filled.
            ModalDriver::onNextModal([&](QWidget *box) {
                shown.append(boxText(box));
                box->close();
            });
            ModalDriver::click(modal, "CMDaccept");
            // Once the box is gone, the authentication window must be the active modal again.
            QTRY_VERIFY(QApplication::activeModalWidget() == modal);
            QTRY_VERIFY(modal->focusWidget());
            focused += modal->focusWidget()->objectName() + u' ';
            ModalDriver::type(modal, field, field == "edUsername" ? "ann" : Password);
        }
        // With both fields filled, Accept closes the window.
        ModalDriver::click(modal, "CMDaccept");
    });
    form->ui->Authentication1->trigger();
    QVERIFY(masked);
    QCOMPARE(focused, QString("edUsername edPassword "));
    QCOMPARE(shown, QStringList({"enter a username", "enter a username"}));
    // The keyring is out of reach: the window says the password is for this run only.
    QVERIFY(form->ui->Memo1->toPlainText().contains("will not be remembered"));
    QVERIFY(!form->ui->Memo1->toPlainText().contains(Password));
    const QString text = QString::fromUtf8(TestEnvironment::readFile(settingsFile()));
    // The settings keep the user name with an empty Password key, lines separated by a single
    // newline.
    QVERIFY(text.contains("Username=ann\nPassword=\n"));
    QVERIFY(!text.contains(Password));
    // Cancel changes nothing.
    ModalDriver::onNextModal([](QWidget *modal) {
        // The window opens with the saved name; a different name typed and then cancelled must not
        // reach the file.
        QCOMPARE(ModalDriver::text(modal, "edUsername"), QString("ann"));
        ModalDriver::type(modal, "edUsername", "someone");
        ModalDriver::click(modal, "CMDcancel");
    });
    form->ui->Authentication1->trigger();
    form->close();
    QTRY_VERIFY(m_form.isNull());
    QVERIFY(QString::fromUtf8(TestEnvironment::readFile(settingsFile()))
                    .contains("Username=ann\n"));
}

void tst_EmailFrm::authLoginOnlyWithIspHostAndPassword_data()
{
    QTest::addColumn<bool>("ispHost");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");

    // Dynamic DNS delivers straight to the recipient's MX without AUTH, even when a password is
    // set; the ISP host is the TLS provider at 127.0.0.1.
    QTest::newRow("dynamic DNS with a password") << false << Password << "";
    QTest::newRow("ISP host with a password") << true << Password << "";
    // No password on the ISP host: the provider refuses with 530.
    QTest::newRow("ISP host without a password") << true << ""
                                                 << "Error : 530 [Authentication required]";
}

void tst_EmailFrm::authLoginOnlyWithIspHostAndPassword()
{
    QFETCH(bool, ispHost);
    QFETCH(QString, password);
    QFETCH(QString, error);

    // "zed" has no password kept from earlier cases.
    writeSettings(QByteArray("[EMAIL]\r\nHost Name=127.0.0.1\r\nHost Type=") + (ispHost ? "1" : "0")
                  + "\r\nUsername=" + (password.isEmpty() ? "zed" : "ann") + "\r\n");
    TEmailForm *form = openForm();
    if (!password.isEmpty())
        enterCredentials(form, "ann", password);
    // far.test has no MX in the test DNS, so mail to it can only go through the provider;
    // mail.test goes to m_mx.
    const QString recipient = ispHost ? "carol@far.test" : "dave@mail.test";
    fillIn(form, recipient, "Credentials");
    // Counts taken before the run, so each row checks only its own changes.
    const int credentials = m_provider.credentialsReceived();
    const qsizetype mxBefore = m_mx.messages().size();
    const qsizetype providerBefore = m_provider.messages().size();
    QString shown;
    // Only the error row shows a box; elsewhere shown stays empty and must equal the empty error.
    if (!error.isEmpty())
        answerNext(&shown);
    sendAndWait(form);
    QCOMPARE(shown, error);
    const QString log = form->ui->Memo1->toPlainText();
    QVERIFY(!log.contains(Password));
    // AUTH LOGIN sends Base64, so neither the plain nor the encoded password may appear in the
    // log.
    QVERIFY(!log.contains(QString::fromLatin1(Password.toUtf8().toBase64())));
    if (!ispHost) {
        QCOMPARE(m_mx.messages().size(), mxBefore + 1);
        QVERIFY(!m_mx.messages().constLast().authenticated);
        QCOMPARE(m_provider.credentialsReceived(), credentials);
    } else if (!password.isEmpty()) {
        QCOMPARE(m_provider.messages().size(), providerBefore + 1);
        const ReceivedMail mail = m_provider.messages().constLast();
        QVERIFY(mail.tls);
        QVERIFY(mail.authenticated);
        QCOMPARE(mail.rcptTos, QStringList{recipient});
        // The log shows AUTH LOGIN followed by an ellipsis in place of the credentials.
        QVERIFY(log.contains(QString("AUTH LOGIN \u2026")));
    } else {
        QCOMPARE(m_provider.messages().size(), providerBefore);
        QCOMPARE(m_provider.credentialsReceived(), credentials);
    }
}

void tst_EmailFrm::passwordNeedsEncryptionUnlessAllowed()
{
    writeSettings("[EMAIL]\r\nHost Name=127.0.0.3\r\nHost Type=1\r\n");
    TEmailForm *form = openForm();
    enterCredentials(form, "ann", Password);
    fillIn(form, "erin@far.test", "Plain");
    const int credentials = m_plainProvider.credentialsReceived();
    QString shown;
    answerNext(&shown);
    sendAndWait(form);
    // credentialsReceived unchanged shows that no credentials were sent before the refusal.
    QCOMPARE(shown, QString("Error : 538 [Encryption required for authentication]"));
    QCOMPARE(m_plainProvider.credentialsReceived(), credentials);
    // Absolute counts work because no other test sends through the plain provider.
    QCOMPARE(m_plainProvider.messages().size(), 0);

    // The same window tries again, now with plain-text authentication allowed.
    enterCredentials(form, "ann", Password, true);
    sendAndWait(form);
    QCOMPARE(m_plainProvider.messages().size(), 1);
    QVERIFY(m_plainProvider.messages().constFirst().authenticated);
    // The allowance is already in the settings file while the window is still open.
    QVERIFY(QString::fromUtf8(TestEnvironment::readFile(settingsFile()))
                    .contains("Allow Plain Text Auth=1"));
}

void tst_EmailFrm::rejectedRecipientShowsTheErrorBox()
{
    TEmailForm *form = openForm();
    // initTestCase makes the MX refuse this address with 550.
    fillIn(form, "nobody@mail.test", "Rejected");
    QString shown;
    answerNext(&shown);
    sendAndWait(form);
    QCOMPARE(shown, QString("Error : 550 [MailBox Unavailable]"));
    QVERIFY(form->ui->CMDsend->isEnabled());
}

void tst_EmailFrm::missingAttachmentReportedByStart()
{
    TEmailForm *form = openForm();
    fillIn(form, "frank@mail.test", "Missing file");
    // This file is never created.
    const QString missing = m_environment->documents() + "/gone.pdf";
    form->ui->ListBox1->addItem(missing);
    QString shown;
    answerNext(&shown);
    // Not sendAndWait: the box appears during the click, and no run begins.
    form->ui->CMDsend->click();
    QCOMPARE(shown, "File not found '" + missing + "'");
    QTRY_VERIFY(form->ui->CMDsend->isEnabled());
    QVERIFY(!form->ui->CMDabort->isEnabled());
    // 1.5 seconds to make sure no late run starts and the status stays as it is.
    QTest::qWait(1500);
    QCOMPARE(form->statusText(), "Server Ready" + Ready);
    QVERIFY(!form->EmailServer1->isBusy());
    // The address is still added to the list, at index 2 after the two built-in ones.
    QCOMPARE(form->ui->lbRecipientEmail->findText("frank@mail.test"), 2);
}

void tst_EmailFrm::cancelSendStopsTheRun()
{
    TEmailForm *form = openForm();
    fillIn(form, "gina@slow.test", "Slow");
    form->ui->CMDsend->click();
    // Abort is enabled as soon as the run starts.
    QVERIFY(form->ui->CMDabort->isEnabled());
    // Waits until the worker has connected to the silent server, so the cancel meets an open
    // connection.
    QTRY_VERIFY(m_silent.hasPendingConnections() || m_silent.waitForNewConnection(0));
    form->ui->CMDabort->click();
    // The status changes at once, and the Ready suffix follows when the run has wound down.
    QCOMPARE(form->statusText(), QString("Send cancelled"));
    QTRY_COMPARE(form->statusText(), "Send cancelled" + Ready);
    QVERIFY(form->ui->CMDsend->isEnabled());
    QVERIFY(!form->ui->CMDabort->isEnabled());
    QVERIFY(form->ui->Memo1->toPlainText().endsWith("Send cancelled"));
    QCOMPARE(form->ui->reMessageText->toPlainText(), m_editor->toPlainText());
    // No worker threads remain once the cancel has finished.
    QCOMPARE(form->EmailServer1->liveWorkers(), 0);
    // The connection the worker held is closed.
    QTcpSocket *held = m_silent.nextPendingConnection();
    QVERIFY(held);
    QTRY_COMPARE(held->state(), QAbstractSocket::UnconnectedState);
    delete held;
}

void tst_EmailFrm::settingsFilePrivateAndWithoutPassword()
{
    TEmailForm *form = openForm();
    enterCredentials(form, "ann", Password);
    form->ui->edYourName->setText("Bob Sender");
    form->ui->edYourEmail->setText("bob@home.test");
    // The position and size are saved on close and restored by the next window.
    form->move(40, 50);
    form->resize(700, 500);
    const QRect placed = form->geometry();
    const QString file = form->settingsFileName();
    QCOMPARE(file, settingsFile());
    form->close();
    QTRY_VERIFY(m_form.isNull());
    // Only the owner may read and write the file.
    QCOMPARE(mode(file), 0600);
    const QString text = QString::fromUtf8(TestEnvironment::readFile(file));
    QVERIFY(!text.contains(Password));
    const QStringList keys{"Sender Name=Bob Sender",
                           "Sender Email=bob@home.test",
                           "Host Name=",
                           "Host Type=0",
                           "Username=ann",
                           "Password=",
                           "Allow Plain Text Auth=0"};
    // The keys must appear in this order under [EMAIL], one per line; Host Name is empty and Host
    // Type 0 when they were never set.
    QVERIFY2(text.contains("[EMAIL]\n" + keys.join("\n") + "\n"), qPrintable(text));
    // The next window comes back where this one was, with the same sender.
    TEmailForm *again = openForm();
    QCOMPARE(again->geometry(), placed);
    QCOMPARE(again->ui->edYourName->text(), QString("Bob Sender"));
}

// No keyring answers here: the older file keeps its password as it was, the user is told so
// once, and the next window still has the password.
void tst_EmailFrm::olderSettingsFilePasswordKeptWithoutKeyring()
{
    // The search text starts at the LF, so it matches the line after the CR written before it.
    const QByteArray line = "\nPassword=" + Password.toUtf8();
    writeSettings("[EMAIL]\r\nHost Name=127.0.0.1\r\nHost Type=1\r\nUsername=ann\r" + line
                  + "\r\n");
    // Starts as 0604, so the 0600 check shows the window tightened the permissions on opening.
    QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString notice = "the password stays in the settings file";
    TEmailForm *form = openForm();
    QCOMPARE(mode(settingsFile()), 0600);
    QVERIFY(TestEnvironment::readFile(settingsFile()).contains(line));
    fillIn(form, "hugo@far.test", "Kept");
    const qsizetype before = m_provider.messages().size();
    sendAndWait(form);
    QCOMPARE(m_provider.messages().size(), before + 1);
    QVERIFY(m_provider.messages().constLast().authenticated);
    const QString log = form->ui->Memo1->toPlainText();
    // The notice appears once in this window's log.
    QCOMPARE(log.count(notice), 1);
    QVERIFY(!log.contains(Password));
    form->close();
    QTRY_VERIFY(m_form.isNull());
    // Closing leaves the password line as it was.
    QVERIFY(TestEnvironment::readFile(settingsFile()).contains(line));

    form = openForm();
    fillIn(form, "hugo@far.test", "Kept again");
    sendAndWait(form);
    QVERIFY(m_provider.messages().constLast().authenticated);
    form->close();
    QTRY_VERIFY(m_form.isNull());
    // After a second window and send the line is still unchanged, and that window also
    // authenticated with the kept password.
    QVERIFY(TestEnvironment::readFile(settingsFile()).contains(line));
}

int main(int argc, char **argv)
{
    // Runs before QApplication, so no thread has started when the namespaces change.
    g_networkFailure = enterPrivateNetwork();
    // Points D-Bus at a path that does not exist, so no keyring can be reached during the tests.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    QApplication app(argc, argv);
    // If the private network failed, the test case still runs and initTestCase skips it with the
    // reason.
    tst_EmailFrm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_EmailFrm.moc"
