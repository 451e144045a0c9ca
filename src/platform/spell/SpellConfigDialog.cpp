/*
 * Edits the spell-checking settings of a SpellCheck. The constructor ticks the option boxes and
 * lists the user words and the main dictionaries. Adding or removing a user word goes to the user
 * dictionary at once, while accept() writes the options and the chosen dictionary together. A
 * chosen dictionary that fails to load is set back to the previous one, leaves the options
 * untouched and keeps the dialog open.
 */
#include "SpellConfigDialog.h"

#include "ErrorReport.h"
#include "SpellCheck.h"
#include "ui_SpellConfigDialog.h"

#include <QDir>
#include <QPushButton>

namespace {

// Pairs each check box with its option. Both filling and reading the boxes use this list, so the
// two cannot disagree. The five options are exactly those in VisibleSpellOptions.
QList<std::pair<QCheckBox *, SpellOption>> optionBoxes(Ui::SpellConfigDialog &ui)
{
    return {{ui.chkUpcase, soUpcase},
            {ui.chkNumbers, soNumbers},
            {ui.chkHTML, soHTML},
            {ui.chkInternet, soInternet},
            {ui.chkRecheck, soRecheck}};
}

} // namespace

SpellConfigDialog::SpellConfigDialog(SpellCheck &spell, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SpellConfigDialog)
    , m_spell(spell)
{
    ui->setupUi(this);
    for (const auto &[box, option] : optionBoxes(*ui))
        box->setChecked(spell.options() & option);
    ui->lstUserWords->addItems(spell.userDictionary().userWords());
    fillDictionaries();
    connect(ui->btnAddWord, &QPushButton::clicked, this, guarded([this] { addWord(); }));
    connect(ui->edtNewWord, &QLineEdit::returnPressed, this, guarded([this] { addWord(); }));
    connect(ui->btnRemoveWord, &QPushButton::clicked, this, guarded([this] { removeWord(); }));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->edtNewWord->setFocus();
}

SpellConfigDialog::~SpellConfigDialog()
{
    delete ui;
}

QString SpellConfigDialog::systemDictionaryFolder()
{
    const QByteArray folder = qgetenv("SCRIBLET_HUNSPELL_DIR");
    // An unset or empty SCRIBLET_HUNSPELL_DIR falls back to the standard system folder.
    return folder.isEmpty() ? QStringLiteral("/usr/share/hunspell")
                            : QString::fromLocal8Bit(folder);
}

void SpellConfigDialog::fillDictionaries()
{
    // The bundled dictionary comes first, with empty data. Installed ones follow sorted by name,
    // each carrying its full path as data.
    ui->cmbMainDictionary->addItem(QString::fromUtf16(SpellCheck::DefaultMain), QString());
    const QDir folder(systemDictionaryFolder());
    for (const QFileInfo &file :
         folder.entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name))
        ui->cmbMainDictionary->addItem(file.completeBaseName(), file.absoluteFilePath());
    const int chosen = ui->cmbMainDictionary->findData(m_spell.chosenDictionary());
    // A chosen dictionary that is not in the list gives -1 here, so the bundled entry is selected
    // instead.
    ui->cmbMainDictionary->setCurrentIndex(qMax(0, chosen));
}

void SpellConfigDialog::addWord()
{
    const QString word = ui->edtNewWord->text().trimmed();
    if (word.isEmpty())
        return;
    // This is written before the list changes, so if adding fails, the list and the typed text
    // stay as they were.
    m_spell.userDictionary().addUserWord(word);
    if (ui->lstUserWords->findItems(word, Qt::MatchExactly).isEmpty())
        ui->lstUserWords->addItem(word);
    ui->edtNewWord->clear();
}

void SpellConfigDialog::removeWord()
{
    const QListWidgetItem *item = ui->lstUserWords->currentItem();
    if (!item)
        return;
    m_spell.userDictionary().removeUserWord(item->text());
    delete item;
}

void SpellConfigDialog::accept()
{
    const bool done = ErrorReport::run([this] {
        // Options the dialog does not show (soRepeated, soAutoSuggest, soPrimaryOnly) are carried
        // over, and only the visible ones come from the boxes. With the defaults and only
        // chkUpcase ticked, the result is soAutoSuggest, soPrimaryOnly, soRepeated and soUpcase.
        SpellOptions options = m_spell.options() & ~VisibleSpellOptions;
        for (const auto &[box, option] : optionBoxes(*ui))
            if (box->isChecked())
                options |= option;
        const QString previous = m_spell.chosenDictionary();
        m_spell.setChosenDictionary(ui->cmbMainDictionary->currentData().toString());
        try {
            m_spell.checker(); // a dictionary that does not load is not kept
        } catch (...) {
            m_spell.setChosenDictionary(previous);
            throw;
        }
        // Options are stored only after the dictionary has loaded, so a failed load changes
        // nothing.
        m_spell.setOptions(options);
    });
    // The dialog closes only when ErrorReport::run returns true.
    if (done)
        QDialog::accept();
}
