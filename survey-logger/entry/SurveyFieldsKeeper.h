#pragma once

#include <QObject>
#include <QString>

class AppSettings;
class DiagnosticLog;
class EntryConfiguration;
class SurveyForm;

// Keeps the conditions of the main survey form in the persisted settings, so that a
// restart at sea (after a crash or on another laptop with the same settings) goes on
// with the transect, observers and conditions of the moment, not with empty fields.
class SurveyFieldsKeeper : public QObject
{
    Q_OBJECT

public:
    SurveyFieldsKeeper(SurveyForm& form, AppSettings& settings,
                       const EntryConfiguration& configuration, DiagnosticLog& log,
                       QObject* parent = nullptr);

    // Puts the stored conditions back into the form and from then on stores every
    // change. Runs once the drop-down lists are loaded: a stored drop-down value that
    // its list no longer offers is not put back. Later calls do nothing.
    void restore();

    // The setting that keeps a field of the survey form.
    static QString settingName(const QString& field);
    static QString restoredMessage() { return QStringLiteral("Survey fields restored"); }

private slots:
    void keep();

private:
    bool restoreField(const QString& field);
    void followChanges();

    SurveyForm& m_form;
    AppSettings& m_settings;
    const EntryConfiguration& m_configuration;
    DiagnosticLog& m_log;
    bool m_restored = false;
};
