#include "UdpTcpHandler.h"

UdpTcpHandler::UdpTcpHandler(QObject* parent) : QObject(parent) {}
