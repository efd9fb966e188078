// The website origin inside the token-expiry script: any origin, as UTF-16 units, stays one string
// literal that a JavaScript engine reads back as that same origin.

#include "FuzzSupport.h"

#include "websignin/TokenExpiryScript.h"

namespace {

// A JavaScript string literal at the front of `text`, decoded; absent when it is not one.
std::optional<QString> readLiteral(QStringView text, qsizetype &length)
{
    if (text.isEmpty() || (text[0] != u'"' && text[0] != u'\''))
        return std::nullopt;
    const QChar quote = text[0];
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == quote) {
            length = i + 1;
            return value;
        }
        // Line terminators end a literal with an error.
        if (c == u'\n' || c == u'\r')
            return std::nullopt;
        if (c != u'\\') {
            value += c;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        const char16_t escaped = text[i].unicode();
        switch (escaped) {
        case u'n':
            value += u'\n';
            break;
        case u'r':
            value += u'\r';
            break;
        case u't':
            value += u'\t';
            break;
        case u'b':
            value += u'\b';
            break;
        case u'f':
            value += u'\f';
            break;
        case u'v':
            value += u'\v';
            break;
        case u'0':
            value += QChar(0);
            break;
        case u'u': {
            bool ok = false;
            const uint unit = text.mid(i + 1, 4).toUInt(&ok, 16);
            if (!ok || text.mid(i + 1, 4).size() != 4)
                return std::nullopt;
            value += QChar(char16_t(unit));
            i += 4;
            break;
        }
        case u'\n':
        case u'\r':
        case u'x':
            return std::nullopt; // continuations and \x are not what an escaper writes
        default:
            value += QChar(escaped);
        }
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString marker = QStringLiteral("location.origin !== ");
    const QString origin(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QString script = tokenExpiryScript(origin);
    const QString template_ = tokenExpiryScript(QString());

    // The script is the same text around the literal, whatever the origin.
    const qsizetype start = script.indexOf(marker) + marker.size();
    FUZZ_CHECK(start >= marker.size());
    FUZZ_CHECK(script.left(start) == template_.left(start));
    qsizetype length = 0;
    const std::optional<QString> read = readLiteral(QStringView(script).mid(start), length);
    FUZZ_CHECK(read && *read == origin);
    FUZZ_CHECK(script.mid(start + length) == template_.mid(start + 2));
    return 0;
}
