#pragma once

#include <QObject>
#include <QString>

// The working state of observation entry that several parts share: the survey
// mode, whether an edit dialog is open, the flock of the last stored observation
// and whether the last species entry was an expanded abbreviation.
class EntrySession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool acquisitionMode READ acquisitionMode WRITE setAcquisitionMode NOTIFY
                   acquisitionModeChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY editModeChanged)
    Q_PROPERTY(bool isEditing READ isEditing WRITE setEditing NOTIFY isEditingChanged)
    Q_PROPERTY(QString lastFlockId READ lastFlockId WRITE setLastFlockId NOTIFY lastFlockIdChanged)
    Q_PROPERTY(bool mappingTriggered READ mappingTriggered WRITE setMappingTriggered NOTIFY
                   mappingTriggeredChanged)
    Q_PROPERTY(
        int editingRecord READ editingRecord WRITE setEditingRecord NOTIFY editingRecordChanged)

public:
    explicit EntrySession(QObject* parent = nullptr) : QObject(parent) {}

    bool acquisitionMode() const { return m_acquisitionMode; }
    // Acquisition mode ends Edit Mode.
    void setAcquisitionMode(bool on);
    // The observer chose Edit Mode at start: recorded data is reviewed, and keys typed
    // in the main window start no observation.
    bool editMode() const { return m_editMode; }
    void startEditMode();
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    QString lastFlockId() const { return m_lastFlockId; }
    void setLastFlockId(const QString& id);
    bool mappingTriggered() const { return m_mappingTriggered; }
    void setMappingTriggered(bool triggered);
    // Record number of the observation open in the single edit dialog.
    int editingRecord() const { return m_editingRecord; }
    void setEditingRecord(int record);

signals:
    void acquisitionModeChanged();
    void editModeChanged();
    void isEditingChanged();
    void lastFlockIdChanged();
    void mappingTriggeredChanged();
    void editingRecordChanged();

private:
    bool m_acquisitionMode = false;
    bool m_editMode = false;
    bool m_editing = false;
    QString m_lastFlockId;
    bool m_mappingTriggered = false;
    int m_editingRecord = 0;
};
