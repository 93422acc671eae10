#pragma once
// The "My Ip" command: the machine's own host name resolved through the name
// service, the address chosen, the box shown.

#include <QString>

class QWidget;

// The address the report names (IpAddress::reported): the host name's, else
// the default route's interface's, else another interface's; empty when the
// machine has no address but loopback ones.
QString LocalIpAddress();

// Shows the report in the application's plain message box.
void showIpReport(QWidget* parent);
