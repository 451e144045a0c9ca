// Shows a two-page letter at 75% zoom with the ruler, as the editor window lays them out, and
// stays open for a few seconds so the X screen can be captured (see surface-screenshot.sh).
#include "RichEdit.h"
#include "RichRuler.h"

#include <QApplication>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds the letter through one cursor; every "\n" inside insertText becomes a new block that
// takes the current block format. So the three sender lines all become right-aligned blocks with
// the tab stops, and the three recipient lines all become left-aligned blocks with the 8-pixel
// bottom margin.
void writeLetter(RichEdit &edit)
{
    QTextCursor cursor(edit.document());
    QTextCharFormat body;
    body.setFontFamilies({QStringLiteral("DejaVu Sans")});
    body.setFontPointSize(11);
    QTextCharFormat heading = body;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(16);
    QTextBlockFormat right;
    // AlignAbsolute keeps the sender block on the right edge even under a right-to-left layout.
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // One tab stop of each kind, for the ruler to show.
    right.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab),
                           QTextOption::Tab(192, QTextOption::CenterTab),
                           QTextOption::Tab(288, QTextOption::RightTab),
                           QTextOption::Tab(384, QTextOption::DelimiterTab, u'.')});
    // Formats the document's first, still empty block, so the sender address starts on it rather
    // than after an empty line.
    cursor.setBlockFormat(right);
    cursor.insertText(QStringLiteral("Harbour Lane 12\nPortsmouth PO1 3AX\n12 December 2026"),
                      body);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    left.setBottomMargin(8);
    cursor.insertBlock(left);
    cursor.insertText(QStringLiteral("Mrs Jane Miller\nGreen Street 4\nBristol BS1 5TR\n"), body);
    // The heading block gets the bold 16-point format before any text, so the block itself carries
    // the heading's character format.
    cursor.insertBlock(left, heading);
    cursor.insertText(QStringLiteral("Your order of 3 December"), heading);
    QTextBlockFormat paragraph = left;
    paragraph.setTextIndent(24);
    // Fourteen copies of the three-sentence paragraph, each with a 24-pixel first-line indent,
    // make the letter run past the first page.
    for (int i = 0; i < 14; ++i) {
        cursor.insertBlock(paragraph, body);
        cursor.insertText(
                QStringLiteral("Thank you for your letter and for the order that came with it. "
                               "We have checked each item against our stock and can send all of "
                               "them next week; the invoice will follow with the delivery. "),
                body);
    }
    cursor.insertBlock(left, body);
    cursor.insertText(QStringLiteral("Yours sincerely,\n\nPeter Hall"), body);
    // Puts the caret at the top, so the view opens on page one.
    edit.moveCursor(QTextCursor::Start);
}

} // namespace

// Stacks the ruler directly above the editor with no margin or gap, ties the ruler to the editor,
// fills the letter, then zooms and shows the window at the screen's top-left corner.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Two-page letter at 75%"));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *ruler = new RichRuler(&window);
    ruler->setObjectName(QStringLiteral("WPRuler1"));
    auto *edit = new RichEdit(&window);
    edit->setObjectName(QStringLiteral("WPRichText1"));
    layout->addWidget(ruler);
    layout->addWidget(edit);
    ruler->setEditor(edit);
    ruler->setTabKind(QTextOption::DelimiterTab);
    writeLetter(*edit);
    // Zooming is set after the text is in place, so the first shown layout is already at 75%.
    edit->setZooming(75);
    window.setGeometry(0, 0, 1024, 1000);
    window.show();
    edit->setFocus();
    // The optional first argument gives the seconds to stay open; text that is not a number gives
    // 0, and the application quits as soon as its event loop starts.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 4;
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
