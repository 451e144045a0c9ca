#pragma once

#include <private/qtextdocumentlayout_p.h>

#include <QBasicTimer>

// Qt's paged document layout with a shortcut for typing. After any change Qt's layout visits
// every later paragraph and lays out again each one that straddles a page boundary, so a
// keystroke costs more the more pages follow it. When a change stays inside one paragraph
// and leaves its format as it was, this layout breaks its lines itself, the way Qt's
// layout does; if every line keeps its place and height nothing after it moves, and the rest
// of the document is left as it is until typing pauses. Anything else goes to Qt's layout.
class EditingLayout : public QTextDocumentLayout
{
    Q_OBJECT
public:
    explicit EditingLayout(QTextDocument *document);

    // How many changes took the shortcut (for tests and benchmarks).
    int quickChanges() const { return m_quickChanges; }

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;

protected:
    void documentChanged(int from, int oldLength, int length) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void changeDocument(int from, int oldLength, int length);
    bool relayoutInPlace(int from, int length);
    void catchUp();
    void forgetPending();

    int m_blockCount = 0;
    int m_quickChanges = 0;
    int m_lastBlock = -1; // the paragraph of the last change and its format then
    int m_lastFormatIndex = -1;
    // The paragraph typed in since Qt's layout last worked: its position and the top of its
    // last line, down to which drawing and hit testing need no catching up.
    int m_pendingFrom = -1;
    qreal m_pendingReach = 0;
    QBasicTimer m_catchUp;
};
