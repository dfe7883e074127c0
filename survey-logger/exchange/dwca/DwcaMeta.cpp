/*
 * Builds meta.xml in memory with QXmlStreamWriter. It writes one core element for the event file
 * and one extension element each for the occurrence and measurement files. Each element lists its
 * columns by index and term from DwcaTerms, all under an archive element that names eml.xml as the
 * metadata.
 */
#include "DwcaMeta.h"

#include "DwcaTerms.h"

#include <QXmlStreamWriter>

namespace {

void writeFile(QXmlStreamWriter& xml, const DwcaTerms::File& file, bool core)
{
    xml.writeStartElement(core ? QStringLiteral("core") : QStringLiteral("extension"));
    xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("UTF-8"));
    // The separators are written as escape text, not as real tab and newline characters. The empty
    // enclosure below means fields are never quoted.
    xml.writeAttribute(QStringLiteral("fieldsTerminatedBy"), QStringLiteral("\\t"));
    xml.writeAttribute(QStringLiteral("linesTerminatedBy"), QStringLiteral("\\n"));
    xml.writeAttribute(QStringLiteral("fieldsEnclosedBy"), QString());
    xml.writeAttribute(QStringLiteral("ignoreHeaderLines"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("rowType"), file.rowType);
    xml.writeStartElement(QStringLiteral("files"));
    xml.writeTextElement(QStringLiteral("location"), file.name);
    xml.writeEndElement();
    // Index 0 is the id in the core and the link to it in the extensions. This holds because every
    // file starts with eventID.
    xml.writeEmptyElement(core ? QStringLiteral("id") : QStringLiteral("coreid"));
    xml.writeAttribute(QStringLiteral("index"), QStringLiteral("0"));
    // Pairs columns with terms by position, so terms needs at least as many entries as columns.
    for (qsizetype i = 0; i < file.columns.size(); ++i) {
        xml.writeEmptyElement(QStringLiteral("field"));
        xml.writeAttribute(QStringLiteral("index"), QString::number(i));
        xml.writeAttribute(QStringLiteral("term"), file.terms.at(i));
    }
    xml.writeEndElement();
}

} // namespace

QByteArray DwcaMeta::xml()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://rs.tdwg.org/dwc/text/"));
    xml.writeStartElement(QStringLiteral("archive"));
    xml.writeAttribute(QStringLiteral("metadata"), QStringLiteral("eml.xml"));
    writeFile(xml, DwcaTerms::event(), true);
    writeFile(xml, DwcaTerms::occurrence(), false);
    writeFile(xml, DwcaTerms::measurement(), false);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
