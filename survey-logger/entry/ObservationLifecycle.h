#pragma once

#include <QObject>

class DiagnosticLog;
class ObservationForm;

// The life of an observation: started by its first entry, stored by submission,
// cleared for the next one. Starting and storing are not available yet; clearing is.
class ObservationLifecycle : public QObject
{
    Q_OBJECT

public:
    ObservationLifecycle(ObservationForm& mainForm, DiagnosticLog& log, QObject* parent = nullptr);

    Q_INVOKABLE void setLatLonTsComboBox();
    Q_INVOKABLE void submitObs();
    Q_INVOKABLE void clearObs();

private:
    ObservationForm& m_mainForm;
    DiagnosticLog& m_log;
};
