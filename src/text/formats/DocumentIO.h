#pragma once

#include <QByteArray>
#include <QString>

class RichDocument;
class QTextCursor;

// Reading and writing documents in the formats the control knows.
namespace DocumentIO {

enum class Format { Auto, Rtf, Ansi, Html };

// "AUTO", "RTF", "ANSI", "HTML" (any case); anything else is Auto.
Format formatFromName(const QString &name);
QString formatName(Format format);

// The format that Auto means for loading: the file name's extension first, then the bytes.
Format detectLoadFormat(const QString &fileName, QByteArrayView bytes);
// The format that Auto means for saving: the extension decides; RTF when it says nothing.
Format detectSaveFormat(const QString &fileName);

// Replaces the document's content with the bytes read in the given format. RTF brings its
// page layout, headers and footers; HTML and text keep the document's page layout.
void load(RichDocument &document,
          QByteArrayView bytes,
          Format format,
          const QString &fileName = QString());
// Inserts the bytes read in the given format at the cursor; the cursor ends after them and
// the document keeps its page layout.
void insert(RichDocument &document,
            QTextCursor &cursor,
            QByteArrayView bytes,
            Format format,
            const QString &fileName = QString());
// RTF, HTML (pictures as data URLs) or text (UTF-8, a form feed before each new page).
QByteArray save(const RichDocument &document, Format format, const QString &fileName = QString());

} // namespace DocumentIO
