#pragma once

#include <functional>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

class DiagnosticLog;
class GridDataModel;
class ObservationDatabase;
class ObservationForm;
class ObservationLifecycle;
class ObservationModel;
class SurveyForm;

// Writes corrections of stored observations: one observation from the single edit
// dialog, or the selected rows of the review grid from the batch edit dialog, which
// can also mark rows deleted ("DEL"). Today's observations follow in the list and on
// the map at once.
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
        DiagnosticLog& log;
    };

    explicit ObservationUpdater(const Parts& parts, QObject* parent = nullptr);

    // The clock that tells today's date; tests set their own.
    void setClock(std::function<QDateTime()> now);

    QString batchType() const { return m_batchType; }
    void setBatchType(const QString& type);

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
    void redrawToday(const QVariantMap& item);

    Parts m_parts;
    std::function<QDateTime()> m_now;
    QString m_batchType;
};
