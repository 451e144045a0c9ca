/*
 * Checks the editor's two tool bars, pnlMainTool and pnlFormat, and its default window size. Each
 * test starts a showing-only editor session in a fresh environment and waits until the window is
 * exposed, so geometry and painting are those of a shown window; cleanup closes the letter
 * unsaved. A table gives each button's tooltip and theme icon name, and the button pictures are
 * compared byte for byte. Every tool button and combo box must fit uncut at the default size, and
 * the default window must show a whole US Letter or A4 page width at 100% zoom.
 */
#include "EditorSession.h"
#include "MemoFrm.h"
#include "RichEdit.h"
#include "TestEnvironment.h"

#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// The tool panels' pictures and sizes, and the window's default size.
class tst_ToolPanelLook : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void buttonShowsItsPicture_data();
    void buttonShowsItsPicture();
    void noTwoCommandsLookAlike();
    void nothingIsCutAtTheDefaultSize();
    void defaultSizeShowsAWholePageWidth_data();
    void defaultSizeShowsAWholePageWidth();

private:
    // Buttons come from pnlMainTool first and then from pnlFormat.
    static QList<QToolButton *> toolButtons();
    std::unique_ptr<TestEnvironment> m_environment;
};

QList<QToolButton *> tst_ToolPanelLook::toolButtons()
{
    QList<QToolButton *> buttons;
    for (const char *panel : {"pnlMainTool", "pnlFormat"}) {
        for (QToolButton *button :
             MemoForm->findChild<QToolBar *>(panel)->findChildren<QToolButton *>()) {
            if (!button->objectName().startsWith(u"qt_")) // the tool bar's own extension button
                buttons << button;
        }
    }
    return buttons;
}

void tst_ToolPanelLook::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    QVERIFY(EditorSession::startShowingOnly());
    // Waits for exposure so that sizes and icons are those of the shown window.
    QVERIFY(QTest::qWaitForWindowExposed(MemoForm));
}

void tst_ToolPanelLook::cleanup()
{
    QVERIFY(EditorSession::closeDiscardingLetter());
    m_environment.reset();
}

void tst_ToolPanelLook::buttonShowsItsPicture_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("icon");
    // Each row holds the object name, tooltip and theme icon name; the object name also names the
    // data row.
    const char *rows[][3] = {
            {"NewCMD", "New file", "document-new"},
            {"OpenCMD", "Open file", "document-open"},
            {"SaveCMD", "Save file", "document-save"},
            {"WPToolButton14", "Cut selected text", "edit-cut"},
            {"WPToolButton15", "Copy selected text", "edit-copy"},
            {"WPToolButton16", "Paste selected text", "edit-paste"},
            {"WPToolButton17", "Find text", "edit-find"},
            {"WPToolButton18", "Replace text", "edit-find-replace"},
            {"UndoCMD", "Undo last action", "edit-undo"},
            {"WPToolButton20", "Select all", "edit-select-all"},
            {"WPToolButton21", "Unselect", "edit-select-none"},
            {"SpeedButton1", "Insert picture", "insert-image"},
            {"SpeedButton2", "Insert date", "view-calendar-day"},
            {"SpeedButton3", "Insert time", "clock"},
            {"SpellCMD", "Spell check", "tools-check-spelling"},
            {"ThesaurusCMD", "Thesaurus", "accessories-dictionary"},
            {"WPToolButton11", "Printer setup", "preferences-devices-printer"},
            {"PrintCMD", "Print file", "document-print"},
            {"ExportPdfCMD", "Export as PDF", "application-pdf"},
            {"PrtPreviewCMD", "Print preview", "document-print-preview"},
            {"CMDemail", "Email", "mail-send"},
            {"WPToolButton5", "Bold text", "format-text-bold"},
            {"WPToolButton6", "Italic text", "format-text-italic"},
            {"WPToolButton7", "Underlined text", "format-text-underline"},
            {"WPToolButton1", "Strike out text", "format-text-strikethrough"},
            {"WPToolButton8", "Superscript", "format-text-superscript"},
            {"WPToolButton9", "Subscript", "format-text-subscript"},
            {"WPToolButton2", "Left justify", "format-justify-left"},
            {"WPToolButton3", "Center text", "format-justify-center"},
            {"WPToolButton4", "Justified text", "format-justify-fill"},
            {"WPToolButton10", "Right justify", "format-justify-right"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << row[2];
}

void tst_ToolPanelLook::buttonShowsItsPicture()
{
    QFETCH(QString, button);
    QFETCH(QString, hint);
    QFETCH(QString, icon);
    const auto *toolButton = MemoForm->findChild<QToolButton *>(button);
    QVERIFY(toolButton);
    QCOMPARE(toolButton->toolTip(), hint);
    // The icon must come from the named theme icon and must render at the button's icon size.
    QCOMPARE(toolButton->icon().name(), icon);
    QVERIFY(!toolButton->icon().pixmap(toolButton->iconSize()).isNull());
}

void tst_ToolPanelLook::noTwoCommandsLookAlike()
{
    const QList<QToolButton *> buttons = toolButtons();
    // 31 buttons across both panels, the same count as the rows in buttonShowsItsPicture.
    QCOMPARE(buttons.size(), 31);
    QHash<QByteArray, QString> seen; // picture bytes -> button
    for (QToolButton *button : buttons) {
        // Every picture is drawn at 22 x 22 and converted to one pixel format, so equal pictures
        // give equal bytes.
        const QImage picture
                = button->icon().pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!picture.isNull(), qPrintable(button->objectName()));
        const QByteArray bytes(reinterpret_cast<const char *>(picture.constBits()),
                               picture.sizeInBytes());
        // A repeat names both buttons that look the same.
        QVERIFY2(!seen.contains(bytes),
                 qPrintable(button->objectName() + " looks like " + seen.value(bytes)));
        seen.insert(bytes, button->objectName());
    }
}

void tst_ToolPanelLook::nothingIsCutAtTheDefaultSize()
{
    for (const char *name : {"pnlMainTool", "pnlFormat"}) {
        auto *panel = MemoForm->findChild<QToolBar *>(name);
        QVERIFY(panel->isVisible());
        // The tool bar hides what does not fit behind its extension button.
        const auto *extension = panel->findChild<QToolButton *>("qt_toolbar_ext_button");
        // A visible extension button would mean some control was moved out of the bar.
        QVERIFY2(!extension || !extension->isVisible(), name);
        int controls = 0;
        // Only direct children are counted, and among them only tool buttons and combo boxes.
        for (QWidget *control : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QToolButton *>(control) && !qobject_cast<QComboBox *>(control))
                continue;
            if (control == extension)
                continue;
            ++controls;
            const QString what = control->objectName();
            QVERIFY2(control->isVisible(), qPrintable(what));
            // Each control must be at least its size hint and must lie wholly inside the panel.
            QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(what));
            QVERIFY2(control->height() >= control->sizeHint().height(), qPrintable(what));
            QVERIFY2(panel->rect().contains(control->geometry()), qPrintable(what));
        }
        // Each panel needs at least 14 such controls.
        QVERIFY(controls >= 14);
    }
}

void tst_ToolPanelLook::defaultSizeShowsAWholePageWidth_data()
{
    // Paper widths are given at 1440 units to the inch, so 12240 is 8.5 inches and 11906 is the A4
    // width.
    QTest::addColumn<int>("paperWidth");
    QTest::newRow("US Letter") << 12240;
    QTest::newRow("A4") << 11906;
}

void tst_ToolPanelLook::defaultSizeShowsAWholePageWidth()
{
    QFETCH(int, paperWidth);
    // A 1280 x 1024 screen, a little left for the desktop's panel and the window's frame.
    QVERIFY(MemoForm->width() <= 1280 - 40);
    QVERIFY(MemoForm->height() <= 1024 - 80);
    RichEdit *editor = MemoForm->WPRichText1;
    PageLayout page = editor->pageLayout();
    page.paperWidth = paperWidth;
    editor->setPageLayout(page);
    // Zoom must be 100, so that the page width in pixels follows from the paper width alone.
    QCOMPARE(editor->zooming(), 100);
    // A horizontal scroll maximum of 0 means the page needs no sideways scrolling; QTRY_COMPARE
    // waits for the layout to settle after the page change.
    QTRY_COMPARE(editor->horizontalScrollBar()->maximum(), 0);
    // For example, 12240 / 15 gives 816 pixels for US Letter and 11906 / 15 gives 793 for A4; the
    // viewport must be at least that wide.
    const int pagePixels = paperWidth / 15; // 96 layout pixels to the inch at 100%
    QVERIFY2(editor->viewport()->width() >= pagePixels,
             qPrintable(QString::number(editor->viewport()->width())));
}

QTEST_MAIN(tst_ToolPanelLook)
#include "tst_ToolPanelLook.moc"
