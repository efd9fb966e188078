/*
 * Checks SecretCipher's key derivation against a published vector, then lets two ciphers in one
 * process exchange keys and secrets. Each object has its public key from the start, and agree()
 * with the peer's key has to come before seal() and open(). Other tests pass in peer keys and
 * sealed values that must be refused, and keys whose leading zeros are written differently.
 */
#include "platform/secrets/SecretCipher.h"

#include <QtTest>

#include <openssl/bn.h>

namespace {

QByteArray bigEndian(const BIGNUM *number)
{
    // BN_num_bytes() counts without leading zeros, so the result can be shorter than the prime and
    // is empty for the number 0.
    QByteArray bytes(BN_num_bytes(number), '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char *>(bytes.data()));
    return bytes;
}

QByteArray primePlus(long offset)
{
    // Given nullptr, OpenSSL allocates the number, and it is freed below.
    BIGNUM *number = BN_get_rfc2409_prime_1024(nullptr);
    // OpenSSL's word functions take unsigned values, so a negative offset is subtracted by its
    // size: primePlus(-2) is p - 2.
    offset < 0 ? BN_sub_word(number, static_cast<BN_ULONG>(-offset))
               : BN_add_word(number, static_cast<BN_ULONG>(offset));
    const QByteArray bytes = bigEndian(number);
    BN_free(number);
    return bytes;
}

} // namespace

class SecretCipherTest : public QObject
{
    Q_OBJECT

private slots:
    void hkdfMatchesTheRfcVector();
    void twoPartiesAgreeAndRoundTrip_data();
    void twoPartiesAgreeAndRoundTrip();
    void unusablePeerKeysAreRefused_data();
    void unusablePeerKeysAreRefused();
    void malformedSecretsDoNotOpen();
    void leadingZerosOfEitherKeyAgree();
};

void SecretCipherTest::hkdfMatchesTheRfcVector()
{
    // RFC 5869, test case 3: SHA-256 with an empty salt and info.
    const QByteArray okm = QByteArray::fromHex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d"
                                               "9d201395faa4b61a96c8");
    // 42 bytes take two rounds of SHA-256's 32 bytes, so the chaining of rounds is tested too. A
    // shorter output must be the beginning of the longer one.
    QCOMPARE(SecretCipher::hkdfSha256(QByteArray(22, '\x0b'), 42), okm);
    QCOMPARE(SecretCipher::hkdfSha256(QByteArray(22, '\x0b'), 16), okm.left(16));
}

void SecretCipherTest::twoPartiesAgreeAndRoundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one block exactly") << QByteArray("0123456789abcdef");
    QTest::newRow("token") << QByteArray("eyJhbGciOiJIUzI1NiJ9.令牌.sig");
}

void SecretCipherTest::twoPartiesAgreeAndRoundTrip()
{
    QFETCH(QByteArray, plain);
    SecretCipher ours;
    SecretCipher theirs;
    // No key has been agreed on yet, so nothing may be sealed.
    QVERIFY(!ours.seal(plain));
    QCOMPARE(ours.publicKey().size(), 128);
    QVERIFY(ours.agree(theirs.publicKey()));
    QVERIFY(theirs.agree(ours.publicKey()));

    const std::optional<SecretCipher::Sealed> sealed = ours.seal(plain);
    QVERIFY(sealed);
    QCOMPARE(sealed->iv.size(), 16);
    // Empty text gives 16 bytes, and a full block of 16 gives 32.
    QCOMPARE(sealed->data.size(), (plain.size() / 16 + 1) * 16); // PKCS#7 always pads
    // Every array contains the empty one, hence the exception.
    QVERIFY(!sealed->data.contains(plain) || plain.isEmpty());
    QCOMPARE(theirs.open(*sealed), plain);
    // Sealing the same text again has to use a new IV.
    QVERIFY(ours.seal(plain)->iv != sealed->iv);
}

void SecretCipherTest::unusablePeerKeysAreRefused_data()
{
    QTest::addColumn<QByteArray>("peerKey");
    QTest::newRow("none") << QByteArray();
    QTest::newRow("zero") << QByteArray(1, '\0');
    QTest::newRow("one") << QByteArray(1, '\1');
    // With 0, 1 or p - 1 as the peer's key the shared number can only be 0, 1 or p - 1, whatever
    // the private key is.
    QTest::newRow("p - 1") << primePlus(-1);
    QTest::newRow("p") << primePlus(0);
    // A 1 followed by 128 zero bytes is 2 to the power of 1024, larger than the prime. Its size
    // decides, not its length, since longer keys with leading zeros are accepted below.
    QTest::newRow("longer than the prime") << (QByteArray(1, '\1') + QByteArray(128, '\0'));
}

void SecretCipherTest::unusablePeerKeysAreRefused()
{
    QFETCH(QByteArray, peerKey);
    SecretCipher cipher;
    QVERIFY(!cipher.agree(peerKey));
    QVERIFY(!cipher.isAgreed());
    // A refusal must leave the cipher usable for a later, proper key.
    QVERIFY(cipher.agree(primePlus(-2))); // the largest usable key
}

void SecretCipherTest::malformedSecretsDoNotOpen()
{
    SecretCipher ours;
    SecretCipher theirs;
    QVERIFY(ours.agree(theirs.publicKey()) && theirs.agree(ours.publicKey()));
    const SecretCipher::Sealed sealed = *ours.seal("token");
    // Half an IV, data that is no whole number of blocks, and no data at all, which padding never
    // produces.
    QVERIFY(!theirs.open({sealed.iv.left(8), sealed.data}));
    QVERIFY(!theirs.open({sealed.iv, sealed.data.left(15)}));
    QVERIFY(!theirs.open({sealed.iv, QByteArray()}));
}

void SecretCipherTest::leadingZerosOfEitherKeyAgree()
{
    // About one key in 256 has a zero top byte: ours must still go out 128 bytes long, and a peer's key
    // with a sign byte in front (129 bytes) or with its zeros dropped must agree all the same.
    for (int pair = 0; pair < 3000; ++pair) {
        SecretCipher ours;
        QCOMPARE(ours.publicKey().size(), 128);
        // The first 20 keys are tried in any case, the others only with a zero top byte: about
        // 2980 / 256, or 12 of them.
        if (pair >= 20 && ours.publicKey().at(0) != '\0')
            continue;
        SecretCipher withSignByte;
        SecretCipher withoutZeros;
        QByteArray stripped = ours.publicKey();
        while (stripped.startsWith('\0'))
            stripped.remove(0, 1);
        QVERIFY(withSignByte.agree('\0' + ours.publicKey()));
        QVERIFY(withoutZeros.agree(stripped));
        // Agreeing again replaces the shared key, so the exchange with the first peer is finished
        // before the second one's key is taken.
        QVERIFY(ours.agree(QByteArray(3, '\0') + withSignByte.publicKey()));
        QCOMPARE(withSignByte.open(*ours.seal("token")), QByteArray("token"));
        QVERIFY(ours.agree(withoutZeros.publicKey()));
        QCOMPARE(withoutZeros.open(*ours.seal("token")), QByteArray("token"));
    }
}

QTEST_GUILESS_MAIN(SecretCipherTest)
#include "tst_secretcipher.moc"
