#pragma once

#include <QObject>
#include <QString>

class DiagnosticLog;
class EntryConfiguration;
class EntrySession;
class ObservationForm;

// Checks species codes as they are entered: a two-letter abbreviation expands
// through the species code map, a four-letter code is looked up in the validation
// list. The outcome is the colour of the species field and a status message; an
// unknown code is never refused.
class SpeciesValidator : public QObject
{
    Q_OBJECT

public:
    SpeciesValidator(const EntryConfiguration& configuration, EntrySession& session,
                     ObservationForm& mainForm, ObservationForm& singleEditForm,
                     ObservationForm& batchEditForm, DiagnosticLog& log, QObject* parent = nullptr);

    // Checks the main form outside edit mode, both edit forms in edit mode.
    Q_INVOKABLE void validateSpeciesCode();
    // The same for a species field whose editing finished, by that form's own mode.
    Q_INVOKABLE void validateSpeciesCodeFor(bool editing);
    Q_INVOKABLE bool isValidSpeciesCode(const QString& code) const;

private:
    void validate(ObservationForm& form, const QString& failure, bool isMainForm);

    const EntryConfiguration& m_configuration;
    EntrySession& m_session;
    ObservationForm& m_mainForm;
    ObservationForm& m_singleEditForm;
    ObservationForm& m_batchEditForm;
    DiagnosticLog& m_log;
};
