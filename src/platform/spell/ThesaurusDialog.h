#pragma once

#include "Thesaurus.h"

#include <QDialog>
#include <functional>

namespace Ui {
class ThesaurusDialog;
}

// The thesaurus dialog: meanings and synonyms of a word, another word looked up from its
// word box, and the chosen replacement. Stays on top.
class ThesaurusDialog : public QDialog
{
    Q_OBJECT
public:
    // lookup gives the meanings of a word (with any fallback to its stem).
    ThesaurusDialog(std::function<QList<Thesaurus::Meaning>(const QString &)> lookup,
                    const QString &word,
                    QWidget *parent = nullptr);
    ~ThesaurusDialog() override;

    QString replacement() const;

    Ui::ThesaurusDialog *ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void lookUp(const QString &word);
    void showSynonyms(int meaning);

    std::function<QList<Thesaurus::Meaning>(const QString &)> m_lookup;
    QList<Thesaurus::Meaning> m_meanings;
};
