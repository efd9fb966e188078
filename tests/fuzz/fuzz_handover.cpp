// The tray program's reader of what the web sign-in helper writes: any output, and every token the
// helper can write read back unchanged.

#include "FuzzSupport.h"

#include "websignin/TokenHandOver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray output(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QString> token = tokenFromHandOver(output)) {
        FUZZ_CHECK(!token->isEmpty());
        for (const QChar c : *token)
            FUZZ_CHECK(c != u'\r' && c != u'\n' && c != QChar(0));
    }

    const QString token = QString::fromUtf8(output);
    const bool control =
        std::any_of(token.cbegin(), token.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    const std::optional<QString> handed = tokenFromHandOver(tokenHandOverLine(token));
    if (token.isEmpty() || control)
        FUZZ_CHECK(!handed);
    else
        FUZZ_CHECK(handed == token);
    return 0;
}
