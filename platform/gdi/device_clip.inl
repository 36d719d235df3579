#pragma once

namespace gdi {

template <typename Fn>
void ForEachClip(const DeviceContext& dc, const RECT& r, Fn fn) {
    if (!dc.target)
        return;
    RECT bounds{0, 0, static_cast<SHORT>(dc.target->width), static_cast<SHORT>(dc.target->height)};
    RECT inside;
    if (!IntersectRect(&inside, &r, &bounds))
        return;
    if (dc.clip.empty()) {
        fn(static_cast<const RECT&>(inside));
        return;
    }
    for (const RECT& c : dc.clip) {
        RECT part;
        if (IntersectRect(&part, &inside, &c))
            fn(static_cast<const RECT&>(part));
    }
}

}  // namespace gdi
