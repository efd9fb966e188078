// The XSETTINGS blob any program on the X server may publish: read without a crash or a read past its
// end; each setting read takes at least twelve bytes of it, holds a number, a text or a colour, and bytes
// after the settings change nothing.

#include "FuzzSupport.h"

#include "platform/look/XSettingsBlob.h"

#include <QColor>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray blob(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<XSettings> settings = parseXSettings(blob);
    if (!settings)
        return 0;
    FUZZ_CHECK(settings->size() <= blob.size() / 12);
    for (const QVariant &value : *settings) {
        const int type = value.metaType().id();
        FUZZ_CHECK(type == QMetaType::Int || type == QMetaType::QString || type == QMetaType::QColor);
    }
    FUZZ_CHECK(parseXSettings(blob + QByteArray("\0\1\2\3", 4)) == settings);
    return 0;
}
