#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class AppSettings;
class DiagnosticLog;
class EntrySession;
class PositionHub;
class SurveyForm;

// Keeps the fix's quality in sight: the status line's text ("9 sat, HDOP 0.9, 1 s"), the
// state the GPS indicator shows, and one WARNING in the log when the fix goes stale while
// on transect (once per stale spell: a fresh fix ends the spell). It re-reads the position
// hub every second and at every fix.
class FixWatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // "good"; "poor" (HDOP above its limit, or the fix older than its limit); "none" (no fix
    // in this run, or none for the hub's GPS time-out).
    Q_PROPERTY(QString state READ state NOTIFY changed)

public:
    struct Parts
    {
        AppSettings& settings;
        PositionHub& position;
        SurveyForm& surveyFields;
        EntrySession& session;
        DiagnosticLog& log;
    };

    explicit FixWatch(const Parts& parts, QObject* parent = nullptr);

    void start();
    QString summary() const { return m_summary; }
    QString state() const { return m_state; }

    // The status line's text of a fix: satellites ("?" when not reported), HDOP with one
    // decimal ("?" when not reported) and the age in whole seconds.
    static QString summaryOf(int satellites, double hdop, qint64 ageSeconds);

    // Reads the hub again; announces a change and warns of a fix gone stale.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    bool onTransect() const;

    Parts m_parts;
    QTimer m_tick;
    QString m_summary = QStringLiteral("no fix");
    QString m_state = QStringLiteral("none");
    bool m_staleWarned = false;
};
