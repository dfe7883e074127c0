#pragma once

#include <functional>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

class DiagnosticLog;
class EntrySession;
class GridDataModel;
class ObservationDatabase;
class ObservationForm;
class ObservationLifecycle;
class ObservationModel;
class SpeciesValidator;
class SurveyForm;

// Corrections of stored observations: fills the single edit dialog from an item of
// today's list and the batch edit dialog from the values the selected grid rows
// share, and writes what the dialogs hold back, one observation or every selected
// row, which a batch edit can also mark deleted ("DEL"). Today's observations follow
// in the list and on the map at once.
class ObservationUpdater : public QObject
{
    Q_OBJECT
    // The batch dialog's record type: "DEL" marks the selected rows deleted; any other
    // choice leaves their type.
    Q_PROPERTY(QString batchType READ batchType WRITE setBatchType NOTIFY batchTypeChanged)

public:
    struct Parts
    {
        SurveyForm& editSurveyFields;
        ObservationForm& editUserFields;
        SurveyForm& batchSurveyFields;
        ObservationForm& batchUserFields;
        GridDataModel& grid;
        ObservationDatabase& database;
        ObservationModel& observations;
        ObservationLifecycle& lifecycle;
        EntrySession& session;
        SpeciesValidator& validator;
        DiagnosticLog& log;
    };

    explicit ObservationUpdater(const Parts& parts, QObject* parent = nullptr);

    // The clock that tells today's date; tests set their own.
    void setClock(std::function<QDateTime()> now);

    QString batchType() const { return m_batchType; }
    void setBatchType(const QString& type);

    // Opens a list item in the single edit forms (edit mode on).
    Q_INVOKABLE void fillEditForms(const QVariantMap& item);
    // Fills the batch forms with the values every selected grid row shares (edit mode
    // on); false, filling nothing, when no row is selected.
    Q_INVOKABLE bool fillBatchForms();
    // Leaves edit mode.
    Q_INVOKABLE void endEditing();

    // Stores the single edit dialog's forms on the "USER" row of their date and time,
    // with this record number.
    Q_INVOKABLE void updateObs(int record);
    // Stores the batch dialog's non-empty values on every selected grid row.
    Q_INVOKABLE void updateMultipleObs();

signals:
    void batchTypeChanged();

private:
    QString today() const;
    bool updateSelected(const QVariantMap& item);
    static void setForms(SurveyForm& survey, ObservationForm& observation,
                         const QVariantMap& values);
    void redrawToday(const QVariantMap& item);

    Parts m_parts;
    std::function<QDateTime()> m_now;
    QString m_batchType;
};
