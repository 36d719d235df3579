/*
 * Supplies the geometry functions with the window's state: the image size comes from the header,
 * the client size from the window, and the scroll positions, needed just for painting, from the
 * view.
 */
#include "view/view_mapping.h"

#include "app/command_ids.h"
#include "view/dib_view.h"
#include "view/view_geometry.h"

namespace {

void ClientSize(const DibView& view, WORD mode, SHORT* cw, SHORT* ch) {
    *cw = 0;
    *ch = 0;
    // The other modes scale by a fixed factor and ignore the client size, so the zeros can stay.
    if (mode == IDM_FIT) {
        RECT client{};
        GetClientRect(view.hwnd, &client);
        *cw = client.right;
        *ch = client.bottom;
    }
}

}  // namespace

RECT DisplaySize(const DibView& view, WORD mode, const BITMAPINFOHEADER& header) {
    SHORT cw = 0;
    SHORT ch = 0;
    ClientSize(view, mode, &cw, &ch);
    return DisplayRect(mode, header.biWidth, header.biHeight, cw, ch);
}

RECT MapPaintRect(const DibView& view, WORD mode, const BITMAPINFOHEADER& header, RECT* paint) {
    SHORT cw = 0;
    SHORT ch = 0;
    ClientSize(view, mode, &cw, &ch);
    return MapRectToSource(mode, header.biWidth, header.biHeight, cw, ch, view.GetHPos(),
                           view.GetVPos(), paint);
}
