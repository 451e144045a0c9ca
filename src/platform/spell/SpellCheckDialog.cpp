/*
 * Drives one interactive pass over a SpellSession. Each button's action runs through answer, which
 * calls it under ErrorReport and then either accepts the dialog, once the session has no current
 * finding, or shows the next finding. showFinding fills the context, the replacement field and the
 * button states from the current finding, and it selects the word in the editor. keepClearOfWord
 * then moves the dialog off that word's line. SpellCheck::check builds this dialog only after
 * session.next() has produced a first finding.
 */
#include "SpellCheckDialog.h"

#include "SpellChecker.h"
#include "SpellSession.h"
#include "ui_SpellCheckDialog.h"

#include "ErrorReport.h"
#include "RichEdit.h"

#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>

SpellCheckDialog::SpellCheckDialog(SpellSession &session,
                                   SpellChecker &checker,
                                   QTextEdit *editor,
                                   QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SpellCheckDialog)
    , m_session(session)
    , m_checker(checker)
    , m_editor(editor)
{
    ui->setupUi(this);
    connect(ui->btnIgnore, &QPushButton::clicked, this, [this] {
        answer([this] { m_session.ignore(); });
    });
    connect(ui->btnIgnoreAll, &QPushButton::clicked, this, [this] {
        answer([this] { m_session.ignoreAll(); });
    });
    connect(ui->btnChange, &QPushButton::clicked, this, [this] {
        // The field is read when the button fires, so the text written is whatever is in Replace
        // With at that moment: typed by the user or copied from a suggestion.
        answer([this] { m_session.change(ui->edtReplaceWith->text()); });
    });
    connect(ui->btnChangeAll, &QPushButton::clicked, this, [this] {
        answer([this] { m_session.changeAll(ui->edtReplaceWith->text()); });
    });
    connect(ui->btnAdd, &QPushButton::clicked, this, [this] {
        answer([this] { m_session.addToDictionary(); });
    });
    connect(ui->btnUndo, &QPushButton::clicked, this, [this] {
        answer([this] { m_session.undo(); });
    });
    connect(ui->btnSuggest, &QPushButton::clicked, this, [this] { fillSuggestions(); });
    connect(ui->btnOptions, &QPushButton::clicked, this, [this] {
        // Options also goes through answer, so the finding is redrawn afterwards with the
        // session's possibly new options. If the session then has no current finding, the dialog
        // accepts.
        if (onOptions)
            answer(onOptions);
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Picking a suggestion copies it into the replacement field. The first click of a double-click
    // already does this, so the Change press that follows replaces the word with the
    // double-clicked suggestion.
    connect(ui->lstSuggestions,
            &QListWidget::currentTextChanged,
            ui->edtReplaceWith,
            &QLineEdit::setText);
    connect(ui->lstSuggestions,
            &QListWidget::itemDoubleClicked,
            ui->btnChange,
            &QPushButton::click);
    // The dialog is not visible yet at this point, so keepClearOfWord does nothing during
    // construction; showEvent makes that call once the dialog appears.
    showFinding();
}

SpellCheckDialog::~SpellCheckDialog()
{
    delete ui;
}

void SpellCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    keepClearOfWord();
}

void SpellCheckDialog::answer(const std::function<void()> &action)
{
    // When ErrorReport::run returns false, the display is left exactly as it was, still showing
    // the same finding.
    if (!ErrorReport::run(action))
        return;
    // No current finding means the session reached the end. accept makes exec return Accepted,
    // which check treats as a completed run.
    if (!m_session.current()) {
        updateWordCount();
        accept();
        return;
    }
    showFinding();
    keepClearOfWord();
}

void SpellCheckDialog::showFinding()
{
    const auto &finding = m_session.current();
    if (!finding)
        return;
    ui->lblNotFound->setText(finding->repeated ? QStringLiteral("Repeated Word:")
                                               : QStringLiteral("Not Found:"));
    const SpellSession::Context context = m_session.context();
    const QString sentence = context.sentence;
    // Each piece is escaped separately, so markup in the text shows literally and only the word is
    // bold red. Example: with the sentence "a <b> teh" and wordStart 6, length 3, the result is "a
    // &lt;b&gt; " followed by a bold red "teh".
    ui->edtContext->setHtml(sentence.left(context.wordStart).toHtmlEscaped()
                            + QStringLiteral("<b><font color=\"red\">")
                            + sentence.mid(context.wordStart, context.wordLength).toHtmlEscaped()
                            + QStringLiteral("</font></b>")
                            + sentence.mid(context.wordStart + context.wordLength).toHtmlEscaped());
    ui->lstSuggestions->clear();
    // For a repeated word the field starts empty and Add, Ignore All and Change All are disabled.
    // Otherwise the field starts with the word itself.
    ui->edtReplaceWith->setText(finding->repeated ? QString() : finding->word);
    ui->btnAdd->setEnabled(!finding->repeated);
    ui->btnIgnoreAll->setEnabled(!finding->repeated);
    ui->btnChangeAll->setEnabled(!finding->repeated);
    ui->btnUndo->setEnabled(m_session.canUndo());
    // The Suggest button is shown only when auto suggest is off; with it on, the list is filled
    // for every non-repeated finding.
    ui->btnSuggest->setVisible(!(m_session.options() & soAutoSuggest));
    if (!finding->repeated && (m_session.options() & soAutoSuggest))
        fillSuggestions();
    updateWordCount();
    showInEditor();
    ui->edtReplaceWith->setFocus();
    ui->edtReplaceWith->selectAll();
}

// Suggestions for the word shown only.
void SpellCheckDialog::fillSuggestions()
{
    const auto &finding = m_session.current();
    if (!finding || finding->repeated)
        return;
    // Blocking the list's signals keeps the clear and the refill from overwriting the replacement
    // field through currentTextChanged.
    const QSignalBlocker keepReplacement(ui->lstSuggestions);
    ui->lstSuggestions->clear();
    ui->lstSuggestions->addItems(m_checker.suggestions(finding->word));
}

void SpellCheckDialog::updateWordCount()
{
    ui->lblWordsChecked->setText(QStringLiteral("Words Checked: ")
                                 + QString::number(m_session.wordsChecked()));
}

void SpellCheckDialog::showInEditor()
{
    if (!m_editor)
        return;
    QTextCursor cursor(m_editor->document());
    // Selects from position to position plus the word length. For example, a finding "teh" at 120
    // selects 120..123. This replaces the editor's own cursor, so the word shows highlighted.
    cursor.setPosition(m_session.current()->position);
    cursor.setPosition(m_session.current()->position + int(m_session.current()->word.size()),
                       QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
}

// Moves the dialog below or above the line of the selected word when it covers it.
void SpellCheckDialog::keepClearOfWord()
{
    if (!m_editor || !isVisible())
        return;
    // cursorRect is the fallback. For a RichEdit, the caret is taken in document coordinates and
    // mapped into the viewport with documentToViewport.
    QRect caret = m_editor->cursorRect();
    if (auto *rich = qobject_cast<RichEdit *>(m_editor)) {
        const QRectF inDocument = rich->caretRect(m_editor->textCursor());
        caret = QRectF(rich->documentToViewport(inDocument.topLeft()), inDocument.size())
                        .toAlignedRect();
    }
    // The line covers the whole viewport width at the caret's height, in global coordinates, so
    // any overlap with that text line counts, not only overlap with the word.
    const QRect line(m_editor->viewport()->mapToGlobal(QPoint(0, caret.top())),
                     QSize(m_editor->viewport()->width(), caret.height()));
    QRect frame = frameGeometry();
    if (!frame.intersects(line))
        return;
    const QRect screenArea = screen() ? screen()->availableGeometry() : QRect();
    // The dialog goes 8 pixels below the line unless that would pass the bottom of the available
    // screen area; then its bottom sits 8 pixels above the line. Example: with line bottom 500,
    // dialog height 300 and screen bottom 900, the top is 508 and 808 ≤ 900, so below. With line
    // bottom 700, 708+300 > 900, so above. With no screen it is always placed below.
    const int below = line.bottom() + 8;
    if (screenArea.isNull() || below + frame.height() <= screenArea.bottom())
        frame.moveTop(below);
    else
        frame.moveBottom(line.top() - 8);
    move(frame.topLeft());
}
