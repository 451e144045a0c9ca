#pragma once

#include <QList>
#include <QString>

// A word of a PDF as pdftotext -bbox places it: page from 1, positions in points from the
// page's top-left corner.
struct PdfWord
{
    int page;
    QString text;
    double left, top, right, bottom;
};

QList<PdfWord> readPdfWords(const QString &pdf);
