// LXQt's lxqt.conf and KDE's kdeglobals as any program may write them: read without a crash; a palette
// comes only with a window colour the file gives, and reads the same each time.

#include "FuzzSupport.h"

#include "platform/look/DesktopPaletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto kind = input.choice(2) == 0 ? DesktopPaletteFile::Kind::Lxqt : DesktopPaletteFile::Kind::Kde;
    const QByteArray text = input.rest();
    const std::optional<QPalette> palette = DesktopPaletteFile::palette(kind, text, QPalette());
    if (!palette)
        return 0;
    FUZZ_CHECK(palette->color(QPalette::Window).isValid());
    FUZZ_CHECK(text.contains(kind == DesktopPaletteFile::Kind::Lxqt ? "window_color" : "BackgroundNormal"));
    FUZZ_CHECK(palette == DesktopPaletteFile::palette(kind, text, QPalette()));
    return 0;
}
