/*
 * Setters that store a value and emit its change signal only when the value differs; acquisition
 * mode and edit mode are never on together.
 */
#include "EntrySession.h"

void EntrySession::setAcquisitionMode(bool on)
{
    // Edit mode is cleared first, so editModeChanged arrives before acquisitionModeChanged.
    if (on && m_editMode) {
        m_editMode = false;
        emit editModeChanged();
    }
    if (on != m_acquisitionMode) {
        m_acquisitionMode = on;
        emit acquisitionModeChanged();
    }
}

void EntrySession::startEditMode()
{
    // Turning acquisition off first keeps both modes from being on at once.
    setAcquisitionMode(false);
    if (!m_editMode) {
        m_editMode = true;
        emit editModeChanged();
    }
}

void EntrySession::setEditing(bool editing)
{
    if (editing != m_editing) {
        m_editing = editing;
        emit isEditingChanged();
    }
}

void EntrySession::setLastFlockId(const QString& id)
{
    if (id != m_lastFlockId) {
        m_lastFlockId = id;
        emit lastFlockIdChanged();
    }
}

void EntrySession::setMappingTriggered(bool triggered)
{
    if (triggered != m_mappingTriggered) {
        m_mappingTriggered = triggered;
        emit mappingTriggeredChanged();
    }
}

void EntrySession::setEditingRecord(int record)
{
    if (record != m_editingRecord) {
        m_editingRecord = record;
        emit editingRecordChanged();
    }
}
