#pragma once

#include <QObject>

// Starts the tile-preparation tool as a detached process.
// Registered for the views now; its behaviour is added with the subsystem it serves.
class PelagrinPrepHandler : public QObject
{
    Q_OBJECT

public:
    explicit PelagrinPrepHandler(QObject* parent = nullptr);
};
