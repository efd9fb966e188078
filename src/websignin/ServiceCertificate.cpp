/*
 * Checks a presented certificate chain with OpenSSL against a given set of CAs. The Qt
 * certificates are converted through DER; the CAs become the trust store, while the rest of the
 * chain only helps to build a path to them. A failure in any step, including an allocation or a
 * conversion, gives false.
 */
#include "websignin/ServiceCertificate.h"

#include <QHostAddress>
#include <QUrl>

#include <memory>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace {

// One deleter with an overload per OpenSSL type; the stack is freed together with the certificates
// in it.
struct OpenSslFree
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
    void operator()(X509_STORE *store) const { X509_STORE_free(store); }
    void operator()(X509_STORE_CTX *context) const { X509_STORE_CTX_free(context); }
    void operator()(STACK_OF(X509) * certificates) const { sk_X509_pop_free(certificates, X509_free); }
};

template <typename T>
using Owned = std::unique_ptr<T, OpenSslFree>;

Owned<X509> parsed(const QSslCertificate &certificate)
{
    // d2i_X509 advances the pointer it is given, so it gets a separate one, and der must live
    // until the call is over. Data that does not parse gives null.
    const QByteArray der = certificate.toDer();
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    return Owned<X509>(d2i_X509(nullptr, &data, long(der.size())));
}

// The host the certificate must name: an address as such, a name in its ASCII form.
bool expectHost(X509_VERIFY_PARAM *parameters, const QString &host)
{
    // Addresses and names are matched against different entries of a certificate, so each needs
    // its own call.
    if (!QHostAddress(host).isNull())
        return X509_VERIFY_PARAM_set1_ip_asc(parameters, host.toLatin1().constData()) == 1;
    const QByteArray name = QUrl::toAce(host);
    return !name.isEmpty() && X509_VERIFY_PARAM_set1_host(parameters, name.constData(), size_t(name.size())) == 1;
}

} // namespace

bool isIssuedByServiceCa(const QList<QSslCertificate> &chain, const QList<QSslCertificate> &authorities,
                         const QString &host)
{
    // Without a CA there is nothing to trust, and without a host the name check would have no
    // meaning.
    if (chain.isEmpty() || authorities.isEmpty() || host.isEmpty())
        return false;
    const Owned<X509_STORE> store(X509_STORE_new());
    const Owned<STACK_OF(X509)> intermediates(sk_X509_new_null());
    const Owned<X509_STORE_CTX> context(X509_STORE_CTX_new());
    const Owned<X509> server = parsed(chain.first());
    if (!store || !intermediates || !context || !server)
        return false;
    // The store takes its own reference, so the local one may be freed after each round.
    for (const QSslCertificate &authority : authorities) {
        const Owned<X509> trusted = parsed(authority);
        if (!trusted || X509_STORE_add_cert(store.get(), trusted.get()) != 1)
            return false;
    }
    // Starts at 1, as the server's own certificate is at 0.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        Owned<X509> intermediate = parsed(chain.at(i));
        // The push takes no reference of its own; ownership is given up only once it has
        // succeeded, else the certificate would leak or be freed twice.
        if (!intermediate || sk_X509_push(intermediates.get(), intermediate.get()) <= 0)
            return false;
        intermediate.release(); // the stack owns it now
    }
    if (X509_STORE_CTX_init(context.get(), store.get(), server.get(), intermediates.get()) != 1)
        return false;
    // Belongs to the context and is not freed here. Purpose and host must be set before the
    // verification, which reads them.
    X509_VERIFY_PARAM *parameters = X509_STORE_CTX_get0_param(context.get());
    return X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER) == 1 && expectHost(parameters, host) &&
           X509_verify_cert(context.get()) == 1;
}
