#pragma once

#include <QString>
#include <QStringList>

// The member names of a JSON object text in the order they are written (a parsed
// QJsonObject sorts them). Only the outermost object's members are listed.
class JsonMemberOrder
{
public:
    static QStringList topLevelNames(const QString& jsonText);
};
