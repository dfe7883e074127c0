#pragma once

#include <QByteArray>

// The archive's meta.xml: the event file as core, the occurrence and measurement files as
// its extensions, each tab-separated UTF-8 with one header line, its columns listed with
// their terms (DwcaTerms).
class DwcaMeta
{
public:
    static QByteArray xml();
};
