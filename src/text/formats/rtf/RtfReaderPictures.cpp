#include "RtfParser.h"

#include "WmfRenderer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace RtfParsing {

void Parser::finishPicture()
{
    PictureState picture = std::move(m_picture);
    m_picture = PictureState();
    if (picture.tooLarge || picture.data.isEmpty() || state().dest == Dest::Skip)
        return;
    QImage image;
    const char *format = nullptr;
    QByteArray bytes = picture.data;
    switch (picture.type) {
    case PictureState::Png:
        format = "PNG";
        break;
    case PictureState::Jpeg:
        format = "JPEG";
        break;
    case PictureState::Dib:
        image = WmfRenderer::imageFromDib(picture.data);
        break;
    default:
        break;
    }
    if (format && !chargePixels(bytes)) {
        insertOverBudgetPicture(picture, format);
        return;
    }
    if (format)
        image.loadFromData(bytes, format);
    if (image.isNull() && format)
        image.loadFromData(bytes); // a blip whose type word was wrong
    // Pictures beyond any page (a hostile header's dimensions) are not kept.
    if (image.width() > maxPictureSide || image.height() > maxPictureSide)
        image = QImage();
    const bool metafile = picture.type == PictureState::Wmf || picture.type == PictureState::Emf;
    // Sizes in twips: goal sizes first, else the picture's own size.
    double width = picture.goalw;
    double height = picture.goalh;
    if (width <= 0 || height <= 0) {
        if (!image.isNull()) {
            width = image.width() * 15.0;
            height = image.height() * 15.0;
        } else if (metafile) {
            width = picture.picw * 1440.0 / 2540.0;
            height = picture.pich * 1440.0 / 2540.0;
        } else {
            width = picture.picw * 15.0;
            height = picture.pich * 15.0;
        }
    }
    width = width * picture.scalex / 100.0;
    height = height * picture.scaley / 100.0;
    const int widthTwips = int(qBound(0.0, width, 1e7));
    const int heightTwips = int(qBound(0.0, height, 1e7));
    // A goal size equal to the pixel size at 96 dots per inch is the natural size.
    const bool natural = !image.isNull() && widthTwips == image.width() * 15
                         && heightTwips == image.height() * 15;
    if (image.isNull()) {
        if (!metafile)
            return;
        // Metafiles are kept as they came; on screen a WMF is drawn, an EMF is a white frame.
        const QSize size(qBound(1, widthTwips / 15, 2000), qBound(1, heightTwips / 15, 2000));
        if (picture.type == PictureState::Wmf)
            image = WmfRenderer::render(picture.data, size);
        if (image.isNull()) {
            image = QImage(size, QImage::Format_RGB32);
            image.fill(Qt::white);
        }
        insertPicture(image,
                      qMax(15, widthTwips),
                      qMax(15, heightTwips),
                      picture.data,
                      picture.type == PictureState::Wmf ? QStringLiteral("wmf")
                                                        : QStringLiteral("emf"));
        return;
    }
    insertPicture(
            image, natural ? 0 : widthTwips, natural ? 0 : heightTwips, QByteArray(), QString());
}

// Whether the picture fits the document's budget of decoded pixels; charges it when it does.
bool Parser::chargePixels(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    const QSize size = QImageReader(&buffer).size();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > m_pixelBudget)
        return false;
    m_pixelBudget -= pixels;
    return true;
}

// A picture past the budget shows as a grey frame of its size and keeps its bytes for saving.
void Parser::insertOverBudgetPicture(const PictureState &picture, const char *format)
{
    double width = picture.goalw > 0 ? picture.goalw : picture.picw * 15.0;
    double height = picture.goalh > 0 ? picture.goalh : picture.pich * 15.0;
    width = qBound(15.0, width * picture.scalex / 100.0, 1e7);
    height = qBound(15.0, height * picture.scaley / 100.0, 1e7);
    QImage placeholder(1, 1, QImage::Format_RGB32);
    placeholder.fill(Qt::lightGray);
    insertPicture(placeholder,
                  int(width),
                  int(height),
                  picture.data,
                  QString::fromLatin1(format).toLower());
}

void Parser::insertPicture(const QImage &image,
                           int widthTwips,
                           int heightTwips,
                           const QByteArray &data,
                           const QString &type)
{
    if (state().chars.hidden)
        return;
    flushText();
    prepareContent();
    QTextCursor &cursor = out().cursor;
    cursor.setCharFormat(charFormat(state().chars));
    out().document->insertPictureData(cursor, image, widthTwips, heightTwips, data, type);
    out().blockHasContent = true;
}

} // namespace RtfParsing
