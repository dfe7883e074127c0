#include "SerialPortManager.h"

SerialPortManager::SerialPortManager(QObject* parent) : QObject(parent) {}
