#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QTextEdit;
class QWidget;
class Thesaurus;

// The thesaurus lookup on an editor: the word at the cursor (or the selection) in the
// thesaurus dialog, replaced with the user's choice in the word's capitalisation and
// character format as one undo step.
namespace ThesaurusLookup {

// stems gives the dictionary forms of a word with no entry of its own ("running" -> "run").
void run(QTextEdit &editor,
         Thesaurus &thesaurus,
         const std::function<QStringList(const QString &)> &stems,
         QWidget *parent);

// The replacement written the way the original is: "Glad" for "Happy", "GLAD" for "HAPPY".
QString matchCase(const QString &replacement, const QString &original);

} // namespace ThesaurusLookup
