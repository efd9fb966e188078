// The desktop portal's colour scheme as any portal may send it: any value, in any number of variants,
// is read without a crash, and only the number 1 (a uint32) reads as dark.

#include "FuzzSupport.h"

#include "platform/look/DesktopColorScheme.h"

#include <QDBusVariant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const unsigned variants = input.choice(5);
    QVariant value;
    bool darkNumber = false;
    switch (input.choice(4)) {
    case 0: {
        const auto number = input.take<std::uint32_t>();
        darkNumber = number == 1;
        value = QVariant::fromValue(uint(number));
        break;
    }
    case 1:
        value = QVariant::fromValue(input.take<std::int32_t>());
        break;
    case 2:
        value = input.text(16);
        break;
    default:
        value = input.rest();
    }
    for (unsigned i = 0; i < variants; ++i)
        value = QVariant::fromValue(QDBusVariant(value));

    if (DesktopColorScheme::fromPortalValue(value) == DesktopColorScheme::Scheme::Dark)
        FUZZ_CHECK(darkNumber);
    return 0;
}
