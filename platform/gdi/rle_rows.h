// The rows of an RLE8 or RLE4 picture, decoded on demand: only the stored
// rows and columns a call asks for, a few rows at a time, so that what a call
// costs follows what it draws rather than the size the header claims.
// Shared by the files of platform/gdi.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {

class RleRows {
  public:
    // How many decoded rows are kept at once.
    static constexpr std::size_t kHeld = 4;

    RleRows() = default;
    RleRows(const RleRows&) = delete;
    RleRows& operator=(const RleRows&) = delete;

    // The codes: `bytes` of them at `data`, for a picture of `width` x
    // `height` pixels; RLE4 when `four`, else RLE8. Nothing is prepared.
    void Reset(const std::uint8_t* data, std::uint64_t bytes, bool four, std::uint64_t width,
               std::uint64_t height);

    // Makes stored rows [first, end) with columns [firstColumn, endColumn)
    // available, cut to the picture: one pass over the codes up to the last
    // of those rows. False when the memory for it cannot be had; no row is
    // available then.
    bool Prepare(std::uint64_t first, std::uint64_t end, std::uint64_t firstColumn,
                 std::uint64_t endColumn);

    std::uint64_t FirstColumn() const { return firstColumn_; }
    std::uint64_t Columns() const { return columns_; }

    // Stored row y as palette indexes of Columns() columns from FirstColumn()
    // (0 where the codes put nothing); null outside the prepared rows. The
    // bytes stay valid until kHeld other rows have been asked for.
    const std::uint8_t* Row(std::uint64_t y) const;

  private:
    struct Start {
        std::uint64_t pos;  // first code of the row, or kNoCodes
        std::uint64_t x;    // column of its first pixel
    };
    static constexpr std::uint64_t kNoCodes = ~std::uint64_t{0};

    const std::uint8_t* data_ = nullptr;
    std::uint64_t bytes_ = 0;
    bool four_ = false;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;

    std::uint64_t firstRow_ = 0;
    std::uint64_t rows_ = 0;
    std::uint64_t firstColumn_ = 0;
    std::uint64_t columns_ = 0;
    std::unique_ptr<Start[]> starts_;  // per prepared row
    std::unique_ptr<std::uint8_t[]> held_;
    mutable std::uint64_t heldRow_[kHeld] = {};
    mutable std::uint64_t heldUse_[kHeld] = {};  // 0: empty
    mutable std::uint64_t clock_ = 0;
};

}  // namespace gdi
