#pragma once
// The cells of the frequency table and the one rule that places a cell's counter in the table's
// block, both ways: every table, kernel and decoder goes through CellIndex.
#include <cstddef>
#include <cstdint>

namespace daljice {

// A cell of the frequency table: inclination g in whole degrees (0 horizontal, 90 vertical, counted
// counter-clockwise on screen), offset o in whole pixels.
struct Cell {
  int inclination;
  int offset;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr int kInclinations = 181;  // 0..180; counting never reaches 180

// The layout of a frequency table of reach R: its rows r = o + R run from 0 (offset -R) to 2R
// (offset R), each kInclinations counters long, so cell (g, o) is counter (o + R) * kInclinations
// + g of the block. The vector kernels form the same index lane by lane, with kRowLength as their
// row length.
struct CellIndex {
  static constexpr int kRowLength = kInclinations;

  // Row r, inclination g: the table's own addressing, in std::size_t.
  static constexpr std::size_t FlatIndex(int row, int inclination) {
    return static_cast<std::size_t>(row) * kRowLength + static_cast<std::size_t>(inclination);
  }
  // Cell (g, o) in a table of reach R, in the 32 bits the kernels write (R at most 2^20 keeps every
  // index below 2^31).
  static constexpr std::int32_t Of(Cell cell, int reach) {
    return (cell.offset + reach) * kRowLength + cell.inclination;
  }

  // Where row r starts, as any integer type.
  template <typename Index>
  static constexpr Index RowStart(Index row) {
    return row * kRowLength;
  }

  // The inverse: the row of an index, the first row starting at or after it, and the cell.
  template <typename Index>
  static constexpr Index RowOf(Index index) {
    return index / kRowLength;
  }
  template <typename Index>
  static constexpr Index RowsUpTo(Index index) {
    return (index + kRowLength - 1) / kRowLength;
  }
  static constexpr Cell CellAt(std::int32_t index, int reach) {
    return {index % kRowLength, index / kRowLength - reach};
  }
};

}  // namespace daljice
