#pragma once

#include <QDialog>

namespace Ui {
class SpellConfigDialog;
}
class SpellCheck;

// The spell checker's configuration: the visible options, the words of the user dictionary
// and the main dictionary (the bundled one or any Hunspell dictionary installed on the
// system). Options and dictionary are written when confirmed; user words at once.
class SpellConfigDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SpellConfigDialog(SpellCheck &spell, QWidget *parent = nullptr);
    ~SpellConfigDialog() override;

    // Hunspell dictionaries installed on the system (folder overridable for tests).
    static QString systemDictionaryFolder();

    Ui::SpellConfigDialog *ui;

    void accept() override;

private:
    void fillDictionaries();
    void addWord();
    void removeWord();

    SpellCheck &m_spell;
};
