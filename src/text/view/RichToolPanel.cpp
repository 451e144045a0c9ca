/*
 * RichToolPanel keeps a hash from bound buttons to action names: a click runs trigger, which
 * changes the editor, and updateStates then sets every bound button's enabled and checked state
 * from the editor's cursor, selection, paragraph alignment and clipboard. Editor, document and
 * clipboard signals also call updateStates, so the buttons follow changes made elsewhere. The
 * three combo boxes bind to an editor through followCharFormat, show the format at the cursor, and
 * merge a chosen font, size or colour into it through applyCharFormat, which sets the undo kind
 * first.
 */
#include "RichToolPanel.h"

#include "IconTheme.h"
#include "RichEdit.h"
#include "ScribletError.h"
#include "StandardColors.h"
#include "UndoKinds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>

namespace {

// The tool actions and the pictures their buttons show, by freedesktop icon name.
struct ToolAction
{
    // Compared case-sensitively by findAction, so a bound name must match this spelling exactly,
    // such as "WPI_SelAll".
    const char16_t *name;
    const char16_t *icon;
};

// The order here is the order actionNames returns; a new entry also needs a branch in trigger, or
// it does nothing but refresh the buttons.
constexpr ToolAction actions[] = {
        {u"WPI_BOLD", u"format-text-bold"},
        {u"WPI_ITALIC", u"format-text-italic"},
        {u"WPI_UNDER", u"format-text-underline"},
        {u"WPI_STRIKEOUT", u"format-text-strikethrough"},
        {u"WPI_SUPER", u"format-text-superscript"},
        {u"WPI_SUB", u"format-text-subscript"},
        {u"WPI_LEFT", u"format-justify-left"},
        {u"WPI_CENTER", u"format-justify-center"},
        {u"WPI_JUSTIFIED", u"format-justify-fill"},
        {u"WPI_RIGHT", u"format-justify-right"},
        {u"WPI_CUT", u"edit-cut"},
        {u"WPI_COPY", u"edit-copy"},
        {u"WPI_PASTE", u"edit-paste"},
        {u"WPI_FIND", u"edit-find"},
        {u"WPI_REPLACE", u"edit-find-replace"},
        {u"WPI_SelAll", u"edit-select-all"},
        {u"WPI_HideSel", u"edit-select-none"},
        {u"WPI_PRINTSETUP", u"preferences-devices-printer"},
};

// A linear search of the static table; the pointer stays valid for the program's life, and it is
// nullptr for an unknown name.
const ToolAction *findAction(const QString &name)
{
    for (const ToolAction &action : actions) {
        if (QStringView(action.name) == name)
            return &action;
    }
    return nullptr;
}

// A non-alignment action gives the empty alignment, which converts to false in the if-initialisers
// of trigger and isDown.
Qt::Alignment alignmentOf(const QString &action)
{
    if (action == u"WPI_LEFT")
        return Qt::AlignLeft;
    if (action == u"WPI_CENTER")
        return Qt::AlignHCenter;
    if (action == u"WPI_JUSTIFIED")
        return Qt::AlignJustify;
    if (action == u"WPI_RIGHT")
        return Qt::AlignRight;
    return {};
}

// Both the character and the alignment actions are listed, so bind makes all their buttons
// checkable; trigger tests alignments before this list, so only the character ones reach its
// toggle branch.
bool isToggle(const QString &action)
{
    static const QStringList toggles{
            QStringLiteral("WPI_BOLD"),
            QStringLiteral("WPI_ITALIC"),
            QStringLiteral("WPI_UNDER"),
            QStringLiteral("WPI_STRIKEOUT"),
            QStringLiteral("WPI_SUPER"),
            QStringLiteral("WPI_SUB"),
            QStringLiteral("WPI_LEFT"),
            QStringLiteral("WPI_CENTER"),
            QStringLiteral("WPI_JUSTIFIED"),
            QStringLiteral("WPI_RIGHT"),
    };
    return toggles.contains(action);
}

// Any weight from Bold upward counts as bold, so a Black weight also shows the button down.
bool characterState(const QTextCharFormat &format, const QString &action)
{
    if (action == u"WPI_BOLD")
        return format.fontWeight() >= QFont::Bold;
    if (action == u"WPI_ITALIC")
        return format.fontItalic();
    if (action == u"WPI_UNDER")
        return format.fontUnderline();
    if (action == u"WPI_STRIKEOUT")
        return format.fontStrikeOut();
    if (action == u"WPI_SUPER")
        return format.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    if (action == u"WPI_SUB")
        return format.verticalAlignment() == QTextCharFormat::AlignSubScript;
    return false;
}

// The change carries only the one property, so the merge leaves the rest of the format alone.
// Superscript and subscript share the vertical alignment: on subscript text, WPI_SUPER finds its
// own state off, sets superscript and so ends the subscript.
QTextCharFormat toggled(const QTextCharFormat &current, const QString &action)
{
    const bool on = !characterState(current, action);
    QTextCharFormat change;
    if (action == u"WPI_BOLD")
        change.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (action == u"WPI_ITALIC")
        change.setFontItalic(on);
    else if (action == u"WPI_UNDER")
        change.setFontUnderline(on);
    else if (action == u"WPI_STRIKEOUT")
        change.setFontStrikeOut(on);
    else if (action == u"WPI_SUPER")
        change.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript
                                       : QTextCharFormat::AlignNormal);
    else if (action == u"WPI_SUB")
        change.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript
                                       : QTextCharFormat::AlignNormal);
    return change;
}

// The undo kind is set before the merge, the order every caller in this file keeps.
void applyCharFormat(RichEdit *editor, const QTextCharFormat &change)
{
    editor->setPendingUndoKind(UndoKinds::AttributeModification);
    editor->mergeCurrentCharFormat(change);
}

// Binds a combo box to the editor: it shows the format at the cursor now and whenever that
// changes.
template<typename Combo>
void followCharFormat(Combo *combo,
                      QPointer<RichEdit> &boundEditor,
                      RichEdit *editor,
                      void (Combo::*showCurrent)())
{
    // The stored pointer lets showCurrent return early once the editor is gone; the direct call
    // shows the current format without waiting for the first change.
    boundEditor = editor;
    QObject::connect(editor, &QTextEdit::currentCharFormatChanged, combo, showCurrent);
    (combo->*showCurrent)();
}

// An editable combo box chooses the item that its text names when it loses the focus; the
// tool panel's boxes apply typed text only when asked to.
void keepTypedTextOnLeaving(QComboBox &combo)
{
    // Removes every connection from the line edit's editingFinished to the combo, so leaving the
    // box picks no item; Enter is handled in keyPressEvent, and for the size box Tab in
    // focusOutEvent.
    QObject::disconnect(combo.lineEdit(), &QLineEdit::editingFinished, &combo, nullptr);
}

// A click into the box selects its whole text, once the click itself has placed the cursor.
void selectTextOnClick(QComboBox &combo, const QFocusEvent &event)
{
    // The zero-delay timer runs selectAll after the mouse press has been handled; selecting at
    // once would be undone when the click places the cursor.
    if (event.reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, combo.lineEdit(), &QLineEdit::selectAll);
}

// The focus left for the box's own list or another window: typing may go on on return.
bool isPassingLeave(const QFocusEvent &event)
{
    return event.reason() == Qt::PopupFocusReason || event.reason() == Qt::ActiveWindowFocusReason;
}

// Enter or Return without modifiers: the typed text is meant.
bool isTextConfirmation(const QKeyEvent &key)
{
    // The keypad modifier is masked out, so keypad Enter counts, while Shift+Return or Ctrl+Enter
    // do not.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
           && !(key.modifiers() & ~Qt::KeypadModifier);
}

} // namespace

RichToolPanel::RichToolPanel(RichEdit *editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &RichToolPanel::updateStates);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &RichToolPanel::updateStates);
    connect(editor, &QTextEdit::selectionChanged, this, &RichToolPanel::updateStates);
    // Paragraph formats change without a cursor move (shortcuts, dialogs, undo).
    connect(editor->document(),
            &QTextDocument::contentsChanged,
            this,
            &RichToolPanel::updateStates);
    // Asking the clipboard may wait for another program: it is asked when it changes, not on
    // every cursor move.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // The only place besides the constructor where m_canPaste changes; isEnabled reads the
        // cached value.
        m_canPaste = m_editor->canPaste();
        updateStates();
    });
    // The clipboard signal fires only on later changes, so the starting state is read here.
    m_canPaste = editor->canPaste();
}

QStringList RichToolPanel::actionNames()
{
    QStringList names;
    for (const ToolAction &action : actions)
        names << QString::fromUtf16(action.name);
    return names;
}

QIcon RichToolPanel::glyph(const QString &actionName)
{
    const ToolAction *action = findAction(actionName);
    return action ? IconTheme::icon(QString::fromUtf16(action->icon)) : QIcon();
}

void RichToolPanel::bind(QAbstractButton *button, const QString &actionName)
{
    // Checked before anything is stored, so an unknown name leaves the panel unchanged.
    if (!findAction(actionName))
        throw ScribletError(QStringLiteral("Unknown tool action %1").arg(actionName));
    m_actions.insert(button, actionName);
    // A picture the caller has already set is kept.
    if (button->icon().isNull())
        button->setIcon(glyph(actionName));
    button->setCheckable(isToggle(actionName));
    connect(button, &QAbstractButton::clicked, this, [this, actionName] {
        trigger(actionName);
        // The focus goes back to the editor, so typing goes on after a click on a tool button.
        m_editor->setFocus();
    });
    connect(button, &QObject::destroyed, this, [this, button] {
        // Removes by pointer value only, so that updateStates never touches a destroyed button.
        m_actions.remove(static_cast<QAbstractButton *>(button));
    });
    // A newly bound button shows its state at once rather than after the next editor change.
    updateStates();
}

QString RichToolPanel::actionOf(const QAbstractButton *button) const
{
    // The hash key is a non-const pointer, so the const_cast is needed for the lookup; an unbound
    // button gives an empty string.
    return m_actions.value(const_cast<QAbstractButton *>(button));
}

void RichToolPanel::setAutoEnabling(bool on)
{
    m_autoEnabling = on;
    updateStates();
}

void RichToolPanel::setFlatLook(QAbstractButton *button, bool flat)
{
    // Only a QToolButton has the auto-raise look; any other button is left as it is.
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setAutoRaise(flat);
}

void RichToolPanel::setFlat(bool flat)
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        setFlatLook(it.key(), flat);
}

void RichToolPanel::trigger(const QString &action)
{
    // Alignments are tested first, so the toggle branch sees only character actions; a name
    // matching no branch does nothing but refresh the buttons.
    if (const Qt::Alignment alignment = alignmentOf(action))
        m_editor->setCurrentParagraphAlignment(alignment);
    else if (isToggle(action))
        applyCharFormat(m_editor, toggled(m_editor->currentCharFormat(), action));
    else if (action == u"WPI_CUT") {
        // Only cut sets an undo kind; copy changes no text, and paste is left to the editor.
        m_editor->setPendingUndoKind(UndoKinds::Cut);
        m_editor->cut();
    } else if (action == u"WPI_COPY")
        m_editor->copy();
    else if (action == u"WPI_PASTE")
        m_editor->paste();
    else if (action == u"WPI_FIND")
        m_editor->showFindDialog();
    else if (action == u"WPI_REPLACE")
        m_editor->showReplaceDialog();
    else if (action == u"WPI_SelAll")
        m_editor->selectAll();
    else if (action == u"WPI_HideSel")
        m_editor->hideSelection();
    else if (action == u"WPI_PRINTSETUP")
        emit printSetupRequested();
    // Refreshed here as well because copy, print set-up and the dialogs change nothing that fires
    // the editor's signals.
    updateStates();
}

bool RichToolPanel::isEnabled(const QString &action) const
{
    // Cut, copy and hide-selection need a selection; paste needs pasteable clipboard content and a
    // writable editor; every other action stays enabled.
    const bool selection = m_editor->textCursor().hasSelection();
    if (action == u"WPI_CUT" || action == u"WPI_COPY" || action == u"WPI_HideSel")
        return selection;
    if (action == u"WPI_PASTE")
        return m_canPaste && !m_editor->isReadOnly();
    return true;
}

bool RichToolPanel::isDown(const QString &action) const
{
    if (const Qt::Alignment alignment = alignmentOf(action)) {
        const Qt::Alignment current = m_editor->currentParagraphAlignment();
        // Left shows down whenever centre, right and justify are all clear, so an alignment
        // without any horizontal flag also shows Left down.
        return alignment == Qt::AlignLeft
                       ? !(current & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify))
                       : bool(current & alignment);
    }
    // Actions that are neither alignments nor character toggles get false, though only checkable
    // buttons ever ask.
    return characterState(m_editor->currentCharFormat(), action);
}

void RichToolPanel::updateStates()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        QAbstractButton *button = it.key();
        // With auto-enabling off every button is enabled; the checked state is still updated.
        button->setEnabled(!m_autoEnabling || isEnabled(it.value()));
        if (button->isCheckable())
            button->setChecked(isDown(it.value()));
    }
}

// --- combo boxes ----------------------------------------------------------------------------

RichFontNameCombo::RichFontNameCombo(QWidget *parent)
    : QFontComboBox(parent)
{
    // Both scalable and non-scalable fonts are listed, so every installed family can be chosen.
    setFontFilters(QFontComboBox::ScalableFonts | QFontComboBox::NonScalableFonts);
    // Typed names never become new list items.
    setInsertPolicy(QComboBox::NoInsert);
    keepTypedTextOnLeaving(*this);
    connect(this, &QComboBox::textActivated, this, &RichFontNameCombo::apply);
}

void RichFontNameCombo::setEditor(RichEdit *editor)
{
    followCharFormat(this, m_editor, editor, &RichFontNameCombo::showCurrent);
}

void RichFontNameCombo::showCurrent()
{
    if (!m_editor)
        return;
    // A format that sets no family gives an empty list, and the document's default family is shown
    // instead.
    const QStringList families = m_editor->currentCharFormat().fontFamilies().toStringList();
    const QString family
            = families.isEmpty() ? m_editor->document()->defaultFont().family() : families.first();
    // The combo's signals are blocked while the display is set from code, so the change is not
    // taken for a choice.
    const QSignalBlocker block(this);
    setCurrentFont(QFont(family));
    // The family is written into the line edit as well, so the name shows even if setCurrentFont
    // selects no item for it.
    if (lineEdit())
        lineEdit()->setText(family);
}

void RichFontNameCombo::keyPressEvent(QKeyEvent *event)
{
    // While the list is open, Enter goes to the list; only a confirmation with the list closed
    // applies the typed text.
    if (!isTextConfirmation(*event) || view()->isVisible()) {
        QFontComboBox::keyPressEvent(event);
        return;
    }
    // If no installed name matches, apply returns before moving the focus, so the box keeps it for
    // correction.
    apply(currentText());
    event->accept();
}

void RichFontNameCombo::focusInEvent(QFocusEvent *event)
{
    QFontComboBox::focusInEvent(event);
    selectTextOnClick(*this, *event);
}

// A name typed but not applied gives way to the font at the cursor again.
void RichFontNameCombo::focusOutEvent(QFocusEvent *event)
{
    QFontComboBox::focusOutEvent(event);
    // After a popup or a window switch the typed text stays, so typing can go on on return.
    if (!isPassingLeave(*event))
        showCurrent();
}

void RichFontNameCombo::apply(const QString &name)
{
    // MatchFixedString compares case-insensitively after trimming, so " arial" finds "Arial", and
    // the list's spelling is what gets applied.
    const int index = findText(name.trimmed(), Qt::MatchFixedString);
    if (!m_editor || index < 0)
        return;
    const QString family = itemText(index);
    QTextCharFormat change;
    change.setFontFamilies({family});
    applyCharFormat(m_editor, change);
    showCurrent();
    m_editor->setFocus();
}

RichFontSizeCombo::RichFontSizeCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    keepTypedTextOnLeaving(*this);
    // textEdited fires only for user edits, not for setEditText in showCurrent, so m_typed marks
    // typing alone.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    // The items carry a leading blank, which showCurrent reproduces so that findText matches them.
    for (int size = 8; size <= 72; ++size)
        addItem(QLatin1Char(' ') + QString::number(size));
    // A size picked from the list applies at once; the focus moves to the editor only if the text
    // was a valid size.
    connect(this, &QComboBox::textActivated, this, [this](const QString &text) {
        if (apply(text))
            m_editor->setFocus();
    });
}

void RichFontSizeCombo::setEditor(RichEdit *editor)
{
    followCharFormat(this, m_editor, editor, &RichFontSizeCombo::showCurrent);
}

void RichFontSizeCombo::showCurrent()
{
    if (!m_editor)
        return;
    double size = m_editor->currentCharFormat().fontPointSize();
    // An unset size reads as 0, so the document's default size is shown.
    if (size <= 0)
        size = m_editor->document()->defaultFont().pointSizeF();
    // The size is rounded to match the items: 10.5 gives " 11", selecting that item; 100 gives "
    // 100", which findText misses, so the index becomes -1 and only the edit text shows it.
    const QString text = QLatin1Char(' ') + QString::number(qRound(size));
    const QSignalBlocker block(this);
    const int index = findText(text);
    setCurrentIndex(index);
    setEditText(text);
    // The shown text now mirrors the cursor, so it no longer counts as typed.
    m_typed = false;
}

void RichFontSizeCombo::keyPressEvent(QKeyEvent *event)
{
    if (!isTextConfirmation(*event) || view()->isVisible()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (apply(currentText()))
        m_editor->setFocus();
    // Accepted even when apply fails, so the key goes no further and the invalid text stays for
    // correction.
    event->accept();
}

void RichFontSizeCombo::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    selectTextOnClick(*this, *event);
}

// Tab takes a typed size along and the focus goes on to the next control; otherwise a size
// typed but not applied gives way to the size at the cursor again.
void RichFontSizeCombo::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Without typing since the last showCurrent there is nothing to apply or to restore.
    if (!m_typed)
        return;
    const bool tab
            = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Tab with a valid size applies it and lets the focus move on; typing "abc" then Tab fails to
    // apply and, not being a passing leave, brings back the size at the cursor.
    if (!(tab && apply(currentText())) && !isPassingLeave(*event))
        showCurrent();
}

bool RichFontSizeCombo::apply(const QString &text)
{
    bool ok = false;
    // Trimming lets " 12" from the list and "12" typed both parse; fractions such as "12.5" are
    // accepted.
    const double size = text.trimmed().toDouble(&ok);
    // A size outside 1 to 1638 inclusive, or text that is no number, is rejected without changing
    // the editor.
    if (!m_editor || !ok || size < 1 || size > 1638)
        return false;
    QTextCharFormat change;
    change.setFontPointSize(size);
    applyCharFormat(m_editor, change);
    // Shows the applied size and clears m_typed, so the following focus-out restores nothing.
    showCurrent();
    return true;
}

RichColorCombo::RichColorCombo(Kind kind, QWidget *parent)
    : QComboBox(parent)
    , m_kind(kind)
{
    // The item indices are those StandardColors::color maps back to colours in apply.
    StandardColors::fill(this);
    // activated fires only for a user's choice, not for setCurrentIndex in showCurrent.
    connect(this, &QComboBox::activated, this, &RichColorCombo::apply);
}

void RichColorCombo::setEditor(RichEdit *editor)
{
    followCharFormat(this, m_editor, editor, &RichColorCombo::showCurrent);
}

void RichColorCombo::showCurrent()
{
    if (!m_editor)
        return;
    const QTextCharFormat format = m_editor->currentCharFormat();
    int index = -1;
    // Text without a foreground brush shows item 0; a background without a brush shows white.
    if (m_kind == Kind::Text)
        index = format.foreground().style() == Qt::NoBrush
                        ? 0
                        : StandardColors::indexOf(format.foreground().color());
    else
        index = format.background().style() == Qt::NoBrush
                        ? StandardColors::indexOf(Qt::white)
                        : StandardColors::indexOf(format.background().color());
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

void RichColorCombo::apply(int index)
{
    // An index of -1, meaning no item, changes nothing.
    if (!m_editor || index < 0)
        return;
    QTextCharFormat change;
    if (m_kind == Kind::Text)
        change.setForeground(StandardColors::color(index));
    else
        change.setBackground(StandardColors::color(index));
    applyCharFormat(m_editor, change);
    m_editor->setFocus();
}
