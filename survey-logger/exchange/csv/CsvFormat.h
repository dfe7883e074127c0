#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>

// How values are written into the CSV files of an export: a missing value is the
// word null; any other value is its text (numbers in their shortest form), quoted
// with doubled inner quotes when it holds a quote, a comma, a carriage return or a
// line feed, and written unchanged otherwise.
class CsvFormat
{
public:
    static QString field(const QVariant& value);
    // The fields joined by commas, followed by a line feed.
    static QString line(const QVariantList& values);
    // The same for texts already in their final form (header names, raw values).
    static QString rawLine(const QStringList& texts);
    // Appends one field whose text is already UTF-8 (text as stored), quoted by the
    // same rule, for the bulk path of an export.
    static void appendUtf8Field(QByteArray& out, QByteArrayView text);
};
