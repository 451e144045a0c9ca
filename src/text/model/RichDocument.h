#pragma once

#include "PageLayout.h"
#include "PictureLimits.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextDocument>

#include <functional>
#include <optional>

class QTextCursor;
class QImage;

// The document model: Qt's text document plus what a letter carries beside its text
// (page layout, headers and footers, named text fields, pictures sized in twips).
class RichDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit RichDocument(QObject *parent = nullptr);

    // The font with the style strategy every document, view and print layout uses.
    static QFont withoutLatinShaping(QFont font);
    // The attributes new text takes from a character format: font, colours, underline and
    // raised or lowered text; nothing of a picture, field or link the format may describe.
    static QTextCharFormat typingAttributes(const QTextCharFormat &format);

    const PageLayout &pageLayout() const { return m_pageLayout; }
    void setPageLayout(const PageLayout &layout);

    // Empties text, formats, headers and footers and restores the default page layout.
    void reset();

    // Headers and footers by their RTF name ("header", "footerf", ...).
    RichDocument *headerFooter(const QString &kind) const;
    RichDocument *createHeaderFooter(const QString &kind);
    QStringList headerFooterKinds() const;
    void clearHeadersFooters();

    // Supplies the text of a named field; no value leaves it to the default.
    using TextFieldHandler = std::function<std::optional<QString>(const QString &name)>;
    void setOnTextFieldGetText(TextFieldHandler handler) { m_fieldHandler = std::move(handler); }
    // The handler's text, else the current date for "DATE" and time for "TIME" (in the picture
    // of the instruction's \@ switch, else the long date and the short time), else "".
    QString fieldText(const QString &name, const QString &instruction = QString()) const;
    // Inserts a field at the cursor showing fieldText(name).
    void insertTextField(QTextCursor &cursor,
                         const QString &name,
                         const QString &instruction = QString());
    // Puts the current fieldText into every field whose handler or default supplies one.
    void refreshFields();

    // Inserts a picture at the cursor; width and height in twips, 0 and 0 for natural size.
    void insertPicture(QTextCursor &cursor, const QImage &image, int widthTwips, int heightTwips);
    // The same for a picture kept as the bytes it came in (metafiles Qt cannot decode).
    void insertPictureData(QTextCursor &cursor,
                           const QImage &preview,
                           int widthTwips,
                           int heightTwips,
                           const QByteArray &data,
                           const QString &type);

    static int newFieldId();

    // The list definitions the document was read with (RTF list and override tables, their
    // font numbers places in listFonts), written back as they came.
    void setListTables(const QByteArray &rtf, const QStringList &fonts);
    const QByteArray &listTables() const { return m_listTables; }
    const QStringList &listFonts() const { return m_listFonts; }

    // The folder an HTML letter came from: its pictures load from regular files under it
    // (and from data: URLs), nothing else. Empty: no picture loads from a file. Set for each
    // letter read; starts the letter's budget of decoded pixels afresh.
    void setPictureFolder(const QString &folder);

signals:
    void pageLayoutChanged();

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QImage pictureFromFile(const QString &relativePath);
    QImage decodedPicture(const QByteArray &bytes);

    PageLayout m_pageLayout;
    TextFieldHandler m_fieldHandler;
    QString m_pictureFolder;
    QByteArray m_listTables;
    QStringList m_listFonts;
    qint64 m_pixelsLeft = PictureLimits::maxDocumentPixels;
};
