#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

struct bignum_st;

// How secrets travel to and from the desktop's Secret Service in an encrypted session
// ("dh-ietf1024-sha256-aes128-cbc-pkcs7"): a Diffie-Hellman exchange in the 1024-bit IETF group
// (RFC 2409), HKDF-SHA256 without salt or info to a 16-byte key, then AES-128-CBC with PKCS#7 padding.
class SecretCipher
{
public:
    struct Sealed
    {
        QByteArray iv;
        QByteArray data;
    };

    // Makes a fresh key pair.
    SecretCipher();
    ~SecretCipher();
    SecretCipher(SecretCipher &&) noexcept;
    SecretCipher &operator=(SecretCipher &&) noexcept;

    // Big-endian, as the service expects it, and always 128 bytes.
    QByteArray publicKey() const { return m_publicKey; }
    // Derives the session key from the peer's public key, which may carry leading zero bytes; false for a
    // key outside 2 … p − 2.
    bool agree(const QByteArray &peerPublicKey);
    bool isAgreed() const { return !m_key.isEmpty(); }

    // A fresh random IV each time; absent before agree().
    std::optional<Sealed> seal(const QByteArray &plain) const;
    // Absent when the data does not decrypt under the session key.
    std::optional<QByteArray> open(const Sealed &sealed) const;

    // HKDF-SHA256 (RFC 5869) with an empty salt and info; empty when OpenSSL refuses.
    static QByteArray hkdfSha256(const QByteArray &inputKey, int length);

private:
    struct BignumFree
    {
        void operator()(bignum_st *number) const;
    };
    std::unique_ptr<bignum_st, BignumFree> m_privateKey;
    QByteArray m_publicKey;
    QByteArray m_key;
};
