#include "ObservationLifecycle.h"

#include "ObservationForm.h"
#include "shell/DiagnosticLog.h"

ObservationLifecycle::ObservationLifecycle(ObservationForm& mainForm, DiagnosticLog& log,
                                           QObject* parent)
    : QObject(parent), m_mainForm(mainForm), m_log(log)
{
}

void ObservationLifecycle::setLatLonTsComboBox()
{
    m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("setLatLonTsComboBox is not available yet"));
}

void ObservationLifecycle::submitObs()
{
    m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("submitObs is not available yet"));
}

void ObservationLifecycle::clearObs()
{
    m_mainForm.clear();
}
