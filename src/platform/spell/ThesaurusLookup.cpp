/*
 * Finds the word to look up, shows the thesaurus dialog for it, and writes the chosen replacement
 * back over that word. run gets the selection, or the word around the cursor, from wordCursor. It
 * wraps the thesaurus in a lookup that tries the word itself first and then each stem in turn, and
 * hands that lookup to the dialog. The word's text is replaced only when the dialog is accepted.
 * The new text is cased like the original by matchCase and takes the format of the word's first
 * character.
 */
#include "ThesaurusLookup.h"

#include "SpellWords.h"
#include "Thesaurus.h"
#include "ThesaurusDialog.h"

#include <QTextBlock>
#include <QTextEdit>

namespace ThesaurusLookup {

namespace {

// The selection, or the word around the cursor.
QTextCursor wordCursor(const QTextEdit &editor)
{
    QTextCursor cursor = editor.textCursor();
    if (cursor.hasSelection())
        return cursor;
    const QTextBlock block = cursor.block();
    // positionInBlock is the cursor's offset inside the paragraph, so the range found is relative
    // to the block and is shifted by block.position() into document positions.
    const SpellWords::Range range = SpellWords::wordAt(block.text(), cursor.positionInBlock());
    // The anchor goes to the word's start and the cursor then extends to its end. An empty range
    // leaves a cursor with no selection, which run treats as nothing to replace.
    cursor.setPosition(block.position() + range.start);
    cursor.setPosition(block.position() + range.start + range.length, QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

QString matchCase(const QString &replacement, const QString &original)
{
    if (original.isEmpty() || replacement.isEmpty())
        return replacement;
    // Only an original of two or more characters written in capitals makes the whole replacement
    // upper case: "HAPPY" gives "GLAD". A single capital such as "I" falls to the first-letter
    // rule. Text with no cased letters is not counted as capitals, because it equals its own lower
    // case.
    if (original.size() > 1 && original == original.toUpper() && original != original.toLower())
        return replacement.toUpper();
    if (original.front().isUpper())
        return replacement.front().toUpper() + replacement.mid(1);
    return replacement;
}

void run(QTextEdit &editor,
         Thesaurus &thesaurus,
         const std::function<QStringList(const QString &)> &stems,
         QWidget *parent)
{
    QTextCursor cursor = wordCursor(editor);
    const QString word = cursor.selectedText().trimmed();
    auto lookup = [&thesaurus, &stems](const QString &text) {
        QList<Thesaurus::Meaning> meanings = thesaurus.lookup(text);
        // Stems are tried only when the word itself has no entry, and the first stem that has
        // meanings wins. An empty stems function skips the fallback.
        if (meanings.isEmpty() && stems)
            for (const QString &stem : stems(text)) {
                meanings = thesaurus.lookup(stem);
                if (!meanings.isEmpty())
                    break;
            }
        return meanings;
    };
    thesaurus.lookup(QStringLiteral("a")); // loads the files; an error ends the lookup here
    ThesaurusDialog dialog(lookup, word, parent);
    dialog.setObjectName(QStringLiteral("ThesaurusDialog"));
    // An empty word cursor has no selection, so nothing is replaced even when the dialog was
    // accepted.
    if (dialog.exec() != QDialog::Accepted || !cursor.hasSelection())
        return;
    QTextCursor first(cursor.document());
    // A cursor's char format is that of the character before it, so a position one past the
    // selection's start reads the format of the word's first character.
    first.setPosition(cursor.selectionStart() + 1);
    const QTextCharFormat format = first.charFormat();
    cursor.insertText(matchCase(dialog.replacement(), word), format);
    editor.setTextCursor(cursor);
}

} // namespace ThesaurusLookup
