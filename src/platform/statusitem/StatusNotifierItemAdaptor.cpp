/*
 * Answers the panel's property reads and calls on the item's D-Bus interface by passing them to
 * the StatusNotifierItem that owns this adaptor. It keeps no state, so every read gives the item's
 * present values; the item emits the adaptor's change signals itself when they change.
 */
#include "platform/statusitem/StatusNotifierItemAdaptor.h"

#include "platform/statusitem/StatusNotifierItem.h"

#include <QtEndian>

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem *item)
    : QDBusAbstractAdaptor(item), m_item(item)
{
    // The item emits this adaptor's signals directly, so nothing is relayed from the item's own
    // signals.
    setAutoRelaySignals(false);
}

QString StatusNotifierItemAdaptor::id() const
{
    return m_item->id();
}

QString StatusNotifierItemAdaptor::title() const
{
    return m_item->title();
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const
{
    return QDBusObjectPath(StatusItemNames::menuPath);
}

QString StatusNotifierItemAdaptor::labelGuide() const
{
    return m_item->labelGuide();
}

QString StatusNotifierItemAdaptor::iconName() const
{
    return m_item->iconName();
}

QString StatusNotifierItemAdaptor::iconThemePath() const
{
    return m_item->iconThemePath();
}

// Builds the pixel data anew on each read, one entry for each image passed to setIcon().
SniIconPixmapList StatusNotifierItemAdaptor::iconPixmap() const
{
    SniIconPixmapList pixmaps;
    for (const QImage &icon : m_item->iconImages()) {
        const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
        // ARGB32 in network byte order, whatever the machine's own order.
        QByteArray bytes(image.sizeInBytes(), Qt::Uninitialized);
        // A row of this format has four bytes a pixel and no padding, so the image reads as one
        // run: 22x22 gives 484 pixels and 1936 bytes. Opaque red, 0xFFFF0000, goes out as FF FF 00
        // 00.
        const auto *pixels = reinterpret_cast<const quint32 *>(image.constBits());
        for (qsizetype i = 0; i < image.width() * qsizetype(image.height()); ++i)
            qToBigEndian(pixels[i], bytes.data() + i * 4);
        pixmaps.append({image.width(), image.height(), bytes});
    }
    return pixmaps;
}

// Carries the icon and the title, which is why both setIcon() and setTitle() on the item emit
// NewToolTip.
SniToolTip StatusNotifierItemAdaptor::toolTip() const
{
    return {QString(), iconPixmap(), m_item->title(), QString()};
}

void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    m_item->activate(x, y);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y)
{
    m_item->activate(x, y);
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    m_item->activate(x, y);
}

void StatusNotifierItemAdaptor::Scroll(int, const QString &) {}

void StatusNotifierItemAdaptor::XAyatanaSecondaryActivate(uint)
{
    m_item->activate(0, 0);
}

// The item checks the token and keeps it for the next activate(); one that fails the check also
// clears the token kept before.
void StatusNotifierItemAdaptor::ProvideXdgActivationToken(const QString &token)
{
    m_item->setActivationToken(token);
}
