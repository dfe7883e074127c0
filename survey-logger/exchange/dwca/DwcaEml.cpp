/*
 * Builds the eml.xml text in memory with one QXmlStreamWriter. It writes the root eml element with
 * its namespaces and schema location, then the dataset: title, the one contact as creator,
 * metadata provider and contact, publication date, abstract, the licence paragraph and, when there
 * are dates, the temporal coverage. GBIF's additional metadata follows, with the date stamp and
 * citation. Each helper closes every element it opens, so the writer's nesting stays balanced.
 * Texts from the description are trimmed; the licence's name and address come from
 * DwcaDescription.
 */
#include "DwcaEml.h"

#include <QXmlStreamWriter>

namespace {

// A party is always the description's one contact. The whole name goes in surName, since the
// description holds no separate given name, and the address goes in electronicMailAddress.
void writeParty(QXmlStreamWriter& xml, const QString& element, const DwcaDescription& d)
{
    xml.writeStartElement(element);
    xml.writeStartElement(QStringLiteral("individualName"));
    xml.writeTextElement(QStringLiteral("surName"), d.contactName.trimmed());
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("electronicMailAddress"), d.contactEmail.trimmed());
    xml.writeEndElement();
}

// The date sits inside calendarDate as yyyy-MM-dd; an invalid QDate gives an empty text.
void writeDate(QXmlStreamWriter& xml, const QString& element, const QDate& date)
{
    xml.writeStartElement(element);
    xml.writeTextElement(QStringLiteral("calendarDate"), date.toString(Qt::ISODate));
    xml.writeEndElement();
}

} // namespace

QByteArray DwcaEml::xml(const DwcaDescription& d, const QString& packageId, const QDate& published,
                        const Coverage& coverage)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // Auto formatting only adds indentation and line breaks between elements; the content is the
    // same either way.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    const QString eml = QStringLiteral("eml://ecoinformatics.org/eml-2.1.1");
    xml.writeNamespace(eml, QStringLiteral("eml"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                       QStringLiteral("xsi"));
    // The root is qualified by the eml namespace declared above, so it is written with the eml
    // prefix; the elements inside are written unqualified.
    xml.writeStartElement(eml, QStringLiteral("eml"));
    xml.writeAttribute(
        QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
        QStringLiteral("schemaLocation"),
        eml + QStringLiteral(" http://rs.gbif.org/schema/eml-gbif-profile/1.1/eml.xsd"));
    xml.writeAttribute(QStringLiteral("packageId"), packageId);
    xml.writeAttribute(QStringLiteral("system"), QStringLiteral("http://gbif.org"));
    xml.writeAttribute(QStringLiteral("scope"), QStringLiteral("system"));
    xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("eng"));

    xml.writeStartElement(QStringLiteral("dataset"));
    xml.writeTextElement(QStringLiteral("title"), d.title.trimmed());
    writeParty(xml, QStringLiteral("creator"), d);
    writeParty(xml, QStringLiteral("metadataProvider"), d);
    xml.writeTextElement(QStringLiteral("pubDate"), published.toString(Qt::ISODate));
    xml.writeTextElement(QStringLiteral("language"), QStringLiteral("eng"));
    xml.writeStartElement(QStringLiteral("abstract"));
    xml.writeTextElement(QStringLiteral("para"), d.abstract.trimmed());
    xml.writeEndElement();
    // The paragraph reads "This work is licensed under a" and then a ulink to the licence's
    // address, whose citetitle is its name followed by the code in brackets, e.g. "...
    // (CC-BY-4.0)", and then a full stop.
    xml.writeStartElement(QStringLiteral("intellectualRights"));
    xml.writeStartElement(QStringLiteral("para"));
    xml.writeCharacters(QStringLiteral("This work is licensed under a "));
    xml.writeStartElement(QStringLiteral("ulink"));
    xml.writeAttribute(QStringLiteral("url"), d.licenseUrl());
    xml.writeTextElement(QStringLiteral("citetitle"),
                         d.licenseName() + QStringLiteral(" (") + d.license + QStringLiteral(")"));
    xml.writeEndElement();
    xml.writeCharacters(QStringLiteral("."));
    xml.writeEndElement();
    xml.writeEndElement();
    // An archive with no event has an invalid first date, so it gets no coverage element at all
    // rather than empty dates.
    if (coverage.first.isValid()) {
        xml.writeStartElement(QStringLiteral("coverage"));
        xml.writeStartElement(QStringLiteral("temporalCoverage"));
        xml.writeStartElement(QStringLiteral("rangeOfDates"));
        writeDate(xml, QStringLiteral("beginDate"), coverage.first);
        writeDate(xml, QStringLiteral("endDate"), coverage.last);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // The contact comes after the coverage, the order the dataset sequence of eml.xsd expects.
    writeParty(xml, QStringLiteral("contact"), d);
    xml.writeEndElement(); // dataset

    // The additional metadata is a sibling of dataset under the root, not part of it.
    xml.writeStartElement(QStringLiteral("additionalMetadata"));
    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeStartElement(QStringLiteral("gbif"));
    xml.writeTextElement(QStringLiteral("dateStamp"), published.toString(Qt::ISODate));
    xml.writeTextElement(QStringLiteral("citation"), d.citation.trimmed());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement(); // eml
    xml.writeEndDocument();
    return out;
}
