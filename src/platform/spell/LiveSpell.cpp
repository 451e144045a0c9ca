/*
 * Marks misspelled words in a RichEdit while it is being edited and offers corrections from a
 * context menu. Each paragraph stores its marks and the checker revision they were made with as
 * block user data; it counts as checked only while that revision equals m_revision. Small edits
 * are checked at once, while large ones and revision changes go to a zero-interval timer sweep
 * that works a few milliseconds at a time, visible paragraphs first. A transparent overlay on the
 * viewport draws the marks, and an event filter resizes it and shows the menu. setActive(true)
 * does nothing without a dictionary; turning it off removes the overlay, the connections and all
 * marks.
 */
#include "LiveSpell.h"

#include "ErrorReport.h"
#include "RichEdit.h"
#include "SpellCheck.h"
#include "SpellWords.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>

namespace {

// Paragraphs changed together above this many are left to the sweep.
constexpr int checkAtOnceBlocks = 3;
// Time a sweep step may take before the window answers again.
constexpr int sweepStepMs = 4;

// The marks of a paragraph and the checker's revision they were made with.
class SpellMarks : public QTextBlockUserData
{
public:
    QList<LiveSpellInterface::Mark> marks;
    int revision = -1;
};

// dynamic_cast makes a block carrying user data of another kind read as having no marks.
SpellMarks *marksOf(const QTextBlock &block)
{
    return dynamic_cast<SpellMarks *>(block.userData());
}

} // namespace

// Draws the marks of the visible paragraphs over the editor's view; mouse events pass
// through to the editor.
class SpellMarkOverlay : public QWidget
{
public:
    SpellMarkOverlay(RichEdit &editor, LiveSpellInterface &live)
        : QWidget(editor.viewport())
        , m_editor(editor)
        , m_live(live)
    {
        setObjectName(QStringLiteral("SpellMarkOverlay"));
        // Mouse events pass to the editor beneath and no background is painted, so only the marks
        // cover the text.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The overlay is sized to the viewport here and again on each viewport resize in
        // eventFilter.
        resize(editor.viewport()->size());
        show();
    }

    static QColor markColor() { return QColor(Qt::red); }

    // The viewport rectangle a paragraph covers.
    QRect blockRect(const QTextBlock &block) const
    {
        const QRectF rect = m_editor.document()->documentLayout()->blockBoundingRect(block);
        return QRectF(m_editor.documentToViewport(rect.topLeft()),
                      m_editor.documentToViewport(rect.bottomRight()))
                .toAlignedRect()
                .adjusted(-2, -2, 2, 4);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setPen(QPen(markColor(), 1));
        const QRect area = event->rect();
        // Painting starts at the paragraph at the top of the damaged area, stepping back one
        // paragraph so a wave hanging below the previous paragraph's last line is redrawn too.
        QTextBlock block
                = m_editor.cursorAtViewportPoint(QPointF(width() / 2.0, area.top())).block();
        if (block.previous().isValid())
            block = block.previous();
        for (; block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            if (!layout || layout->lineCount() == 0)
                break; // not laid out yet: nothing below is on screen
            const QPointF top = m_editor.documentToViewport(layout->position());
            if (top.y() > area.bottom())
                break;
            for (const LiveSpellInterface::Mark &mark : m_live.marks(block))
                drawMark(painter, area, *layout, mark);
        }
    }

private:
    // Only the lines in the painted area are measured: measuring a line the view has not
    // drawn since it was laid out shapes its paragraph again.
    void drawMark(QPainter &painter,
                  const QRect &area,
                  const QTextLayout &layout,
                  const LiveSpellInterface::Mark &mark)
    {
        const int end = mark.start + mark.length;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const int lineEnd = line.textStart() + line.textLength();
            // Lines that do not touch the mark are skipped. A mark at 5 with length 5 ends at 10,
            // so it skips a line covering 0 to 4, which ends at 5, and is drawn on a line starting
            // at 5.
            if (lineEnd <= mark.start || line.textStart() >= end)
                continue;
            const QPointF lineTop = layout.position() + line.position();
            const double top = m_editor.documentToViewport(lineTop).y();
            const double bottom
                    = m_editor.documentToViewport(lineTop + QPointF(0, line.height())).y();
            // Lines outside the painted area, using the same margins as blockRect, are not
            // measured.
            if (bottom + 4 < area.top() || top - 2 > area.bottom())
                continue;
            // The mark is clipped to the line, so a word wrapped across lines gets one wave per
            // line.
            const qreal x1 = line.cursorToX(qMax(mark.start, line.textStart()));
            const qreal x2 = line.cursorToX(qMin(end, lineEnd));
            const qreal y = line.y() + line.ascent() + 2;
            const QPointF left = m_editor.documentToViewport(layout.position() + QPointF(x1, y));
            const QPointF right = m_editor.documentToViewport(layout.position() + QPointF(x2, y));
            drawWave(painter, left, right.x());
        }
    }

    // A zigzag of whole pixels, crisp at any zoom.
    static void drawWave(QPainter &painter, QPointF from, qreal toX)
    {
        const QPoint start = from.toPoint();
        QPolygon wave;
        // Points every 2 pixels alternate one pixel below and above the start: from x 10 to 15 the
        // points fall at 10, 12 and 14, at y+1, y-1 and y+1.
        for (int x = start.x(), i = 0; x <= qRound(toX); x += 2, ++i)
            wave << QPoint(x, start.y() + (i % 2 ? -1 : 1));
        painter.drawPolyline(wave);
    }

    RichEdit &m_editor;
    LiveSpellInterface &m_live;
};

LiveSpellInterface::LiveSpellInterface(RichEdit &editor, SpellCheck &spell, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_spell(spell)
{
    m_sweep.setInterval(0);
    // With a zero interval, each sweep step runs once pending events have been handled.
    connect(&m_sweep, &QTimer::timeout, this, guarded([this] { sweepStep(); }));
}

LiveSpellInterface::~LiveSpellInterface()
{
    delete m_overlay;
}

void LiveSpellInterface::setActive(bool active)
{
    if (active) {
        try {
            // checker() is called only to see whether it throws; a failure leaves the interface
            // inactive.
            m_spell.checker();
        } catch (const std::exception &) {
            active = false; // no dictionary: nothing to mark with
        }
    }
    if (active == m_active) {
        // Calling again with the same state rechecks every paragraph when the checker's revision
        // has moved.
        if (active && m_revision != m_spell.checker().revision())
            startSweep();
        if (m_overlay)
            m_overlay->update();
        return;
    }
    m_active = active;
    if (!active) {
        disconnect(m_contentsConnection);
        disconnect(m_cursorConnection);
        m_editor.viewport()->removeEventFilter(this);
        m_editor.removeEventFilter(this);
        m_sweep.stop();
        delete m_overlay;
        clearMarks();
        return;
    }
    m_overlay = new SpellMarkOverlay(m_editor, *this);
    m_editor.viewport()->installEventFilter(this);
    m_contentsConnection = connect(m_editor.document(),
                                   &QTextDocument::contentsChange,
                                   this,
                                   guarded([this](int from, int removed, int added) {
                                       onContentsChange(from, removed, added);
                                   }));
    m_cursorConnection
            = connect(&m_editor, &QTextEdit::cursorPositionChanged, this, guarded([this] {
                  onCursorMoved();
              }));
    // The sweep checks every paragraph afresh, starting from the top.
    startSweep();
}

QList<LiveSpellInterface::Mark> LiveSpellInterface::marks(const QTextBlock &block) const
{
    const SpellMarks *data = marksOf(block);
    return data ? data->marks : QList<Mark>();
}

bool LiveSpellInterface::isChecked(const QTextBlock &block) const
{
    const SpellMarks *data = marksOf(block);
    // A paragraph without marks data, or with marks from another revision, is checked again by the
    // sweep.
    return data && data->revision == m_revision;
}

void LiveSpellInterface::onContentsChange(int from, int removed, int added)
{
    QTextDocument *document = m_editor.document();
    // Only a word being typed waits for its end.
    const bool typing = added == 1 && removed == 0;
    const QTextBlock first = document->findBlock(from);
    const QTextBlock last = document->findBlock(from + added);
    if (!first.isValid())
        return;
    // Changes spanning fewer than 3 paragraph steps are checked at once. A change from paragraph 4
    // to 6 checks 4, 5 and 6 now, while one from 4 to 7, or one reaching past the end, goes to the
    // sweep.
    if (last.isValid() && last.blockNumber() - first.blockNumber() < checkAtOnceBlocks) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            checkBlock(block, typing);
            if (block == last)
                break;
        }
        return;
    }
    // A large change (a document read in, a paste): checked visible part first.
    if (!m_sweep.isActive() || from < m_sweepAt.position())
        m_sweepAt.setPosition(from);
    // Revision -1 makes these paragraphs unchecked while their old marks stay on screen until they
    // are rechecked.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (auto *data = marksOf(block))
            data->revision = -1;
        if (block == last)
            break;
    }
    m_sweep.start();
}

// A word is completed when the cursor leaves it.
void LiveSpellInterface::onCursorMoved()
{
    // m_sparedWord is set by checkBlock only when it passed over a misspelled word at the cursor.
    if (m_sparedWord.isNull())
        return;
    const QTextBlock block = m_sparedWord.block();
    // The cursor is cleared before the check, which may set it again if the cursor still ends a
    // wrong word in that paragraph.
    m_sparedWord = QTextCursor();
    if (block.isValid())
        checkBlock(block, true);
}

void LiveSpellInterface::checkBlock(const QTextBlock &block, bool spareWordAtCursor)
{
    SpellChecker &checker = m_spell.checker();
    const QString text = block.text();
    const QTextCursor cursor = m_editor.textCursor();
    SpellWords::Range spared{-1, 0};
    // A word is spared only when the cursor, without a selection, sits right at its end in this
    // paragraph. With the cursor after "helo" the word is spared; with the cursor between "he" and
    // "lo" it is marked.
    if (spareWordAtCursor && cursor.block() == block && !cursor.hasSelection()) {
        const SpellWords::Range word = SpellWords::wordAt(text, cursor.positionInBlock());
        if (word.length > 0 && word.start + word.length == cursor.positionInBlock())
            spared = word;
    }
    QList<Mark> marks;
    for (const SpellWords::Word &word : SpellWords::scan(text, m_spell.options())) {
        if (checker.isCorrect(word.text))
            continue;
        // With no spared word the range is start -1 and length 0, so this test never matches.
        if (word.start >= spared.start && word.start < spared.start + spared.length) {
            // The cursor is remembered so onCursorMoved checks this paragraph again once the
            // cursor moves.
            m_sparedWord = cursor;
            continue;
        }
        marks.append({word.start, word.length});
    }
    auto *data = marksOf(block);
    // Marks are compared by start and length, so only paragraphs whose marks moved or changed are
    // repainted.
    const bool changed = !data || data->marks.size() != marks.size()
                         || !std::equal(marks.cbegin(),
                                        marks.cend(),
                                        data->marks.cbegin(),
                                        [](const Mark &a, const Mark &b) {
                                            return a.start == b.start && a.length == b.length;
                                        });
    if (!data) {
        data = new SpellMarks;
        QTextBlock target = block;
        // The copy is needed because setUserData is not const; the document then owns the data.
        target.setUserData(data);
    }
    data->marks = marks;
    data->revision = checker.revision();
    // This keeps m_revision in step with the checker, so isChecked compares against the latest
    // revision.
    m_revision = data->revision;
    if (changed)
        repaintBlock(block);
}

void LiveSpellInterface::repaintBlock(const QTextBlock &block)
{
    // Nothing is repainted without an overlay or when the paragraph has no lines yet; its marks
    // are drawn whenever it is painted later.
    if (!m_overlay || !block.layout() || block.layout()->lineCount() == 0)
        return;
    const QRect rect = m_overlay->blockRect(block).intersected(m_overlay->rect());
    if (!rect.isEmpty())
        m_overlay->update(rect);
}

void LiveSpellInterface::startSweep()
{
    // Taking the current revision makes every stored revision that differs stale, so the sweep
    // rechecks those paragraphs from position 0.
    m_revision = m_spell.checker().revision();
    m_sweepAt = QTextCursor(m_editor.document());
    m_sweepAt.setPosition(0);
    m_sweep.start();
}

// Checks paragraphs for a few milliseconds: those on screen first, then in order.
void LiveSpellInterface::sweepStep()
{
    QElapsedTimer clock;
    clock.start();
    // The first pass walks down from the top visible paragraph until one starts below the viewport
    // or is not laid out.
    QTextBlock block = m_editor.cursorAtViewportPoint(QPointF(0, 0)).block();
    const int bottom = m_editor.viewport()->height();
    for (; block.isValid() && clock.elapsed() < sweepStepMs; block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0
            || m_editor.documentToViewport(layout->position()).y() > bottom)
            break;
        if (!isChecked(block))
            checkBlock(block, true);
    }
    // The second pass continues in document order from m_sweepAt, sharing the same 4 ms budget.
    block = m_sweepAt.block();
    for (; block.isValid() && clock.elapsed() < sweepStepMs; block = block.next())
        if (!isChecked(block))
            checkBlock(block, true);
    // An invalid block means the sweep reached the end of the document; otherwise the next step
    // resumes at the block where time ran out.
    if (!block.isValid()) {
        m_sweep.stop();
        return;
    }
    m_sweepAt.setPosition(block.position());
}

void LiveSpellInterface::clearMarks()
{
    for (QTextBlock block = m_editor.document()->begin(); block.isValid(); block = block.next())
        if (marksOf(block))
            block.setUserData(nullptr);
    m_sparedWord = QTextCursor();
    m_editor.viewport()->update();
}

QMenu *LiveSpellInterface::menuAt(const QPoint &viewportPoint, QWidget *parent)
{
    const QTextCursor at = m_editor.cursorAtViewportPoint(viewportPoint);
    const QTextBlock block = at.block();
    const int position = at.positionInBlock();
    for (const Mark &mark : marks(block)) {
        // A click hits a mark when it lies within the word or just after its last character: a
        // mark at 3 with length 4 matches positions 3 to 7.
        if (position < mark.start || position > mark.start + mark.length)
            continue;
        // The cursor keeps the word's range for the suggestion actions that replace it later.
        QTextCursor word(block);
        word.setPosition(block.position() + mark.start);
        word.setPosition(block.position() + mark.start + mark.length, QTextCursor::KeepAnchor);
        const QString text = word.selectedText();
        auto *menu = new QMenu(parent);
        menu->setObjectName(QStringLiteral("LiveSpellMenu"));
        const QStringList suggestions = m_spell.checker().suggestions(text, MaxMenuSuggestions);
        for (const QString &suggestion : suggestions)
            connect(menu->addAction(suggestion),
                    &QAction::triggered,
                    this,
                    guarded([this, word, suggestion] { replaceWord(word, suggestion); }));
        if (suggestions.isEmpty())
            menu->addAction(QStringLiteral("(no suggestions)"))->setEnabled(false);
        menu->addSeparator();
        QAction *ignore = menu->addAction(QStringLiteral("Ignore All"));
        ignore->setObjectName(QStringLiteral("LiveIgnoreAll"));
        connect(ignore, &QAction::triggered, this, guarded([this, text] {
                    m_spell.checker().ignoreAll(text);
                    // Both Ignore All and Add to Dictionary restart the sweep, so paragraphs are
                    // rechecked once the checker's revision has moved.
                    startSweep();
                }));
        QAction *add = menu->addAction(QStringLiteral("Add to Dictionary"));
        add->setObjectName(QStringLiteral("LiveAddToDictionary"));
        connect(add, &QAction::triggered, this, guarded([this, text] {
                    m_spell.checker().addUserWord(text);
                    startSweep();
                }));
        return menu;
    }
    return nullptr;
}

// One undo step, in the word's own character format.
void LiveSpellInterface::replaceWord(QTextCursor word, const QString &replacement)
{
    QTextCursor first(word.document());
    // The format is read one character into the word because a cursor's format is that of the
    // character before it, here the word's first character.
    first.setPosition(word.selectionStart() + 1);
    word.insertText(replacement, first.charFormat());
    // After insertText the cursor sits after the replacement and becomes the editor's cursor.
    m_editor.setTextCursor(word);
}

bool LiveSpellInterface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor.viewport()) {
        if (event->type() == QEvent::Resize && m_overlay)
            m_overlay->resize(m_editor.viewport()->size());
        if (event->type() == QEvent::ContextMenu) {
            const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            QMenu *menu = menuAt(menuEvent->pos(), &m_editor);
            if (menu) {
                // The menu deletes itself once closed, and returning true stops the editor's own
                // context menu.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(menuEvent->globalPos());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
