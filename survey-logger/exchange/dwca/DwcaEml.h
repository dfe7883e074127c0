#pragma once

#include "DwcaDescription.h"

#include <QByteArray>
#include <QDate>

// The archive's eml.xml (Ecological Metadata Language, as GBIF and OBIS read it): the
// description's title, abstract, contact, licence and citation, the publication date and
// the UTC dates the data span.
class DwcaEml
{
public:
    struct Coverage
    {
        QDate first; // invalid when the archive holds no event
        QDate last;
    };

    static QByteArray xml(const DwcaDescription& description, const QString& packageId,
                          const QDate& published, const Coverage& coverage);
};
