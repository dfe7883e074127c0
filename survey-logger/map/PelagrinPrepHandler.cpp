#include "PelagrinPrepHandler.h"

PelagrinPrepHandler::PelagrinPrepHandler(QObject* parent) : QObject(parent) {}
