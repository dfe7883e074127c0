// The member-order scan of configuration texts, on any text (it runs before and
// without the JSON parser's verdict). For a text that is a JSON object, the names it
// lists are exactly the object's member names.
#include "entry/JsonMemberOrder.h"
#include "FuzzEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    const QString text = QString::fromUtf8(FuzzEnvironment::bytesOf(data, size));
    const QStringList names = JsonMemberOrder::topLevelNames(text);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return 0;
    }
    const QStringList members = document.object().keys();
    FuzzEnvironment::require(QSet<QString>(names.begin(), names.end()) ==
                                 QSet<QString>(members.begin(), members.end()),
                             "names differ from the object's members");
    return 0;
}
