// The display's word on scale as a program starts: an XSETTINGS blob and the X resources, which any
// program on the X server may write, here joined by a marker line. Read without a crash or an overflow,
// they ask for a whole scale the panel can take, or none.

#include "FuzzSupport.h"

#include "platform/look/WindowScaleChoice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QByteArray marker("\n--resources--\n");
    const qsizetype at = input.indexOf(marker);
    const DisplayScaleFacts facts{at < 0 ? input : input.first(at),
                                  at < 0 ? QByteArray() : input.sliced(at + marker.size())};
    const std::optional<int> factor = qtScaleFactorFor(facts, QProcessEnvironment());
    FUZZ_CHECK(!factor || (*factor >= 2 && *factor <= 4));
    return 0;
}
