#include "platform/user/clipboard_offer.h"

#include "platform/user/png_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace user::clip {

namespace {

constexpr std::size_t kFileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr DWORD kInfoHeaderBytes = 40;
constexpr LONG kLargestSide = 32767;
// Another program is served a piece of about this size at a time, and the
// picture is drawn for it a band of about this many pixels at a time.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
constexpr std::uint64_t kBandPixels = std::uint64_t{1} << 20;

// The fields of the header at the start of a packed DIB; those beyond the
// block read as 0.
BITMAPINFOHEADER HeaderOf(const BYTE* dib, DWORD size) {
    BITMAPINFOHEADER header{};
    std::memcpy(&header, dib, size < sizeof header ? size : sizeof header);
    return header;
}

// The file header written before the block, as a BMP file's.
void FileHeaderOf(const BYTE* dib, DWORD size, BYTE* out) {
    const BITMAPINFOHEADER h = HeaderOf(dib, size);
    BITMAPFILEHEADER file{};
    FillBmpFileHeader(&h, size, &file);
    std::memcpy(out, &file, sizeof file);
}

// The picture's size as the display services read a packed DIB.
bool DibPictureSize(const BYTE* dib, DWORD size, int* width, int* height) {
    const BITMAPINFOHEADER h = HeaderOf(dib, size);
    LONG w = h.biWidth;
    LONG ht = h.biHeight;
    if (h.biSize == 12) {
        w = static_cast<LONG>(h.biWidth & 0xFFFF);
        ht = static_cast<LONG>((static_cast<DWORD>(h.biWidth) >> 16) & 0xFFFFu);
    }
    if (ht < 0 && ht != INT32_MIN)
        ht = -ht;
    if (w < 1 || ht < 1 || w > kLargestSide || ht > kLargestSide)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(ht);
    return true;
}

std::thread::id g_guiThread;

}  // namespace

// The way from another thread to the clipboard's content, which only the
// GUI thread touches: a call made there on request, while the content is
// still the clipboard's.
class Gate {
  public:
    // Runs `work` on the GUI thread (at once when called there) and waits
    // for it; false when the content has been let go of or `work` fails.
    bool Run(const std::function<bool()>& work) {
        if (std::this_thread::get_id() == g_guiThread) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (withdrawn_)
                    return false;
            }
            return work();
        }
        struct Call {
            bool done = false;
            bool result = false;
        };
        std::shared_ptr<Call> call;
        std::shared_ptr<Gate> self;
        try {
            call = std::make_shared<Call>();
            self = std::shared_ptr<Gate>(self_);
        } catch (const std::exception&) {
            return false;
        }
        // Withdrawal happens on the GUI thread too, never while `work` runs
        // there: the waiter below is still there whenever it runs.
        qtbackend::PostToGuiThread([self, call, &work] {
            std::lock_guard<std::mutex> lock(self->mutex_);
            if (self->withdrawn_)
                return;
            call->result = work();
            call->done = true;
            self->done_.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return call->done || withdrawn_; });
        return call->done && call->result;
    }

    // On the GUI thread, before the content goes.
    void Withdraw() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            withdrawn_ = true;
        }
        done_.notify_all();
    }

    static std::shared_ptr<Gate> Make() {
        auto gate = std::make_shared<Gate>();
        gate->self_ = gate;
        return gate;
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool withdrawn_ = false;
    std::weak_ptr<Gate> self_;
};

Content::Content() : gate(Gate::Make()) {}

Content::~Content() {
    gate->Withdraw();
    if (dib)
        GlobalFree(dib);
    if (bitmap)
        DeleteObject(bitmap);
}

namespace {

// Reads what a content holds, on the GUI thread: the picture it shows and
// the BMP file of its DIB.
class ContentReader {
  public:
    explicit ContentReader(const Content& content) : dib(content.dib), bitmap(content.bitmap) {}

    // A picture is offered when its 32-bit pixels would fit in the largest
    // block, whatever the header claims.
    bool PictureSize(int* width, int* height) const {
        int w = 0;
        int h = 0;
        if (!SizeShown(&w, &h) ||
            std::uint64_t{4} * static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) >
                kernel::MemoryLimit())
            return false;
        *width = w;
        *height = h;
        return true;
    }

    // The MIME types other programs are offered.
    std::vector<std::string> Types() const {
        int w = 0;
        int h = 0;
        const bool picture = PictureSize(&w, &h);
        std::vector<std::string> types;
        if (picture)
            types.push_back("image/png");
        if (picture || dib)
            types.push_back("image/bmp");
        return types;
    }

    // The size of the BMP file of the DIB: the file header and the block.
    std::uint64_t FileBytes() const { return dib ? kFileHeaderBytes + GlobalSize(dib) : 0; }

    // Bytes [offset, offset + count) of that file into `out`.
    bool CopyFile(std::uint64_t offset, std::size_t count, std::uint8_t* out) const {
        const DWORD size = GlobalSize(dib);
        const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
        if (!block || offset + count > kFileHeaderBytes + std::uint64_t{size}) {
            if (block)
                GlobalUnlock(dib);
            return false;
        }
        if (offset < kFileHeaderBytes) {
            BYTE header[kFileHeaderBytes];
            FileHeaderOf(block, size, header);
            const std::size_t n =
                std::min<std::size_t>(count, kFileHeaderBytes - static_cast<std::size_t>(offset));
            std::memcpy(out, header + offset, n);
            out += n;
            count -= n;
            offset += n;
        }
        if (count != 0)
            std::memcpy(out, block + (offset - kFileHeaderBytes), count);
        GlobalUnlock(dib);
        return true;
    }

    // Rows [top, top + count) of the picture (`width` x `height`, as
    // PictureSize gave it), top first, as 0x00RRGGBB. The DIB is drawn as
    // the display services draw it, through a 32-bit device bitmap.
    bool DrawRows(int width, int height, int top, int count, std::uint32_t* out) const {
        HBITMAP band =
            CreateBitmap(static_cast<SHORT>(width), static_cast<SHORT>(count), 1, 32, nullptr);
        HDC to = CreateCompatibleDC(nullptr);
        bool drawn = false;
        if (band && to) {
            HGDIOBJ before = SelectObject(to, band);
            if (dib) {
                const DWORD size = GlobalSize(dib);
                const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
                if (block) {
                    const BITMAPINFOHEADER header = HeaderOf(block, size);
                    const WORD rows = PackedDibRowsOffset(&header);
                    // The source rectangle is counted from the picture's bottom.
                    drawn = rows < size &&
                            StretchDIBits(to, 0, 0, static_cast<SHORT>(width),
                                          static_cast<SHORT>(count), 0,
                                          static_cast<SHORT>(height - top - count),
                                          static_cast<SHORT>(width), static_cast<SHORT>(count),
                                          block + rows, reinterpret_cast<const BITMAPINFO*>(block),
                                          DIB_RGB_COLORS, SRCCOPY) > 0;
                    GlobalUnlock(dib);
                }
            } else if (bitmap) {
                HDC from = CreateCompatibleDC(nullptr);
                if (from) {
                    HGDIOBJ old = SelectObject(from, bitmap);
                    drawn = BitBlt(to, 0, 0, static_cast<SHORT>(width), static_cast<SHORT>(count),
                                   from, 0, static_cast<SHORT>(top), SRCCOPY) != FALSE;
                    SelectObject(from, old);
                    DeleteDC(from);
                }
            }
            SelectObject(to, before);
        }
        if (drawn) {
            BITMAPINFO info = PictureInfo(width, count);
            const TrustedPicture trusted(out, width, count, info);
            drawn = GetDIBits(nullptr, band, 0, static_cast<UINT>(count), out, &info,
                              DIB_RGB_COLORS) > 0;
        }
        if (to)
            DeleteDC(to);
        if (band)
            DeleteObject(band);
        return drawn;
    }

  private:
    // The size of the picture the DIB or the bitmap shows.
    bool SizeShown(int* width, int* height) const {
        if (dib) {
            const DWORD size = GlobalSize(dib);
            const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
            if (!block)
                return false;
            const bool ok = DibPictureSize(block, size, width, height);
            GlobalUnlock(dib);
            return ok;
        }
        BITMAP bm{};
        if (!bitmap || !GetObject(bitmap, static_cast<SHORT>(sizeof bm), &bm) || bm.bmWidth < 1 ||
            bm.bmHeight < 1)
            return false;
        *width = bm.bmWidth;
        *height = bm.bmHeight;
        return true;
    }

    HGLOBAL dib;
    HBITMAP bitmap;
};

// The content's picture drawn a band of rows at a time, through its gate.
class Bands {
  public:
    Bands(std::shared_ptr<Gate> gate, const Content* content, int width, int height)
        : gate_(std::move(gate)), content_(content), width_(width), height_(height) {
        const std::uint64_t rows = kBandPixels / static_cast<std::uint64_t>(width);
        rows_ = static_cast<int>(
            std::clamp<std::uint64_t>(rows, 1, static_cast<std::uint64_t>(height)));
    }
    int Rows() const { return rows_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Rows [top, top + count), count at most Rows(), into Pixels().
    bool Load(int top, int count) {
        try {
            pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(rows_));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return gate_->Run([&] {
            return ContentReader(*content_).DrawRows(width_, height_, top, count, pixels_.data());
        });
    }
    const std::uint32_t* Pixels() const { return pixels_.data(); }

  private:
    std::shared_ptr<Gate> gate_;
    const Content* content_;
    int width_;
    int height_;
    int rows_ = 1;
    std::vector<std::uint32_t> pixels_;
};

// The DIB as a BMP file: the file header, then the block as it is.
class DibFileStream final : public x11clip::Stream {
  public:
    DibFileStream(std::shared_ptr<Gate> gate, const Content* content)
        : gate_(std::move(gate)), content_(content) {}

    bool Read(std::vector<std::uint8_t>* piece) override {
        piece->clear();
        if (!sized_) {
            if (!gate_->Run([&] {
                    total_ = ContentReader(*content_).FileBytes();
                    return true;
                }))
                return false;
            sized_ = true;
        }
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, total_ - offset_));
        if (count == 0)
            return true;
        try {
            piece->resize(count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!gate_->Run(
                [&] { return ContentReader(*content_).CopyFile(offset_, count, piece->data()); }))
            return false;
        offset_ += count;
        return true;
    }

  private:
    std::shared_ptr<Gate> gate_;
    const Content* content_;
    bool sized_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t offset_ = 0;
};

// The picture as a PNG file, compressed as it is drawn.
class PngStream final : public x11clip::Stream {
  public:
    PngStream(std::shared_ptr<Gate> gate, const Content* content, int width, int height)
        : bands_(std::move(gate), content, width, height),
          writer_(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)) {}

    bool Read(std::vector<std::uint8_t>* piece) override {
        piece->clear();
        if (finished_)
            return true;
        if (!begun_) {
            if (!writer_.Begin(piece))
                return false;
            begun_ = true;
        }
        while (piece->size() < kPieceBytes && next_ < bands_.Height()) {
            const int count = std::min(bands_.Rows(), bands_.Height() - next_);
            if (!bands_.Load(next_, count) ||
                !writer_.AddRows(bands_.Pixels(), static_cast<std::size_t>(bands_.Width()),
                                 static_cast<std::uint32_t>(count), piece))
                return false;
            next_ += count;
        }
        if (next_ == bands_.Height()) {
            if (!writer_.Finish(piece))
                return false;
            finished_ = true;
        }
        return true;
    }

  private:
    Bands bands_;
    PngWriter writer_;
    int next_ = 0;
    bool begun_ = false;
    bool finished_ = false;
};

// The picture of a device bitmap as a 24-bit BMP file, bottom row first.
class BitmapFileStream final : public x11clip::Stream {
  public:
    BitmapFileStream(std::shared_ptr<Gate> gate, const Content* content, int width, int height)
        : bands_(std::move(gate), content, width, height), left_(height) {}

    bool Read(std::vector<std::uint8_t>* piece) override {
        piece->clear();
        const std::size_t rowBytes = PackedDibRowStride(bands_.Width(), 24);
        try {
            if (!begun_) {
                begun_ = true;
                Header(rowBytes, piece);
            }
            while (piece->size() < kPieceBytes && left_ > 0) {
                const int count = std::min(bands_.Rows(), left_);
                const int top = left_ - count;
                if (!bands_.Load(top, count))
                    return false;
                for (int r = count - 1; r >= 0; --r) {
                    const std::uint32_t* px =
                        bands_.Pixels() +
                        static_cast<std::size_t>(r) * static_cast<std::size_t>(bands_.Width());
                    const std::size_t at = piece->size();
                    piece->resize(at + rowBytes, 0);
                    std::uint8_t* out = piece->data() + at;
                    for (int x = 0; x < bands_.Width(); ++x) {
                        out[3 * x] = static_cast<std::uint8_t>(px[x] & 0xFFu);
                        out[3 * x + 1] = static_cast<std::uint8_t>((px[x] >> 8) & 0xFFu);
                        out[3 * x + 2] = static_cast<std::uint8_t>((px[x] >> 16) & 0xFFu);
                    }
                }
                left_ = top;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

  private:
    // The file header and the info header, as the piece's first bytes. A
    // side is at most 32767 pixels, so the file stays below 4 GB.
    void Header(std::size_t rowBytes, std::vector<std::uint8_t>* out) const {
        BITMAPINFOHEADER info{};
        info.biSize = kInfoHeaderBytes;
        info.biWidth = bands_.Width();
        info.biHeight = bands_.Height();
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<std::size_t>(bands_.Height()));
        BITMAPFILEHEADER file{};
        FillBmpFileHeader(&info, kInfoHeaderBytes + info.biSizeImage, &file);
        const auto* fileBytes = reinterpret_cast<const std::uint8_t*>(&file);
        const auto* infoBytes = reinterpret_cast<const std::uint8_t*>(&info);
        out->assign(fileBytes, fileBytes + sizeof file);
        out->insert(out->end(), infoBytes, infoBytes + sizeof info);
    }

    Bands bands_;
    int left_;  // rows not yet written, counted from the top
    bool begun_ = false;
};

// The content as the desktop offers it: its types, and a stream for each.
class Offer final : public desktop::Offer {
  public:
    explicit Offer(const Content& content)
        : gate_(content.gate), content_(&content), types_(ContentReader(content).Types()) {
        ContentReader(content).PictureSize(&width_, &height_);
        hasDib_ = content.dib != nullptr;
    }

    std::vector<std::string> Types() const override { return types_; }

    std::unique_ptr<x11clip::Stream> Open(const std::string& type) override { return Make(type); }

    bool Render(const std::string& type,
                const std::function<bool(const std::uint8_t*, std::size_t)>& sink) const override {
        std::unique_ptr<x11clip::Stream> stream = Make(type);
        if (!stream)
            return false;
        std::vector<std::uint8_t> piece;
        for (;;) {
            if (!stream->Read(&piece))
                return false;
            if (piece.empty())
                return true;
            if (!sink(piece.data(), piece.size()))
                return false;
        }
    }

  private:
    std::unique_ptr<x11clip::Stream> Make(const std::string& type) const {
        if (std::find(types_.begin(), types_.end(), type) == types_.end())
            return nullptr;
        if (type == "image/bmp" && hasDib_)
            return std::make_unique<DibFileStream>(gate_, content_);
        if (type == "image/bmp")
            return std::make_unique<BitmapFileStream>(gate_, content_, width_, height_);
        return std::make_unique<PngStream>(gate_, content_, width_, height_);
    }

    std::shared_ptr<Gate> gate_;
    const Content* content_;
    std::vector<std::string> types_;
    int width_ = 0;
    int height_ = 0;
    bool hasDib_ = false;
};

}  // namespace

void SetGuiThread() {
    g_guiThread = std::this_thread::get_id();
}

std::shared_ptr<desktop::Offer> MakeOffer(const Content& content) {
    return std::make_shared<Offer>(content);
}

BITMAPINFO PictureInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = kInfoHeaderBytes;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return info;
}

TrustedPicture::TrustedPicture(const void* pixels, int width, int height, const BITMAPINFO& info)
    : header(&info, sizeof info),
      pixels(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {}

}  // namespace user::clip
