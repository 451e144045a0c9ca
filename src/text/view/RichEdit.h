#pragma once

#include "DocumentIO.h"
#include "PageLayout.h"

#include <QPointer>
#include <QTextEdit>

class QIODevice;
class QImage;
class RichDocument;
class UndoKindTracker;
class FindReplaceDialog;

// The rich-text control: document, file name, modified flag, load and save formats.
class RichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);
    ~RichEdit() override;

    RichDocument *richDocument() const { return m_document; }

    // Empty document, no last file name, not modified, default page layout.
    void clear();

    bool isModified() const;
    void setModified(bool modified);

    QString lastFileName() const { return m_lastFileName; }
    void setLastFileName(const QString &fileName) { m_lastFileName = fileName; }

    DocumentIO::Format textLoadFormat() const { return m_loadFormat; }
    void setTextLoadFormat(DocumentIO::Format format) { m_loadFormat = format; }
    DocumentIO::Format textSaveFormat() const { return m_saveFormat; }
    void setTextSaveFormat(DocumentIO::Format format) { m_saveFormat = format; }

    PageLayout pageLayout() const;
    void setPageLayout(const PageLayout &layout);

    // Reads the file in the load format; the file becomes the last file name and the
    // document is not modified. Throws ScribletError with a readable message.
    void loadFromFile(const QString &fileName);
    // Writes the document in the save format through a temporary file.
    void saveToFile(const QString &fileName);

    // Inserts at the cursor; a form feed (code 12) becomes a page break.
    void insertText(const QString &text);

    // --- Streams, pictures and fields (RichEditIO.cpp) ---
    // Reads the device to its end in the load format (Auto: by content). Into an empty
    // document it becomes the document, page layout included; otherwise it is inserted at
    // the cursor, the cursor ends after it and the document keeps its page layout.
    void loadFromStream(QIODevice &device);
    // Writes the whole document in the save format (Auto: RTF).
    void saveToStream(QIODevice &device);
    // A picture at the cursor, width and height in twips; 0 and 0 mean its natural size.
    void insertPicture(const QImage &image, int widthTwips, int heightTwips);
    // A named field at the cursor; its text comes from the document's field handler.
    void insertTextField(const QString &name);

    // --- Page view, zoom and cursor reports (RichEditView.cpp) ---
    enum EditOption { wpMoveCPOnPageUpDown = 0x1 };
    Q_DECLARE_FLAGS(EditOptions, EditOption)
    EditOptions editOptions() const;
    void setEditOptions(EditOptions options);

    // Zoom in percent: below 1 means 100, 1 to 10 means 10, no upper limit.
    int zooming() const;
    void setZooming(int percent);
    static int normalizedZoom(int percent);

    bool insertMode() const;
    void setInsertMode(bool inserting);

    // Lines wrap at the window's edge instead of the paper's margins; no page sheets then.
    bool wordWrapToWindow() const;
    void setWordWrapToWindow(bool toWindow);

    int pageCount() const;
    // Text position where a page starts; pages out of range are clamped.
    int pageStartPosition(int pageIndexFrom0) const;
    int cursorPage() const;   // from 1
    int cursorLine() const;   // line on its page, from 1
    int cursorColumn() const; // position in the line, from 1

    // Viewport pixels <-> document layout coordinates (100% zoom).
    QPointF viewportToDocument(const QPointF &point) const;
    QPointF documentToViewport(const QPointF &point) const;
    QRectF documentToViewport(const QRectF &rect) const;
    // The caret of a cursor in document coordinates.
    QRectF caretRect(const QTextCursor &cursor) const;
    // The cursor at a viewport point, zoom and page view considered (QTextEdit's own
    // cursorForPosition and cursorRect do not know them).
    QTextCursor cursorAtViewportPoint(const QPointF &point) const;
    // Horizontal viewport x of the paper's left edge.
    double paperLeftInViewport() const;

    // Lays out the whole text again and repaints.
    void reformat();
    void hideSelection();

    int undoKind() const;
    static QString undoKindName(int kind);
    // Names the next undo step (the UndoKinds values) for changes made through code.
    void setPendingUndoKind(int kind);

    // Index of a font face among the installed families, -1 when unknown.
    int fontNumber(const QString &face) const;
    QString fontName(int number) const;
    Qt::Alignment currentParagraphAlignment() const;
    void setCurrentParagraphAlignment(Qt::Alignment alignment);

    // The control's own modeless find and replace dialogs (one at a time).
    void showFindDialog();
    void showReplaceDialog();
    FindReplaceDialog *findReplaceDialog() const;
    // Paragraph properties and borders, applied when confirmed.
    void showParagraphDialog();
    void showBorderDialog();

signals:
    // The document's content changed (typing, insertion, formatting).
    void changed();
    void undoKindChanged(int kind);
    void cursorLineChanged(int page, int line);
    void cursorColumnChanged(int position);
    void endDrag();
    void zoomingChanged(int percent);
    // The visible part moved (scroll, zoom, resize, layout): rulers follow.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private slots:
    void repaintControlRect(const QRectF &rect);

private:
    RichDocument *m_document;
    QString m_lastFileName;
    DocumentIO::Format m_loadFormat = DocumentIO::Format::Auto;
    DocumentIO::Format m_saveFormat = DocumentIO::Format::Auto;

    // Reads a whole document in the load format, the cursor at its start.
    void loadDocument(const QByteArray &bytes, const QString &fileName);
    struct View;
    void setUpView();
    void applyPageGeometry();
    void fitTableRows(bool emptyHistory, bool wasModified);
    void ensurePageFrame();
    void adjustScrollBars();
    void repaintDocumentRect(const QRectF &rect);
    void repaintWithin(const QRectF &rect);
    void repaintHeadersAndFooters();
    void showCaretSteady();
    void ensureDocumentRectVisible(const QRectF &rect);
    // The vertical scroll value nearest to `value` at which `rect` (document) is in view.
    int verticalValueShowing(const QRectF &rect, int value) const;
    void reportCursorPosition();
    void moveCursorByPage(int direction, bool select);
    struct TypingState
    {
        QTextCharFormat typing;  // what new text would take
        QTextCharFormat current; // Qt's current format, pending or from the text
        int position;
        bool selection;
        int revision;
    };
    TypingState typingStateBeforeKey();
    void keepTypingFormat(const TypingState &before);
    QMouseEvent mappedMouseEvent(const QMouseEvent *event) const;
    void drawPictureHandles(QPainter &painter) const;
    bool pressOnPictureHandle(const QMouseEvent *event);
    bool dragPictureHandle(const QMouseEvent *event);
    bool pressOnPicture(const QMouseEvent *event);
    bool movePicture(const QMouseEvent *event);
    bool dropPicture(const QMouseEvent *event);
    View *m_view = nullptr; // owned; RichEditView.cpp
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RichEdit::EditOptions)
