#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

class QContextMenuEvent;
class QMenu;
class QTextBlock;
class RichEdit;
class SpellCheck;
class SpellMarkOverlay;

// Live checking: misspelled words of the editor get a red wavy underline once they are
// completed. The marks are kept beside the paragraphs and drawn over the view; they are not
// part of the text, so they are neither saved, printed nor undone, and do not change the
// modified flag. Changed paragraphs are checked at once; a new document or a new verdict
// (ignored or added words) is checked visible part first, the rest a little at a time.
// A right-click on a marked word offers suggestions, Ignore All and Add to Dictionary.
class LiveSpellInterface : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxMenuSuggestions = 10;

    struct Mark
    {
        int start = 0; // in the paragraph
        int length = 0;
    };

    LiveSpellInterface(RichEdit &editor, SpellCheck &spell, QObject *parent = nullptr);
    ~LiveSpellInterface() override;

    // The switch. On: the dictionaries load (failing that it stays off) and every word is
    // checked; off: every mark goes. Setting the current state refreshes the marks.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    QList<Mark> marks(const QTextBlock &block) const;
    // True while paragraphs wait for their first check.
    bool isSweeping() const { return m_sweep.isActive(); }

    // The menu a right-click at a viewport point shows; nullptr when no marked word is there.
    QMenu *menuAt(const QPoint &viewportPoint, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onContentsChange(int from, int removed, int added);
    void onCursorMoved();
    void checkBlock(const QTextBlock &block, bool spareWordAtCursor);
    bool isChecked(const QTextBlock &block) const;
    void startSweep();
    void sweepStep();
    void clearMarks();
    void repaintBlock(const QTextBlock &block);
    void replaceWord(QTextCursor word, const QString &replacement);

    RichEdit &m_editor;
    SpellCheck &m_spell;
    bool m_active = false;
    int m_revision = -1;
    QPointer<SpellMarkOverlay> m_overlay;
    QTimer m_sweep;
    QTextCursor m_sweepAt;    // paragraphs before it are checked
    QTextCursor m_sparedWord; // in the paragraph whose word at the cursor was spared
    QMetaObject::Connection m_contentsConnection;
    QMetaObject::Connection m_cursorConnection;
};
