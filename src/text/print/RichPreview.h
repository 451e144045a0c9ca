#pragma once

#include "RichEdit.h"
#include "RichPrinter.h"

#include <QBasicTimer>
#include <QFrame>
#include <QPointer>
#include <memory>

// Page preview of a RichEdit's document: one sheet at a time, drawn by the print engine, so it
// shows what printing puts on paper (page-number bands included when asked for).
class RichPreview : public QFrame
{
    Q_OBJECT
public:
    enum PrintModeFlag {
        ppmUseBorders = 0x01,      // paragraph borders drawn
        ppmPrintFrame = 0x02,      // a line around the sheet
        ppmStretchWidth = 0x04,    // zoom follows the control's width
        ppmStretchHeight = 0x08,   // zoom follows the control's height
        ppmIgnoreSelection = 0x10, // the editor's selection is not shown
        ppmUseEvents = 0x20,       // header and footer bands drawn by PrintHeader / PrintFooter
    };
    Q_DECLARE_FLAGS(PrintMode, PrintModeFlag)
    Q_FLAG(PrintMode)

    explicit RichPreview(QWidget *parent = nullptr);
    ~RichPreview() override;

    RichEdit *editor() const { return m_editor; }
    void setEditor(RichEdit *editor);

    // Band handlers for ppmUseEvents, as the print engine calls them.
    RichPrinter::BandHandler PrintHeader;
    RichPrinter::BandHandler PrintFooter;

    PrintMode printMode() const { return m_printMode; }
    void setPrintMode(PrintMode mode);

    // The zoom in percent asked for (1 to 500); the stretch modes show their own.
    int zooming() const { return m_zooming; }
    void setZooming(int percent);
    // The zoom the sheet is shown at.
    int currentZooming() const;
    // Next larger or smaller step of the zoom list; leaves the stretch modes.
    void zoomIn();
    void zoomOut();

    // The page shown, counted from 0.
    int pageNumber() const { return m_pageNumber; }
    void setPageNumber(int page);
    void nextPage();
    void previousPage();
    int pageCount() const;

    // Milliseconds between checks for changes of the document; 0 turns the updates off.
    int autoUpdate() const { return m_autoUpdate; }
    void setAutoUpdate(int milliseconds);
    // Lays the document out again now.
    void updatePreview();

    // The size that shows the whole sheet at the current zoom.
    QSize requiredSize() const;
    // The sheet's place in the control.
    QRect sheetRect() const;

signals:
    // The print mode or the required size changed.
    void OnChangeOptions();
    void OnChangePagenumber(int pageFromZero);
    void OnChangeCurrentZooming(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QSizeF paperPixels() const;
    int stretchedZoom() const;
    bool reportChanges();
    void documentChanged();

    QPointer<RichEdit> m_editor;
    std::unique_ptr<PrintedPages> m_pages;
    PrintMode m_printMode;
    int m_zooming = 34;
    int m_pageNumber = 0;
    int m_autoUpdate = 0;
    bool m_dirty = false;
    QBasicTimer m_updateTimer;
    // What the signals last reported.
    QSize m_reportedSize;
    int m_reportedZoom = 0;
    QList<QMetaObject::Connection> m_documentConnections;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RichPreview::PrintMode)
