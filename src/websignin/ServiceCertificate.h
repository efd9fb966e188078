#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Whether a server's certificate chain (its own certificate first) is issued, through the chain, by one
// of the given CAs and names the host (a name or an address), for a server's use and within its dates.
// For the web view of a deployment whose service uses its own CA: the same check the service's own TLS
// connections make against that CA, never an acceptance of whatever was presented.
bool isIssuedByServiceCa(const QList<QSslCertificate> &chain, const QList<QSslCertificate> &authorities,
                         const QString &host);
