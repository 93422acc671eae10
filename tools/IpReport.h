#pragma once
// The "My Ip" command: the machine's own host name resolved through the name
// service, the address chosen, the box shown.

#include <QString>

class QWidget;

// The address the report names; empty when the host name cannot be read,
// does not resolve, or resolves to loopback addresses only.
QString LocalIpAddress();

// Shows the report in the application's plain message box.
void showIpReport(QWidget* parent);
