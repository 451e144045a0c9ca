#pragma once

#include "ParagraphImages.h"

#include <private/qfixed_p.h>
#include <private/qtextdocumentlayout_p.h>

#include <QBasicTimer>
#include <QTextBlockFormat>

class QElapsedTimer;

// Qt's paged document layout, with lazy, incremental pagination for the documents a letter is
// made of (paragraphs and inline pictures on pages; no tables, floats, lists or right-to-left
// text). A change breaks the lines of the paragraphs it touched and moves the paragraphs after
// them down the pages only as far as needed: until one stands where it stood, or past the page
// after the change. The rest is moved in slices of a few milliseconds once typing pauses;
// drawing, hit testing and positions asked for below that point lay out what they need first,
// and the page count and document size finish the whole document. Lines are broken and placed
// by Qt's rules, so the pages are the ones Qt's layout makes from scratch. Other documents go
// to Qt's layout.
class EditingLayout : public QTextDocumentLayout
{
    Q_OBJECT
    Q_PROPERTY(bool paginating READ isPaginating)
    Q_PROPERTY(qint64 paragraphImageBytes READ paragraphImageBytes)
public:
    explicit EditingLayout(QTextDocument *document);

    // How many changes moved nothing after the paragraphs they touched.
    int quickChanges() const { return m_quickChanges; }
    // Whether pages below the last change are still to be laid out again.
    bool isPaginating() const { return m_ownLayout && m_frontier >= 0; }
    // The memory the images of paragraphs shown take (see ParagraphImages).
    qint64 paragraphImageBytes() const { return m_images.bytes(); }
    // Lays out the rest of the document now.
    void finishPagination();

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int oldLength, int length) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Where the flow of paragraphs stands between two of them.
    struct Flow
    {
        QFixed y;
        QFixed pageBottom;
        bool hasPrevious = false;
        QTextBlockFormat previousFormat;
    };
    // The page and frame measures every paragraph is placed by.
    struct Frame
    {
        QFixed left;
        QFixed right;
        QFixed top;
        QFixed bottom; // below the last paragraph
        QFixed pageHeight;
        QFixed pageTopMargin;
        QFixed pageBottomMargin;
    };
    // How far a run of the flow goes.
    struct Reach
    {
        int lastChangedBlock = -1; // not settled before this paragraph is done
        int throughBlock = -1;     // no stop before this paragraph is done
        QFixed stopY = QFIXED_MAX; // stop before a paragraph that starts below this
        int stopPagesAfter = -1;   // or this many pages below the last changed paragraph
        const QElapsedTimer *clock = nullptr;
        qint64 budgetNs = 0;
        bool shown = false; // the paragraphs are drawn next: their shaped text is kept
        // A stop refines the estimated height; a look a paragraph further (paints, hit
        // tests) leaves it, or the scroll range would follow every paint.
        bool refinesEstimate = true;
    };
    enum class RunEnd { Done, Converged, Stopped, Unsupported };

    bool documentSupported() const;
    Frame frameMeasures() const;
    Flow flowBefore(const QTextBlock &block, const Frame &frame) const;
    void newPage(Flow &flow, const Frame &frame) const;
    void breakLines(const QTextBlock &block, Flow &flow, const Frame &frame);
    bool placeLines(const QTextBlock &block, Flow &flow, const Frame &frame);
    RunEnd run(QTextBlock block, const Reach &reach, qreal *processedBottom);

    void layOutChange(int from, int length);
    void layOutAll();
    // Hands the document to Qt's layout; for this text, until it is replaced, or for now.
    void useQtLayout(bool forThisText);
    void layOutTo(qreal y);
    void layOutThrough(const QTextBlock &block);
    void continueInSlices(int delayMs);
    void reportSize();

    QTextBlock frontierBlock() const;
    QTextBlock firstBlockReaching(qreal y) const;
    void drawBlock(QPainter *painter,
                   const PaintContext &context,
                   const QTextBlock &block,
                   const QRectF &clip);
    qreal documentHeightEstimate() const;

    bool m_ownLayout = false;
    bool m_qtOnly = false; // found something only Qt's layout handles, until the next full layout
    int m_quickChanges = 0;
    // Where the first paragraph starts that was not laid out since the paragraphs above it
    // changed, and where the flow then stood above it; -1 when the whole document is laid out.
    int m_frontier = -1;
    // What the height of the text below the frontier is estimated from: where the flow stood
    // at a frontier (and that frontier), and how far the paragraph there had moved.
    QFixed m_estimateY;
    int m_estimateFrontier = 0;
    QFixed m_frontierShift;
    bool m_freshBeyondFrontier = false; // paragraphs below it have no lines yet
    int m_convergedAt = -1;
    QFixed m_height;
    QSizeF m_reportedSize;
    QBasicTimer m_slices;
    ParagraphImages m_images;
};
