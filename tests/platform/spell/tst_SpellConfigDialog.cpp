/*
 * Tests the spell-checker settings dialog against a SpellCheck set up in a fresh home folder for
 * each test. init copies the American dictionary pair into the data folder and points
 * SCRIBLET_HUNSPELL_DIR at an empty hunspell folder, so a test can write extra dictionaries there
 * before it builds its SpellCheck. configure must run before a dialog is built on a checker. Each
 * test changes the dialog's widgets through ui, then accepts or rejects, and checks both the live
 * checker and a second SpellCheck configured from the same files, which shows what was written to
 * disk.
 */
#include "ModalDriver.h"
#include "SpellCheck.h"
#include "SpellConfigDialog.h"
#include "TestEnvironment.h"
#include "ui_SpellConfigDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

class tst_SpellConfigDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void optionsAreWrittenAndReadBack();
    void userWordsAreAddedAndRemoved();
    void anInstalledDictionaryReplacesTheMainOne();
    void aBrokenDictionaryIsNotKept();

private:
    void configure(SpellCheck &spell);
    std::unique_ptr<TestEnvironment> m_environment;
    QString m_data;
};

void tst_SpellConfigDialog::init()
{
    m_environment = std::make_unique<TestEnvironment>();
    m_data = m_environment->home() + "/data/";
    QDir().mkpath(m_data);
    // Both halves of the American dictionary are copied from the build folder; the dialog lists
    // this main dictionary by its .dct name, as anInstalledDictionaryReplacesTheMainOne checks.
    for (const char *name : {"American.dct", "American.aff"})
        QFile::copy(TestEnvironment::builtHostDir() + name, m_data + name);
    QDir().mkpath(m_environment->home() + "/hunspell");
    // Set before any SpellCheck is built, so the dictionaries the tests write into this folder are
    // the ones the dialog offers.
    qputenv("SCRIBLET_HUNSPELL_DIR", (m_environment->home() + "/hunspell").toLocal8Bit());
}

void tst_SpellConfigDialog::cleanup()
{
    qunsetenv("SCRIBLET_HUNSPELL_DIR");
    // A test that leaves a dialog or message box open fails here.
    QVERIFY(noVisibleTopLevelWindows());
    m_environment.reset();
}

void tst_SpellConfigDialog::configure(SpellCheck &spell)
{
    // Spell.cfg sits in the data folder too, so a second checker configured the same way reads
    // what the first one saved.
    spell.configure(m_data, m_data + "Spell.cfg");
}

void tst_SpellConfigDialog::optionsAreWrittenAndReadBack()
{
    SpellCheck spell;
    configure(spell);
    QCOMPARE(spell.options(), DefaultSpellOptions);
    {
        SpellConfigDialog dialog(spell);
        QVERIFY(!dialog.ui->chkUpcase->isChecked());
        QVERIFY(dialog.ui->chkInternet->isChecked());
        QVERIFY(dialog.ui->chkRecheck->isChecked());
        dialog.ui->chkUpcase->setChecked(true);
        dialog.ui->chkInternet->setChecked(false);
        dialog.accept();
    }
    // The dialog showed the defaults with Upcase off and Internet on; checking Upcase and clearing
    // Internet gives the default set plus soUpcase, minus soInternet.
    const SpellOptions expected = (DefaultSpellOptions | soUpcase) & ~SpellOptions(soInternet);
    QCOMPARE(spell.options(), expected);
    SpellCheck next;
    configure(next);
    QCOMPARE(next.options(), expected);
    {
        SpellConfigDialog dialog(next);
        dialog.ui->chkUpcase->setChecked(false);
        // Reject must drop the cleared Upcase box, so the stored options stay as they were.
        dialog.reject();
    }
    QCOMPARE(next.options(), expected);
}

void tst_SpellConfigDialog::userWordsAreAddedAndRemoved()
{
    // The user word file starts with one word, hence a count of 1 in the list.
    TestEnvironment::writeFile(m_data + "default.udt", "Zorblax\n");
    SpellCheck spell;
    configure(spell);
    SpellConfigDialog dialog(spell);
    QCOMPARE(dialog.ui->lstUserWords->count(), 1);
    dialog.ui->edtNewWord->setText("M\u00fcller");
    dialog.ui->btnAddWord->click();
    QCOMPARE(dialog.ui->lstUserWords->count(), 2);
    // Row 0 holds the word from the file, so removing it leaves only the added word.
    dialog.ui->lstUserWords->setCurrentRow(0);
    dialog.ui->btnRemoveWord->click();
    QCOMPARE(dialog.ui->lstUserWords->count(), 1);
    // The file is rewritten with only the remaining word, and the live checker follows both
    // changes.
    QCOMPARE(TestEnvironment::readFile(m_data + "default.udt"), QByteArray("M\u00fcller\n"));
    QVERIFY(spell.checker().isCorrect("M\u00fcller"));
    QVERIFY(!spell.checker().isCorrect("Zorblax"));
}

void tst_SpellConfigDialog::anInstalledDictionaryReplacesTheMainOne()
{
    const QString german = m_environment->home() + "/hunspell/de_TEST";
    // The .dic begins with its entry count, 2, followed by one word per line; the .aff declares
    // the single-byte ISO8859-1 encoding those bytes are read in.
    TestEnvironment::writeFile(german + ".dic",
                               "2\nM\xfcller\nStra\xdf"
                               "e\n");
    TestEnvironment::writeFile(german + ".aff", "SET ISO8859-1\n");
    SpellCheck spell;
    configure(spell);
    QVERIFY(!spell.checker().isCorrect("Stra\u00dfe"));
    {
        SpellConfigDialog dialog(spell);
        // The copied main dictionary stays at index 0, so the installed one must be found at an
        // index above it.
        QCOMPARE(dialog.ui->cmbMainDictionary->itemText(0), "American.dct");
        const int index = dialog.ui->cmbMainDictionary->findText("de_TEST");
        QVERIFY(index > 0);
        dialog.ui->cmbMainDictionary->setCurrentIndex(index);
        dialog.accept();
    }
    QVERIFY(spell.checker().isCorrect("Stra\u00dfe"));
    // After accept the checker uses only the new dictionary, so an English word is now rejected.
    QVERIFY(!spell.checker().isCorrect("house"));
    SpellCheck next;
    configure(next);
    // The stored choice is the full path of the installed .dic.
    QCOMPARE(next.mainDictionary(), german + ".dic");
}

void tst_SpellConfigDialog::aBrokenDictionaryIsNotKept()
{
    // A .dic without a count line and with no .aff beside it.
    TestEnvironment::writeFile(m_environment->home() + "/hunspell/broken.dic", "not a list");
    SpellCheck spell;
    configure(spell);
    SpellConfigDialog dialog(spell);
    dialog.ui->cmbMainDictionary->setCurrentIndex(dialog.ui->cmbMainDictionary->findText("broken"));
    QString error;
    // Accepting with the broken choice raises a message box; the callback keeps its text and
    // closes it.
    ModalDriver::onNextModal([&error](QWidget *window) {
        error = qobject_cast<QMessageBox *>(window)->text();
        qobject_cast<QMessageBox *>(window)->accept();
    });
    dialog.show();
    dialog.accept();
    QVERIFY2(error.contains("broken.dic"), qPrintable(error));
    // The failed load keeps the dialog open, so it is rejected by hand.
    QVERIFY(dialog.isVisible());
    dialog.reject();
    // After reject no dictionary is chosen and the American one still answers.
    QCOMPARE(spell.chosenDictionary(), QString());
    QVERIFY(spell.checker().isCorrect("house"));
}

QTEST_MAIN(tst_SpellConfigDialog)
#include "tst_SpellConfigDialog.moc"
