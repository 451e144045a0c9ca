#pragma once

#include "EmailSettings.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace Ui {
class TEmailForm;
}

class QTemporaryDir;
class QWindow;
class RichEdit;
class TEmailServer;

// The e-mail window: sends the editor's letter as plain text, with attached files, to one
// recipient, directly to the domain's mail exchanger or through the provider's host.
// Modeless; it may outlive the editor whose document it copies.
class TEmailForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TEmailForm(QWidget *parent = nullptr);
    ~TEmailForm() override;

    Ui::TEmailForm *ui;
    TEmailServer *EmailServer1;

    // The editor whose document every activation copies into the message box.
    void setDocumentSource(RichEdit *editor);
    void setRecipientText(const QString &address);
    // The status as set, a doubled "&&" standing for one ampersand.
    QString statusText() const { return m_statusText; }
    // The window's own settings file and recipients list.
    QString settingsFileName() const { return m_settingsFile->fileName(); }
    QString recipientsFileName() const { return RecipientsFile; }

    void FormCreate();
    void FormActivate();
    void FormClose();
    void CMDsendClick();
    void ClearBtnClick();
    void CMDabortClick();
    void CloseCMDClick();
    void CMDaddClick();
    void CMDremoveClick();
    void Help1Click();
    void EnterHostName1Click();
    void rgHostTypeClick();
    void Authentication1Click();
    void EmailServer1DisplayMsg(QObject *Sender, int MaiLindex, const QString &Msg);
    void EmailServer1EmailConnected(QObject *Sender, int MaiLindex);
    void EmailServer1EMailValid(QObject *Sender, int MaiLindex);
    void EmailServer1EmailSent(QObject *Sender, int MaiLindex);
    void EmailServer1EMailProcessed(QObject *Sender,
                                    int MaiLindex,
                                    const QString &Recipient,
                                    int Err,
                                    int MXIndex,
                                    int RCIndex);
    void EmailServer1Finished(QObject *Sender, bool Aborted);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void chainTabOrder();
    void bindControls();
    void bindServerEvents();
    void SetStatus(const QString &text);
    void LoadEmailSettings();
    void SaveEmailSettings();
    void LoadRecipients();
    void SaveRecipients();
    void RestorePlacement();
    void SavePlacement();
    int HostTypeIndex() const;
    void SetHostTypeIndex(int index);
    // Send steps 1-4; false when the user stopped or a setting is missing.
    bool ReadyToSend();
    void ConfigureServer();
    // The letter as a PDF file in a folder of this window's own, named after the letter
    // (EmailLetterPdf.cpp).
    QString WriteLetterPdf();
    void RememberRecipient(const QString &typed);
    void AppendLog(const QString &line);
    void focusWindowChanged(QWindow *window);

    QString HostNameSetting;
    QString UserNameSetting;
    QString PasswordSetting;
    bool AllowPlainTextAuth = false;
    QString RecipientsFile;
    bool Initializing = true;

    std::unique_ptr<EmailSettingsFile> m_settingsFile;
    QPointer<RichEdit> m_source;
    std::unique_ptr<QTemporaryDir> m_letterPdfFolder;
    QString m_statusText;
    QStringList m_usedRecipients; // addresses sent to in this run, oldest first
    bool m_leftForOwnDialog = false;
    bool m_inAuthExchange = false;
    bool m_toldNoKeyring = false;
};
