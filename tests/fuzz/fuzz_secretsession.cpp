// The encrypted session with the Secret Service: any peer key and any sealed data are answered without
// a crash, and a peer key with or without leading zero bytes gives the same session.

#include "FuzzSupport.h"

#include "platform/secrets/SecretCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Key pairs are costly; the service side keeps one for the whole run.
    static SecretCipher service;
    FuzzInput input(data, size);

    switch (input.choice(2)) {
    case 0: {
        // Whatever the peer sends as its key, then as sealed data.
        SecretCipher ours;
        const qsizetype keyLength = input.take<std::uint8_t>() + 64;
        const QByteArray peerKey = input.rest().left(keyLength);
        if (!ours.agree(peerKey)) {
            FUZZ_CHECK(!ours.isAgreed() && !ours.seal("x"));
            return 0;
        }
        const QByteArray sealed = input.rest().mid(keyLength);
        (void)ours.open({sealed.left(16), sealed.mid(16)});
        break;
    }
    default: {
        // The service's key as some services send it: padded to any length with zero bytes, or not.
        SecretCipher ours;
        const QByteArray serviceKey = service.publicKey();
        qsizetype zeros = 0;
        while (zeros < serviceKey.size() && serviceKey[zeros] == 0)
            ++zeros;
        const QByteArray sent = QByteArray(input.choice(4), '\0') + serviceKey.mid(zeros);
        FUZZ_CHECK(ours.agree(sent));
        FUZZ_CHECK(service.agree(ours.publicKey()));
        const QByteArray secret = input.rest();
        const std::optional<SecretCipher::Sealed> sealed = ours.seal(secret);
        FUZZ_CHECK(sealed);
        FUZZ_CHECK(service.open(*sealed) == secret);
    }
    }
    return 0;
}
