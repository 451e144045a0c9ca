/*
 * Looks up a word through the lookup function it is given and lets the user pick a replacement.
 * Choosing a meaning lists its synonyms, choosing a synonym copies it into the replacement box,
 * and double-clicking a synonym looks that one up. Replace closes the dialog only when the trimmed
 * replacement is not empty, and the caller then reads replacement().
 */
#include "ThesaurusDialog.h"

#include "ErrorReport.h"
#include "ui_ThesaurusDialog.h"

#include <QKeyEvent>

ThesaurusDialog::ThesaurusDialog(std::function<QList<Thesaurus::Meaning>(const QString &)> lookup,
                                 const QString &word,
                                 QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ThesaurusDialog)
    , m_lookup(std::move(lookup))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    connect(ui->btnLookup, &QPushButton::clicked, this, guarded([this] {
                lookUp(ui->edtWord->text().trimmed());
            }));
    // Return in the word box clicks the lookup button, so it goes through the same handler.
    connect(ui->edtWord, &QLineEdit::returnPressed, ui->btnLookup, &QPushButton::click);
    connect(ui->lstMeanings, &QListWidget::currentRowChanged, this, &ThesaurusDialog::showSynonyms);
    connect(ui->lstSynonyms,
            &QListWidget::currentTextChanged,
            ui->edtReplaceWith,
            &QLineEdit::setText);
    connect(ui->lstSynonyms, &QListWidget::itemDoubleClicked, this, [this] {
        lookUp(ui->edtReplaceWith->text());
    });
    connect(ui->btnReplace, &QPushButton::clicked, this, [this] {
        if (!replacement().isEmpty())
            accept();
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first lookup runs inside the constructor, so the lists are filled before the dialog is
    // shown.
    ErrorReport::run([&] { lookUp(word); });
}

ThesaurusDialog::~ThesaurusDialog()
{
    delete ui;
}

// Enter in the word box looks the word up; it does not replace.
void ThesaurusDialog::keyPressEvent(QKeyEvent *event)
{
    if (ui->edtWord->hasFocus()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Without this, QDialog would take Enter as a press of its default button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString ThesaurusDialog::replacement() const
{
    return ui->edtReplaceWith->text().trimmed();
}

void ThesaurusDialog::lookUp(const QString &word)
{
    // The word is shown in the word box too, since a synonym double-click looks up a word the user
    // did not type.
    ui->edtWord->setText(word);
    // An empty word is never passed to the lookup function.
    m_meanings = word.isEmpty() ? QList<Thesaurus::Meaning>() : m_lookup(word);
    // Clearing the meanings emits currentRowChanged(-1), which showSynonyms() ignores through its
    // range check.
    ui->lstMeanings->clear();
    ui->lstSynonyms->clear();
    for (const Thesaurus::Meaning &meaning : std::as_const(m_meanings))
        ui->lstMeanings->addItem(meaning.definition);
    ui->lblStatus->setText(m_meanings.isEmpty() ? QStringLiteral("No entry for \"") + word
                                                          + QStringLiteral("\".")
                                                : QString());
    // Selecting the first meaning fills the synonyms through showSynonyms(). With no meanings, the
    // word itself becomes the replacement.
    if (!m_meanings.isEmpty())
        ui->lstMeanings->setCurrentRow(0);
    else
        ui->edtReplaceWith->setText(word);
}

void ThesaurusDialog::showSynonyms(int meaning)
{
    ui->lstSynonyms->clear();
    if (meaning < 0 || meaning >= m_meanings.size())
        return;
    ui->lstSynonyms->addItems(m_meanings.at(meaning).synonyms);
    // Selecting the first synonym also puts it in the replacement box through the
    // currentTextChanged connection.
    ui->lstSynonyms->setCurrentRow(0);
}
