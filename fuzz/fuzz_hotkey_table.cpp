// The hotkey file's text parsed into the hotkey table, then every key's actions and the
// help texts made of them. A table that parsed holds each member of the file's object
// exactly once, in a single entry per key.
#include "entry/HotkeyTable.h"
#include "FuzzEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    const QString text = QString::fromUtf8(FuzzEnvironment::bytesOf(data, size));
    HotkeyTable table;
    QString error;
    if (!table.parse(text, &error)) {
        FuzzEnvironment::require(table.isEmpty(), "a table filled by a failed parse");
        return 0;
    }
    const QStringList keys = table.keys();
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    FuzzEnvironment::require(QSet<QString>(keys.begin(), keys.end()).size() == keys.size(),
                             "a key listed twice");
    FuzzEnvironment::require(keys.size() == object.size(), "keys lost or invented");
    for (const QString& key : keys) {
        FuzzEnvironment::require(object.contains(key), "a key the file does not have");
        table.actionsFor(key);
    }
    table.tooltips();
    return 0;
}
