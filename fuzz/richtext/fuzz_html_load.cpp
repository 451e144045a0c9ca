// Reads arbitrary bytes as an HTML letter that sits in a folder, asks for every picture it
// names (the letter's own files, data: URLs, anything else) and saves it as RTF and HTML.
#include "DocumentIO.h"
#include "FuzzApplication.h"
#include "RichDocument.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QUrl>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    static QTemporaryDir folder;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RichDocument document;
    DocumentIO::load(document, bytes, DocumentIO::Format::Html, folder.filePath(u"letter.htm"_qs));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                document.resource(QTextDocument::ImageResource,
                                  QUrl(format.toImageFormat().name()));
        }
    }
    DocumentIO::save(document, DocumentIO::Format::Rtf);
    DocumentIO::save(document, DocumentIO::Format::Html);
    return 0;
}
