/*
 * Does the cryptography of an encrypted Secret Service session with OpenSSL. Construction makes a
 * private key and the public key to send to the service; agree combines the private key with the
 * service's public key and derives the AES key from the result; seal and open then encrypt and
 * decrypt with it. Until agree succeeds the AES key is empty and both return nothing. OpenSSL
 * failures come back as empty or absent values, so callers must check each result.
 */
#include "platform/secrets/SecretCipher.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <limits>

namespace {

// The 1024-bit prime takes 1024 / 8 = 128 bytes. The public keys and the shared value are handled
// at this width.
constexpr int primeBytes = 128;
constexpr int keyBytes = 16;
constexpr int blockBytes = 16;

using Bignum = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;
using BignumContext = std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using Kdf = std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)>;
using KdfContext = std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)>;

Bignum prime()
{
    return Bignum(BN_get_rfc2409_prime_1024(nullptr), &BN_clear_free);
}

// Always the full width of the prime: some services refuse a shorter key.
QByteArray bigEndian(const BIGNUM *number)
{
    QByteArray bytes(primeBytes, Qt::Uninitialized);
    // The call pads with leading zeros and fails if the number needs more room. A number reduced
    // modulo the prime fits.
    if (BN_bn2binpad(number, reinterpret_cast<unsigned char *>(bytes.data()), primeBytes) != primeBytes)
        return {};
    return bytes;
}

// One pass of AES-128-CBC with PKCS#7 padding; absent when OpenSSL refuses (a wrong key shows as bad padding).
std::optional<QByteArray> crypt(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    // OpenSSL reads the IV through a bare pointer, so its length must be checked here. The second
    // test keeps the input size plus one block within the int that OpenSSL's lengths use.
    if (iv.size() != blockBytes || input.size() > std::numeric_limits<int>::max() - blockBytes)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto *keyData = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivData = reinterpret_cast<const unsigned char *>(iv.constData());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyData, ivData, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes of input become 16, and 16
    // become 32.
    QByteArray output(input.size() + blockBytes, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    int finalWritten = 0;
    // The final call writes after what the update wrote. When encrypting it adds the padded last
    // block; when decrypting it checks the padding and removes it.
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1)
        return std::nullopt;
    output.truncate(written + finalWritten);
    return output;
}

} // namespace

void SecretCipher::BignumFree::operator()(bignum_st *number) const
{
    BN_clear_free(number);
}

SecretCipher::SecretCipher() : m_privateKey(BN_secure_new())
{
    const Bignum p = prime();
    const BignumContext context(BN_CTX_secure_new(), &BN_CTX_free);
    Bignum generator(BN_new(), &BN_clear_free);
    Bignum publicKey(BN_new(), &BN_clear_free);
    // The private key has 8 × 128 − 1 = 1023 bits with the top one set, which keeps it below the
    // 1024-bit prime. If any step fails the public key stays empty, and agree refuses to go on.
    if (!m_privateKey || !p || !context || !generator || !publicKey || BN_set_word(generator.get(), 2) != 1 ||
        BN_priv_rand(m_privateKey.get(), 8 * primeBytes - 1, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) != 1 ||
        BN_mod_exp(publicKey.get(), generator.get(), m_privateKey.get(), p.get(), context.get()) != 1)
        return;
    m_publicKey = bigEndian(publicKey.get());
}

SecretCipher::~SecretCipher() = default;
SecretCipher::SecretCipher(SecretCipher &&) noexcept = default;
SecretCipher &SecretCipher::operator=(SecretCipher &&) noexcept = default;

bool SecretCipher::agree(const QByteArray &peerPublicKey)
{
    // Cleared first, so that a failed second agreement leaves no key rather than the old one.
    m_key.clear();
    // Leading zero bytes are padding (a sign byte, or a key shorter than the prime), not part of the number.
    qsizetype firstDigit = 0;
    // A key of 129 bytes with one leading zero counts as 128 digits and passes the size check; 129
    // bytes without one are refused. Empty or all-zero input becomes the number 0, which the range
    // check below turns down.
    while (firstDigit < peerPublicKey.size() && peerPublicKey.at(firstDigit) == '\0')
        ++firstDigit;
    const qsizetype digits = peerPublicKey.size() - firstDigit;
    if (m_publicKey.isEmpty() || digits > primeBytes)
        return false;
    const Bignum p = prime();
    const BignumContext context(BN_CTX_secure_new(), &BN_CTX_free);
    Bignum peer(BN_bin2bn(reinterpret_cast<const unsigned char *>(peerPublicKey.constData() + firstDigit), int(digits),
                          nullptr),
                &BN_clear_free);
    // Becomes p − 2, the largest peer key accepted.
    Bignum largest(BN_dup(p.get()), &BN_clear_free);
    Bignum shared(BN_secure_new(), &BN_clear_free);
    if (!p || !context || !peer || !largest || !shared || BN_sub_word(largest.get(), 2) != 1)
        return false;
    // 0, 1 and p − 1 would make the shared value guessable.
    if (BN_cmp(peer.get(), BN_value_one()) <= 0 || BN_cmp(peer.get(), largest.get()) > 0)
        return false;
    if (BN_mod_exp(shared.get(), peer.get(), m_privateKey.get(), p.get(), context.get()) != 1)
        return false;
    // The service keeps the leading zero bytes of the shared value.
    QByteArray sharedBytes(primeBytes, Qt::Uninitialized);
    // If a short shared value lost its leading zeros, the two sides would feed different bytes to
    // HKDF and end up with different keys.
    if (BN_bn2binpad(shared.get(), reinterpret_cast<unsigned char *>(sharedBytes.data()), primeBytes) != primeBytes)
        return false;
    // The derivation gives either all 16 bytes or nothing, so a key that is not empty has the
    // length AES-128 needs. A failure here makes agree return false.
    m_key = hkdfSha256(sharedBytes, keyBytes);
    sharedBytes.fill('\0');
    return isAgreed();
}

std::optional<SecretCipher::Sealed> SecretCipher::seal(const QByteArray &plain) const
{
    QByteArray iv(blockBytes, Qt::Uninitialized);
    if (!isAgreed() || RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), blockBytes) != 1)
        return std::nullopt;
    std::optional<QByteArray> data = crypt(true, m_key, iv, plain);
    if (!data)
        return std::nullopt;
    // The IV travels with the data because decryption needs the same one.
    return Sealed{iv, *data};
}

std::optional<QByteArray> SecretCipher::open(const Sealed &sealed) const
{
    // The cipher reads 16 key bytes without asking for a length, so an empty key must not reach
    // it.
    if (!isAgreed())
        return std::nullopt;
    return crypt(false, m_key, sealed.iv, sealed.data);
}

QByteArray SecretCipher::hkdfSha256(const QByteArray &inputKey, int length)
{
    const Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    const KdfContext context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr, &EVP_KDF_CTX_free);
    if (!context || length <= 0)
        return {};
    // OpenSSL's parameter constructors take pointers to non-const data, hence the local array and
    // the cast below; the derivation only reads them. A length of 0 for the digest name means it
    // is measured as a C string.
    char digest[] = "SHA256";
    void *key = const_cast<char *>(inputKey.constData());
    // Without a salt or info parameter HKDF takes them empty.
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key, size_t(inputKey.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray output(length, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    if (EVP_KDF_derive(context.get(), out, size_t(length), parameters) != 1)
        return {};
    return output;
}
