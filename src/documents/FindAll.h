#pragma once

#include <QString>

class QListWidget;

namespace FindAll {

// Set by the Stop button; cleared when a search starts.
extern bool StopSearch;

// Lists every ordinary, non-hidden file below root (root included) whose name matches the
// mask, without regard to case: a directory's files first, then each subdirectory in turn.
// Keeps the event loop running while it walks, so Stop and repainting work.
void FindAllFiles(const QString &root, const QString &mask, QListWidget &list);

} // namespace FindAll
