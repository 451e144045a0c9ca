#include "EditorStart.h"
#include "FontDialog.h"
#include "FontHndl.h"
#include "GotoFrm.h"
#include "MemoFrm.h"
#include "ModalDriver.h"
#include "RichEdit.h"
#include "SymbFrm.h"
#include "TestEnvironment.h"
#include "ui_GotoFrm.h"
#include "ui_SymbFrm.h"

#include <QFontDialog>
#include <QLocale>
#include <QTest>
#include <QTextBlock>

class tst_InsertCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void symbolGridLayout();
    void symbolWindowOffersInstalledSymbolFonts();
    void symbolIsInsertedInItsFontAndSizeOnly();
    void symbolWindowPlusAndMinusStepTheSize();
    void gotoWindowRules();
    void dateAndTimeFollowTheLocale();
    void fontDialogShowsAndAppliesTheCurrentFormat();

private:
    std::unique_ptr<TestEnvironment> m_environment;
};

void tst_InsertCommands::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    TRunMemoParams params = {};
    params.StartMode = smShowOnly;
    EditorStart::run(&params);
    QVERIFY(MemoForm);
}

void tst_InsertCommands::cleanup()
{
    MemoForm->SetModifiedState(false);
    MemoForm->close();
    QTRY_VERIFY(MemoForm.isNull());
    m_environment.reset();
    QVERIFY(noVisibleTopLevelWindows());
}

void tst_InsertCommands::symbolGridLayout()
{
    TSymbolForm form;
    form.show();
    QTRY_VERIFY(form.isActiveWindow());
    QTableWidget *grid = form.ui->StringGrid1;
    QCOMPARE(grid->columnCount(), 24);
    QCOMPARE(grid->rowCount(), 10);
    for (int row = 0; row < 10; ++row) {
        QCOMPARE(grid->item(row, 20)->text(), QString(QChar(4 + row)));
        QCOMPARE(grid->item(row, 3)->text(), QString(QChar(39 + row)));
        QVERIFY(grid->item(row, 21)->text().isEmpty());
    }
}

void tst_InsertCommands::symbolWindowOffersInstalledSymbolFonts()
{
    const QStringList fonts = TSymbolForm::SymbolFonts();
    if (fonts.isEmpty())
        QSKIP("no symbol font installed here");
    TSymbolForm form;
    form.show();
    QTRY_VERIFY(form.ui->cb1->count() > 0);
    QCOMPARE(form.ui->cb1->currentIndex(), 0);
    QCOMPARE(form.ui->StringGrid1->font().family(), form.ui->cb1->currentText());
    form.close();
}

void tst_InsertCommands::symbolIsInsertedInItsFontAndSizeOnly()
{
    QTextCharFormat typing;
    typing.setFontFamilies({QStringLiteral("Times New Roman")});
    typing.setFontPointSize(12);
    typing.setFontItalic(true);
    MemoForm->WPRichText1->setCurrentCharFormat(typing);
    QString grid;
    ModalDriver::onNextModal([&](QWidget *window) {
        auto *form = qobject_cast<TSymbolForm *>(window);
        QVERIFY(form);
        QCOMPARE(form->ui->RxSpinner->value(), 12);
        form->ui->RxSpinner->setValue(30);
        form->ui->StringGrid1->setCurrentCell(5, 2); // code 13 * 2 + 5 = 31
        grid = form->ui->StringGrid1->font().family();
        ModalDriver::click(form, "InsertCMD");
    });
    MemoForm->Symbol1Click();
    QCOMPARE(MemoForm->WPRichText1->toPlainText(), QString(QChar(31)));
    QTextCursor cursor(MemoForm->WPRichText1->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().fontPointSize(), 30.0);
    QCOMPARE(cursor.charFormat().fontFamilies().toStringList().value(0), grid);
    QVERIFY(cursor.charFormat().fontItalic());
    const QTextCharFormat after = MemoForm->WPRichText1->currentCharFormat();
    QCOMPARE(after.fontPointSize(), 12.0);
    QCOMPARE(after.fontFamilies().toStringList().value(0), QString("Times New Roman"));

    ModalDriver::onNextModal([](QWidget *window) { ModalDriver::click(window, "Button1"); });
    MemoForm->Symbol1Click();
    QCOMPARE(MemoForm->WPRichText1->toPlainText().size(), 1);
}

void tst_InsertCommands::symbolWindowPlusAndMinusStepTheSize()
{
    TSymbolForm form;
    form.show();
    form.ui->RxSpinner->setValue(29);
    QTest::keyClicks(form.ui->StringGrid1, "++");
    QCOMPARE(form.ui->RxSpinner->value(), 30);
    form.ui->RxSpinner->setValue(9);
    QTest::keyClicks(form.ui->cb1, "---");
    QCOMPARE(form.ui->RxSpinner->value(), 8);
}

void tst_InsertCommands::gotoWindowRules()
{
    TGotoForm form(5);
    form.ui->Edit1->setText("7");
    form.ui->RxSpinButtonTop->click();
    QCOMPARE(form.ui->Edit1->text(), QString("5"));
    form.ui->Edit1->setText("1");
    form.ui->RxSpinButtonBottom->click();
    QCOMPARE(form.ui->Edit1->text(), QString("1"));
    form.ui->Edit1->clear();
    QTest::keyClicks(form.ui->Edit1, "3a-");
    QCOMPARE(form.ui->Edit1->text(), QString("3"));
    QCOMPARE(form.ui->GotoCMD->text(), QString("&Go to Page Number  3"));
    form.ui->Edit1->setText("x");
    QCOMPARE(form.Page(), 0);
    QCOMPARE(TGotoForm(0).PageCount, 1);
}

void tst_InsertCommands::dateAndTimeFollowTheLocale()
{
    const QLocale locale = QLocale::system();
    MemoForm->ShortDate1Click();
    MemoForm->WPRichText1->insertText("|");
    MemoForm->LongDate1Click();
    MemoForm->WPRichText1->insertText("|");
    MemoForm->InsertTime1Click();
    const QStringList parts = MemoForm->WPRichText1->toPlainText().split(u'|');
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0], locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(parts[1], locale.toString(QDate::currentDate(), QLocale::LongFormat));
    const QTime time = QTime::currentTime();
    QVERIFY2(parts[2].contains(QString::number(time.minute()).rightJustified(2, u'0'))
                     || time.second() < 2,
             qPrintable(parts[2]));
    QVERIFY(!parts[2].contains(u"UTC"));
    QVERIFY(MemoForm->IsModified);
}

void tst_InsertCommands::fontDialogShowsAndAppliesTheCurrentFormat()
{
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(11);
    MemoForm->WPRichText1->setCurrentCharFormat(plain);
    ModalDriver::onNextModal([](QWidget *window) {
        auto *fonts = qobject_cast<FontDialog *>(window);
        QVERIFY(fonts);
        QVERIFY(!fonts->currentFont().bold());
        QVERIFY(!fonts->currentFont().italic());
        QFont bold = fonts->currentFont();
        bold.setBold(true);
        bold.setPointSize(14);
        fonts->setCurrentFont(bold);
        auto *color = window->findChild<QComboBox *>("Color");
        color->setCurrentIndex(13); // silver
        ModalDriver::click(window, "OK");
    });
    MemoForm->ChangeFontDialog1Click();
    const QTextCharFormat chosen = MemoForm->WPRichText1->currentCharFormat();
    QCOMPARE(chosen.fontWeight(), int(QFont::Bold));
    QCOMPARE(chosen.fontPointSize(), 14.0);
    QCOMPARE(chosen.foreground().color(), QColor(192, 192, 192));

    MemoForm->WPRichText1->setCurrentCharFormat(plain);
    bool boldShown = true;
    ModalDriver::onNextModal([&](QWidget *window) {
        boldShown = qobject_cast<FontDialog *>(window)->currentFont().bold();
        ModalDriver::click(window, "Cancel");
    });
    MemoForm->ChangeFontDialog1Click();
    QVERIFY(!boldShown);
    QCOMPARE(MemoForm->WPRichText1->currentCharFormat().fontPointSize(), 11.0);
}

QTEST_MAIN(tst_InsertCommands)
#include "tst_InsertCommands.moc"
