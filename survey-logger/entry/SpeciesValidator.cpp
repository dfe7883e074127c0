/*
 * Checks the species field of the observation forms and colours it. A two-letter entry is swapped
 * for its expansion from the configuration's code map, a four-letter entry is looked up in the
 * validation list, and any other length is marked incomplete. Outside edit mode the main form is
 * checked and its mapping result goes to the session; in edit mode both edit forms are checked.
 */
#include "SpeciesValidator.h"

#include "EntryConfiguration.h"
#include "EntrySession.h"
#include "ObservationForm.h"
#include "store/DiagnosticLog.h"

namespace {
const QString acceptedColor = QStringLiteral("lightgreen");
const QString unknownColor = QStringLiteral("orangered");
const QString incompleteColor = QStringLiteral("pink");
} // namespace

SpeciesValidator::SpeciesValidator(const EntryConfiguration& configuration, EntrySession& session,
                                   ObservationForm& mainForm, ObservationForm& singleEditForm,
                                   ObservationForm& batchEditForm, DiagnosticLog& log,
                                   QObject* parent)
    : QObject(parent), m_configuration(configuration), m_session(session), m_mainForm(mainForm),
      m_singleEditForm(singleEditForm), m_batchEditForm(batchEditForm), m_log(log)
{
}

void SpeciesValidator::validateSpeciesCode()
{
    validateSpeciesCodeFor(m_session.isEditing());
}

void SpeciesValidator::validateSpeciesCodeFor(bool editing)
{
    if (!editing) {
        validate(m_mainForm, QStringLiteral("error in validateSpeciesCode (editing): "), true);
        return;
    }
    validate(m_singleEditForm, QStringLiteral("error in validateSpeciesCode (single): "), false);
    validate(m_batchEditForm, QStringLiteral("error in validateSpeciesCode (multiple): "), false);
}

// The failure text prefixes a lookup error in the log. Only the main form reports to the session
// whether a two-letter code was expanded.
void SpeciesValidator::validate(ObservationForm& form, const QString& failure, bool isMainForm)
{
    const QString code = form.species();
    if (code.size() == 2) {
        const QVariant expansion = m_configuration.speciesCodeMap().value(code);
        const bool found = expansion.isValid();
        if (found) {
            form.setSpecies(expansion.toString());
        }
        form.setSpeciesColor(found ? acceptedColor : unknownColor);
        if (isMainForm) {
            m_session.setMappingTriggered(found);
        }
        return;
    }
    // Lengths 0, 1, 3 and 5 or more only turn the field pink, with nothing logged.
    if (code.size() != 4) {
        form.setSpeciesColor(incompleteColor);
        return;
    }
    QString problem;
    const bool listed = m_configuration.validationListContains(code, &problem);
    // A lookup error leaves the field's colour as it was.
    if (!problem.isEmpty()) {
        m_log.logger(QStringLiteral("ERROR"), failure + problem);
        return;
    }
    if (!listed) {
        m_log.logger(QStringLiteral("INFO"),
                     code + QStringLiteral(" not in species validation list!"));
    }
    form.setSpeciesColor(listed ? acceptedColor : unknownColor);
}

bool SpeciesValidator::isValidSpeciesCode(const QString& code) const
{
    if (code.size() != 4) {
        return false;
    }
    QString problem;
    const bool listed = m_configuration.validationListContains(code, &problem);
    if (!problem.isEmpty()) {
        m_log.logger(QStringLiteral("ERROR"),
                     QStringLiteral("error in isValidSpeciesCode: ") + problem);
        // After a lookup error is logged the code counts as valid. A two-letter code is never
        // valid here, expanded or not.
        return true;
    }
    return listed;
}
