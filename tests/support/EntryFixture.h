#pragma once

#include "entry/EntryConfiguration.h"
#include "entry/EntrySession.h"
#include "LogGuard.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QTemporaryDir>

// Configuration files in a temporary folder, with settings that point at them and a
// diagnostic log in a temporary database.
struct EntryFixture
{
    EntryFixture();

    // Writes a configuration file (by its settings name: "hotkeys", "userLists",
    // "optionalFields", "helpFields", "speciesCodeMap", "speciesValidationList").
    void write(const QString& file, const QByteArray& content);
    // Writes every file of the shipped sample configuration.
    void writeSampleConfiguration();
    QString pathOf(const QString& file) const;

    QTemporaryDir dir;
    AppSettings settings;
    DatabaseConnection connection;
    DiagnosticLog log;
    ObservationDatabase database;
    EntrySession session;
    EntryConfiguration configuration;
    LogGuard guard;
};
