/*
 * Declares the columns of the event, occurrence and measurement files. Each column's term URI is
 * derived by prefixing its name with the Darwin Core or OBIS namespace. Each file is built once,
 * on first call, and returned by reference, so every caller shares the same object.
 */
#include "DwcaTerms.h"

namespace {

const QString dwc = QStringLiteral("http://rs.tdwg.org/dwc/terms/");
const QString obis = QStringLiteral("http://rs.iobis.org/obis/terms/");

// A file of Darwin Core columns but those named in obisColumns, which are OBIS's terms.
DwcaTerms::File fileOf(const QString& name, const QString& rowType, const QStringList& columns,
                       const QStringList& obisColumns = {})
{
    // terms is filled in column order, one per column, which DwcaMeta relies on when it pairs them
    // by index.
    DwcaTerms::File file{name, rowType, columns, {}};
    for (const QString& column : columns) {
        // For example, measurementTypeID gets the OBIS prefix, while eventID gets Darwin Core.
        file.terms << (obisColumns.contains(column) ? obis : dwc) + column;
    }
    return file;
}

} // namespace

const DwcaTerms::File& DwcaTerms::event()
{
    static const File file = fileOf(
        QStringLiteral("event.txt"), dwc + QStringLiteral("Event"),
        {"eventID", "parentEventID", "eventType", "fieldNumber", "eventDate", "decimalLatitude",
         "decimalLongitude", "geodeticDatum", "footprintWKT", "footprintSRS", "samplingProtocol",
         "sampleSizeValue", "sampleSizeUnit", "samplingEffort", "eventRemarks"});
    return file;
}

const DwcaTerms::File& DwcaTerms::occurrence()
{
    static const File file =
        fileOf(QStringLiteral("occurrence.txt"), dwc + QStringLiteral("Occurrence"),
               {"eventID", "occurrenceID", "recordNumber", "eventDate", "decimalLatitude",
                "decimalLongitude", "geodeticDatum", "basisOfRecord", "occurrenceStatus",
                "scientificName", "scientificNameID", "kingdom", "individualCount", "sex",
                "lifeStage", "behavior", "occurrenceRemarks", "recordedBy"});
    return file;
}

const DwcaTerms::File& DwcaTerms::measurement()
{
    // Here the row type is OBIS's, and the three ID columns are OBIS terms; the other columns are
    // Darwin Core.
    static const File file =
        fileOf(QStringLiteral("extendedmeasurementorfact.txt"),
               obis + QStringLiteral("ExtendedMeasurementOrFact"),
               {"eventID", "occurrenceID", "measurementType", "measurementTypeID",
                "measurementValue", "measurementValueID", "measurementUnit", "measurementUnitID"},
               {"measurementTypeID", "measurementValueID", "measurementUnitID"});
    return file;
}

int DwcaTerms::indexOf(const File& file, const QString& column)
{
    // An exact, case-sensitive match on the column name; the qsizetype result is narrowed to int.
    return int(file.columns.indexOf(column));
}
