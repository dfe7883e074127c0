/*
 * Builds the entry engine fixture over the entry fixture's temporary files and reads back what it
 * stored. Start settings shared by the whole process decide which position fix each new fixture
 * gets. The constructor then writes and loads the configuration, lets every form keep its
 * selections, and ties the life cycle's clock to the fixture's own time.
 */
#include "EngineFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Shared by every later fixture in the process: startAt and startWithoutFix change these values,
// and they keep them until one of those is called again.
QPair<double, double> startPosition{57.5, -170.25};
bool startWithFix = true;
} // namespace

EngineFixture::EngineFixture(const QByteArray& hotkeys) : now(QDate(2026, 7, 14), QTime(10, 15, 3))
{
    if (startWithFix) {
        moveTo(startPosition.first, startPosition.second);
    }
    writeSampleConfiguration();
    if (!hotkeys.isEmpty()) {
        write("hotkeys", hotkeys);
    }
    // Loaded only after the hotkeys override is written, so a given hotkeys text replaces the
    // sample's file.
    configuration.loadAll();
    for (SurveyForm* form : {&surveyFields}) {
        form->keepSelections(configuration);
    }
    for (ObservationForm* form : {&userFields, &editUserFields, &batchUserFields}) {
        form->keepSelections(configuration);
    }
    // The lambda reads now on each call, so a test moves time by assigning now.
    lifecycle.setClock([this] { return now; });
}

void EngineFixture::press(const QStringList& keys)
{
    for (const QString& key : keys) {
        engine.processKey(key);
    }
}

QList<QVariantMap> EngineFixture::rows(const QString& type)
{
    QSqlQuery query(connection.open().value());
    query.prepare("SELECT * FROM observations WHERE type = ? ORDER BY date, time");
    query.addBindValue(type);
    query.exec();
    QList<QVariantMap> result;
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < query.record().count(); ++i) {
            row.insert(query.record().fieldName(i), query.value(i));
        }
        result << row;
    }
    return result;
}

void EngineFixture::startAt(double latitude, double longitude)
{
    startPosition = {latitude, longitude};
    startWithFix = true;
}

void EngineFixture::startWithoutFix()
{
    startWithFix = false;
}

void EngineFixture::moveTo(double latitude, double longitude)
{
    LocationHandler::Location fix;
    fix.latitude = latitude;
    fix.longitude = longitude;
    fix.speed = 0.0f;
    fix.timestamp = QDateTime::currentSecsSinceEpoch();
    position.positionChanged(fix);
}
