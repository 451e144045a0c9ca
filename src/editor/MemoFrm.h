#pragma once

#include "DocumentWindow.h"
#include "HostRecord.h"
#include "IniUnit.h"
#include "PrefFrm.h"
#include "SpellCheck.h"
#include "Thesaurus.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QComboBox;
class QKeyEvent;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextCharFormat;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class DocumentCommands;
class LiveSpellInterface;
class RichEdit;
class RichRuler;
class RichToolPanel;
class TWPAltStatusBar;

// The editor window: one letter at a time, with its menus, tool panels and status bar.
class TMemoForm : public QMainWindow, public DocumentWindow, public PreferencesTarget
{
    Q_OBJECT
public:
    explicit TMemoForm(QWidget *parent = nullptr);
    ~TMemoForm() override;

    void InitEditor();
    // Shows the window in the state the settings asked for.
    void ShowEditorWindow();

    void SetModifiedState(bool value) override;
    void LoadSettings();
    void ApplyPaperMargins(const TPaperMargins &margins) override;
    void ApplyViewToggles();
    void ApplyWordWrap();
    void SetFlatButtons(bool flat);
    void ShowInsertMode(bool inserting);
    void InsertAddressBlock();
    TWindowPlacement CurrentPlacement() const;

    qint32 InstanceId = 0;
    TAddressBlock ReturnAddress;
    TAddressBlock Address;
    QString RecipientEmail;
    bool IsModified = false;
    bool ShowAddressAutomatically = true;
    bool ConfirmPrinting = true;
    bool ConfirmSavedFile = true;
    QString DefaultLetterhead;
    quint8 SpellStartingPoint = 1;
    QString FaxDriverName;
    bool FlatToolBars = true;
    bool WrapTextToWindow = false;

    RichEdit *WPRichText1;
    std::unique_ptr<DocumentCommands> Commands;
    SpellCheck SpellCk;
    Thesaurus Thesaurus1;
    LiveSpellInterface *LiveSpell = nullptr;

    // What the document commands reach of the window.
    QWidget *documentWindow() override { return this; }
    RichEdit *documentEditor() override { return WPRichText1; }
    QString documentCaptionPrefix() const override;
    bool &confirmSavedFile() override { return ConfirmSavedFile; }

    // What the Preferences window changes.
    bool wrapTextToWindow() const override { return WrapTextToWindow; }
    void setWrapTextToWindow(bool toWindow) override;
    bool flatToolBars() const override { return FlatToolBars; }
    void setFlatToolBars(bool flat) override;
    bool &confirmPrinting() override { return ConfirmPrinting; }
    quint8 &spellStartingPoint() override { return SpellStartingPoint; }
    void configureSpelling(QWidget *parent) override;
    bool &showAddressAutomatically() override { return ShowAddressAutomatically; }
    void setRulerUnit(MeasureUnit unit) override;
    void redrawRuler() override;

    // Looks up a menu item of the command table by its name.
    QAction *action(const QString &name) const;
    // Binds a handler to a command table item or button by name; used by the command table.
    void bind(const QString &name, void (TMemoForm::*handler)());

    // Command handlers
    void NewCMDClick();
    void OpenCMDClick();
    void Save1Click();
    void SaveAsClick();
    void SaveasTemplate1Click();
    // Also the Format menu's template list.
    void OpenFromTemplate1Click();
    void EXit1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void SelectAll1Click();
    void Undo1Click();
    void MainToolBar1Click();
    void FormatToolBar1Click();
    void Ruler1Click();
    void StatusBarItemClick();
    void CorrivoAddress1Click();
    void CorrivoReturnAddress1Click();
    void PageBreak1Click();
    void ShortDate1Click();
    void LongDate1Click();
    void InsertTime1Click();
    void Symbol1Click();
    void ChangeFontDialog1Click();
    void Picture1Click();
    void FileatCursorPosition1Click();
    void Goto1Click();
    void ParagraphIndentation1Click();
    void ParagraphBorders1Click();
    void PrintCMDClick();
    // Writes the letter as a PDF file the user names (MemoExport.cpp).
    void ExportPdf1Click();
    // The envelope window for the host's addresses (MemoEnvelope.cpp).
    void PrintEnvelope1Click();
    void PageSetup1Click();
    // Printer set-up; a different printer reformats the document.
    void PrinterDialog1Click();
    void PrtPreviewCMDClick();
    void SelectFaxDriver1Click();
    void PrinttoFax1Click();
    void EMail1Click();
    // Prints pages first to last (0 and 0: all) with the page-number bands.
    int PrintDocument(QPagedPaintDevice &device, int firstPage, int lastPage);
    static void WPRichText1PrintHeader(QPainter &canvas, const QRect &band, int page);
    static void WPRichText1PrintFooter(QPainter &canvas, const QRect &band, int page);
    // The printer the editor prints to (chosen in the print and printer set-up dialogs).
    QPrinter &Printer();
    // Inserts the picture file at the cursor with the size rule; throws when unreadable.
    void InsertPictureFile(const QString &fileName);
    // Inserts the file at the cursor; plain text in the typing format.
    void InsertFileAtCursor(const QString &fileName);
    // Size in twips for a picture of the given pixels; 0 x 0 means natural size.
    static QSize PictureSizeTwips(QSize pixels, int screenDpi);
    void Find1Click();
    // Spelling and thesaurus (MemoSpell.cpp)
    void SpellCMDClick();
    void CheckSpelling();
    void ThesaurusItem1Click();
    void SpellCheckHelp1Click();
    void Replace1Click();
    // Letterheads (MemoLetterhead.cpp)
    void LetterHeadWizzard1Click();
    void SelectLetterhead1Click();
    void DisplayLetterhead1Click();
    // Asks where the letterhead goes; newFile tells that the document is to be replaced by
    // a fresh one, which the caller clears once the letterhead file could be read.
    bool AskLetterheadTarget(bool &newFile);
    // Inserts the letterhead file at the cursor, keeping the letter's page size, margins and
    // typing attributes; with newFile the document is cleared first. Throws ScribletError
    // when the file cannot be read, before anything changes.
    void InsertLetterheadFile(const QString &path, bool newFile = false);
    void ShowLetterheadDesigner(QWidget *parent);
    void Contents1Click();
    void Preferences1Click();
    void ZoomStep(bool zoomIn);
    bool HandleEditorShortcut(const QKeyEvent &key);

protected:
    QMenu *createPopupMenu() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void SetupDirectories();
    void InstallHelp();
    void SetupSpelling();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void WPRichText1Change();
    void ViewToggleClick();

    void bindViewEvents();
    bool isFirstOffer(QWidget *receiver, const QEvent *event);
    void FormKeyDown(const QKeyEvent &key, QWidget *receiver);
    bool FormKeyPress(const QKeyEvent &key);
    bool WPComboBox4KeyPress(const QKeyEvent &key);
    void cmboZoomChange();
    void ZoomMenuClick(QAction *item);
    void WPRichText1YPosChanged(int page, int line);
    void WPRichText1XPosChanged(int position);
    void WPRichText1UNDOKindChanged(int kind);
    void WPRichText1EndDrag();
    void buildToolPanels();
    void buildEditingArea();
    void PlaceWindowCentred();
    void KeepOnScreen();
    void InsertLines(const TAddressBlock &block);
    void giveTypingFormat(int start, int end, const QTextCharFormat &typing);

    RichRuler *WPRuler1 = nullptr;
    TWPAltStatusBar *StatusBar1 = nullptr;
    RichToolPanel *mainToolActions = nullptr;
    RichToolPanel *formatToolActions = nullptr;
    QComboBox *m_cmboZoom = nullptr;
    QToolBar *pnlMainTool = nullptr;
    QToolBar *pnlFormat = nullptr;
    QLabel *stPage = nullptr;
    QLabel *stLine = nullptr;
    QLabel *stNum = nullptr;
    QLabel *stChanged = nullptr;
    QLabel *stInsert = nullptr;
    QLabel *stFileName = nullptr;
    int m_windowState = 0;
    int m_undoKind = 0;
    bool m_zoomChangeQueued = false;
    const QEvent *m_previewedKey = nullptr;
    QPointer<QWidget> m_previewedAt;
    std::unique_ptr<QPrinter> m_printer;
};

extern QPointer<TMemoForm> MemoForm;
extern const QString CaptionPrefix;
