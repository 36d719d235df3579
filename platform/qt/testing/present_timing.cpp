/*
 * Times the client area's repaint and the pixel copy alone, so the two medians can be compared.
 * Both measurements find the ClientArea through ClientOf and run their work through MedianMs. The
 * copy test needs the top-level's backing store to paint on a QImage, and otherwise gives -1.
 */
#include "platform/qt/testing/present_timing.h"

#include "platform/gdi/surface.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/qt_widgets.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <vector>

namespace qtbackend::testing {

namespace {

using Clock = std::chrono::steady_clock;

template <typename Fn>
double MedianMs(int count, Fn fn) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        const Clock::time_point t0 = Clock::now();
        fn();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (ms.empty())
        return -1;
    std::sort(ms.begin(), ms.end());
    // With an even count this is the upper of the two middle values: four samples give index 2,
    // the third smallest.
    return ms[ms.size() / 2];
}

ClientArea* ClientOf(HWND window) {
    const user::WindowView* w = LookupWindow(window);
    return w && w->native && w->surface ? static_cast<Native*>(w->native)->client : nullptr;
}

}  // namespace

double MedianClientRepaintMs(HWND window, int count) {
    ClientArea* client = ClientOf(window);
    if (!client)
        return -1;
    // repaint() paints before it returns, whereas update() would only queue the work and leave
    // nothing to time.
    return MedianMs(count, [client] { client->repaint(); });
}

double MedianClientCopyMs(HWND window, int count) {
    ClientArea* client = ClientOf(window);
    // Qualified because ClientArea::window() hides QWidget's and returns an HWND; the backing
    // store is taken from the top-level widget.
    QBackingStore* store = client ? client->QWidget::window()->backingStore() : nullptr;
    const auto* buffer = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    const user::WindowView* w = LookupWindow(window);
    std::ptrdiff_t stride = 0;
    const std::uint32_t* pixels = w ? gdi::SurfaceArgbPixels(w->surface, &stride) : nullptr;
    if (!buffer || !pixels)
        return -1;
    const int width = gdi::SurfaceWidth(w->surface), height = gdi::SurfaceHeight(w->surface);
    // Wraps the surface's pixels without copying them, so the surface must stay alive while the
    // timing runs.
    const QImage source(reinterpret_cast<const uchar*>(pixels), width, height,
                        static_cast<qsizetype>(stride), QImage::Format_ARGB32_Premultiplied);
    QImage target(width, height, buffer->format());
    if (target.isNull())
        return -1;
    return MedianMs(count, [&] {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source);
    });
}

}  // namespace qtbackend::testing
