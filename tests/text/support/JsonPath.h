/*
 * Reads values out of a JSON document dump by dotted paths and compares them with expected text,
 * so one string can check many values and report every mismatch at once.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// Reads "paragraphs.0.runs.1.bold" out of a document dump; strings come back bare, other
// values as compact JSON, a missing value as "<none>".
inline QString jsonAt(const QJsonValue &root, const QString &path)
{
    QJsonValue value = root;
    for (const QString &part : path.split(u'.')) {
        bool isIndex = false;
        const int index = part.toInt(&isIndex);
        if (isIndex && value.isArray() && index < value.toArray().size())
            value = value.toArray().at(index);
        else if (!isIndex && value.isObject() && value.toObject().contains(part))
            value = value.toObject().value(part);
        else
            return QStringLiteral("<none>");
    }
    if (value.isString())
        return value.toString();
    // Numbers use QString::number's default form: 720 gives "720", while more than six significant
    // digits come back in exponent form.
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A JSON null that is present gives "null", unlike a missing value.
    return QStringLiteral("null");
}

// Checks "path=value" lines (separated by '|') against a dump; returns the mismatches.
inline QStringList jsonMismatches(const QJsonObject &dump, const QString &expectations)
{
    QStringList mismatches;
    for (const QString &line : expectations.split(u'|', Qt::SkipEmptyParts)) {
        // Only the first '=' splits, so the expected value may itself hold '='; the path is
        // trimmed but the expected text is compared as written, spaces included.
        const qsizetype equals = line.indexOf(u'=');
        const QString path = line.left(equals).trimmed();
        const QString expected = line.mid(equals + 1);
        const QString actual = jsonAt(dump, path);
        if (actual != expected)
            mismatches << QStringLiteral("%1: expected \"%2\", got \"%3\"")
                                  .arg(path, expected, actual);
    }
    return mismatches;
}
