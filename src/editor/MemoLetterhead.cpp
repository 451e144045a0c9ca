// The editor window's letterhead commands: the designer, the letterhead list and putting a
// letterhead at the top of a letter.
#include "MemoFrm.h"

#include "DocumentCommands.h"
#include "EditGlob.h"
#include "FontHndl.h"
#include "LetterheadFolder.h"
#include "MsgDia.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "SelHed.h"
#include "WPlHead.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopeGuard>

namespace {

// Shows the letterhead list modally; the selected name when it closed, else "".
QString runLetterheadList(TMemoForm &form)
{
    // The list gets the current default name and a callback that opens the designer with the list
    // as parent, so letterheads can be designed from inside the list; exec blocks until the list
    // closes.
    TSelectLetterHeadForm list(
            form.DefaultLetterhead,
            [&form](QWidget *parent) { form.ShowLetterheadDesigner(parent); },
            &form);
    list.exec();
    return list.SelectedName();
}

// Page size and margins of the letter, without the letterhead's own.
void keepPageSizeAndMargins(RichEdit &editor, const PageLayout &kept)
{
    // Starts from the editor's current layout, which a load may have changed, and copies back only
    // paper size and the four margins; every other layout field keeps what the load set.
    PageLayout layout = editor.pageLayout();
    layout.paperWidth = kept.paperWidth;
    layout.paperHeight = kept.paperHeight;
    layout.topMargin = kept.topMargin;
    layout.bottomMargin = kept.bottomMargin;
    layout.leftMargin = kept.leftMargin;
    layout.rightMargin = kept.rightMargin;
    editor.setPageLayout(layout);
}

// The whole file is read into memory; a file that cannot be opened throws ScribletError with the
// path and the reason, before any caller has touched the editor.
QByteArray readLetterhead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScribletError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

void TMemoForm::ShowLetterheadDesigner(QWidget *parent)
{
    // The designer is pointed at the same QPrinter that printing uses; Printer() creates it on
    // first use.
    TWPletterheadForm designer(ReturnAddress, FlatToolBars, parent);
    designer.CurrentPrinter = &Printer();
    designer.exec();
}

void TMemoForm::LetterHeadWizzard1Click()
{
    ShowLetterheadDesigner(this);
}

void TMemoForm::SelectLetterhead1Click()
{
    // An empty name means the list closed without a choice, so the letter is left as it is.
    const QString name = runLetterheadList(*this);
    if (name.isEmpty())
        return;
    // The extension is passed here, while DisplayLetterhead1Click calls pathOf with the name
    // alone.
    const QString path = LetterheadFolder::pathOf(name, QStringLiteral(".lhd"));
    // The cursor goes to the start before the question is asked, so it moves even when the user
    // then cancels.
    WPRichText1->moveCursor(QTextCursor::Start);
    bool newFile = false;
    if (AskLetterheadTarget(newFile))
        InsertLetterheadFile(path, newFile);
}

void TMemoForm::DisplayLetterhead1Click()
{
    // Only Yes opens the list; No and Cancel both just close the message, and the name the list
    // returns is not used here.
    const auto offerList = [this](const QString &caption, const QString &text) {
        if (QMessageBox::information(
                    this, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            == QMessageBox::Yes)
            runLetterheadList(*this);
    };
    // With no default letterhead there is nothing to insert; the user is only offered the list.
    if (DefaultLetterhead.isEmpty()) {
        offerList(QStringLiteral("No Default Letterhead Selected"),
                  QStringLiteral("No default letterhead has been selected.\n\nDo you want to "
                                 "select one now?\n"));
        return;
    }
    const QString path = LetterheadFolder::pathOf(DefaultLetterhead);
    // The message quotes the default name and adds ".LHD" after it.
    if (!QFileInfo::exists(path)) {
        offerList(u'"' + DefaultLetterhead + QStringLiteral("\" Not Found"),
                  u'"' + DefaultLetterhead
                          + QStringLiteral(".LHD\" can't be found.\n\nDo you want to select a new "
                                           "letterhead now?\n"));
        return;
    }
    bool newFile = false;
    // Here the question comes before the cursor move, so Cancel leaves the cursor where it was.
    if (!AskLetterheadTarget(newFile))
        return;
    WPRichText1->moveCursor(QTextCursor::Start);
    InsertLetterheadFile(path, newFile);
    // Margins start from DefaultPaperMargins, are overwritten by the stored ones and applied after
    // the insertion, so they replace the margins the insertion kept; SelectLetterhead1Click does
    // not do this.
    TPaperMargins margins = DefaultPaperMargins;
    LoadPaperMargins(margins);
    ApplyPaperMargins(margins);
}

// Answers 0 and 1 keep the current file with newFile false; answer 2 asks about saving and then
// sets newFile; any other answer returns false. For example, answer 2 followed by a save-changes
// answer of 3 returns false.
bool TMemoForm::AskLetterheadTarget(bool &newFile)
{
    newFile = false;
    const int answer = DiaAsk(
            QStringLiteral("Insert the letterhead in the current file, or start a new file?"),
            QStringLiteral(" &This File "),
            QStringLiteral(" &New File "),
            QStringLiteral(" &Cancel "));
    if (answer == 0 || answer == 1)
        return true;
    if (answer != 2)
        return false;
    // The save question gets the file name and modified flag: case 1 saves through Save As and
    // stops if that fails, case 3 cancels, and any other answer goes on without saving.
    switch (EditGlob::AskSaveChanges(WPRichText1->lastFileName(), WPRichText1->isModified())) {
    case 1:
        // A save that did not happen keeps the letter.
        if (!Commands->SaveAsWithControl())
            return false;
        break;
    case 3:
        return false;
    default:
        break;
    }
    newFile = true;
    return true;
}

void TMemoForm::InsertLetterheadFile(const QString &path, bool newFile)
{
    // The file is read before the editor is cleared, so an unreadable letterhead throws while the
    // letter is still intact.
    QByteArray letterhead = readLetterhead(path);
    if (newFile) {
        // Clearing would reset page layout and typing format, so both are saved and put back; the
        // empty new file is then unmodified and titled as un-named.
        const PageLayout page = WPRichText1->pageLayout();
        const QTextCharFormat typing = WPRichText1->currentCharFormat();
        WPRichText1->clear();
        WPRichText1->setPageLayout(page);
        WPRichText1->setCurrentCharFormat(typing);
        SetModifiedState(false);
        setWindowTitle(CaptionPrefix + QStringLiteral("Un-named File"));
    }
    const PageLayout letterPage = WPRichText1->pageLayout();
    // Emptiness is taken before the load, because afterwards the letterhead fills the document.
    const bool intoEmptyDocument = WPRichText1->document()->isEmpty();
    const QTextCharFormat typing = WPRichText1->currentCharFormat();
    // Paired with RestoreCaretAttributes in the guard below.
    SaveCaretAttributes(*WPRichText1);
    {
        // The guard runs when the block ends, also when loadFromStream throws, so the letter's
        // page size, margins and caret attributes always come back.
        const auto restore = qScopeGuard([this, &letterPage] {
            keepPageSizeAndMargins(*WPRichText1, letterPage);
            RestoreCaretAttributes(*WPRichText1);
        });
        QBuffer stream(&letterhead);
        stream.open(QIODevice::ReadOnly);
        WPRichText1->loadFromStream(stream);
    }
    // What follows goes below the letterhead, also when it became the whole document, and is
    // typed in the letter's typing format, not the letterhead's.
    if (intoEmptyDocument) {
        // When the letterhead became the whole document, the cursor goes after it and typing uses
        // the format saved before the load.
        WPRichText1->moveCursor(QTextCursor::End);
        WPRichText1->setCurrentCharFormat(typing);
    }
    // A paragraph break after the letterhead, with the new paragraph left aligned.
    WPRichText1->insertText(QStringLiteral("\r"));
    WPRichText1->setCurrentParagraphAlignment(Qt::AlignLeft);
    WPRichText1->viewport()->update();
}
