/*
 * Exercises the cache that holds the rows of opened sheets and serves them to a page as JSON
 * windows. A sheet is opened first, which gives a handle and no rows yet, and is then completed
 * with a whole ReadSheet, here one made by sheet_of. The tests look at the windows served, the
 * bytes the cache counts and what a closed sheet answers. Closing reaches the caller as a
 * DisplayError, which closed_text turns into a string to compare. One test drives a CachedSheet
 * without the cache, to see the rows served while a read is still going on.
 */
#include "sheets/sheet_cache.h"

#include <gtest/gtest.h>

#include <future>

#include "common/display_error.h"
#include "sheets/sheet_texts.h"

namespace tabrivo::sheets {
namespace {

// A read sheet of `rows` rows: a text in column A and a number in column C
// (column B stays empty, so rows are padded with null).
intake::ReadSheet sheet_of(std::uint32_t rows) {
  intake::ReadSheet read;
  for (std::uint32_t row = 0; row < rows; ++row) {
    read.cells.begin_row(row);
    read.cells.cells.push_back(
        intake::Cell::text(0, intake::CellKind::Text, read.cells.add_text("行" + std::to_string(row))));
    read.cells.cells.push_back(intake::Cell::number(2, intake::CellKind::Number, row + 0.5));
  }
  // The layout is worked out from the cells, so it is taken after the last row is in. Columns 0
  // and 2 are used, which makes the sheet three columns wide.
  read.layout = intake::grid_layout(read.cells);
  return read;
}

// Runs `use` and gives back the text of the DisplayError it throws. Without an error it returns a
// marker, so a call that should have been refused shows up as a failed comparison. Other
// exceptions pass through and fail the test.
std::string closed_text(const std::function<void()>& use) {
  try {
    use();
  } catch (const common::DisplayError& error) {
    return error.what();
  }
  return "(no error)";
}

// The reader hands its cells over piece by piece; what a page may be shown
// of them before the read is complete.
TEST(CachedSheet, ServesTheRowsReadSoFarWhileTheyAreInOrder) {
  using intake::Cell;
  using intake::CellKind;
  struct Piece {
    std::uint32_t row;
    std::uint32_t column;
    double value;
  };
  struct Case {
    std::string name;
    std::vector<std::vector<Piece>> pieces;  // handed over one after the other
    std::size_t rows;                        // what is served after the last piece
    std::size_t columns;
    std::string window;
  };
  // The window starts at the first used column: in the first case columns 1 and 2 hold values, so
  // two columns are served and the empty column 0 is left out. A row that comes too late empties
  // the window altogether, including the row already read. The sparse case has two cells but spans
  // 1000 rows by 16384 columns, over 16 million places to pad with null, so nothing is served.
  const Case kCases[] = {
      {"rows in order", {{{0, 1, 1}, {1, 1, 2}}, {{2, 2, 3}}}, 3, 2, "[[1,null],[2,null],[null,3]]"},
      // The open row of one piece goes on in the next.
      {"a row split over pieces", {{{0, 1, 1}}, {{0, 2, 2}}}, 1, 2, "[[1,2]]"},
      {"a row before one already read", {{{1, 0, 1}}, {{0, 0, 2}}}, 0, 0, "[]"},
      {"a sparse range beyond the limits", {{{0, 0, 1}}, {{999, 16383, 2}}}, 0, 0, "[]"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CachedSheet sheet("h1", "/data/序时账.xlsx", "Sheet1");
    intake::SheetCells cells;
    sheet.begins(false);
    for (const auto& piece : c.pieces) {
      {
        // The cells are changed only under this hold, and the inner block ends it before rows_read
        // is called.
        const auto hold = sheet.hold_cells();
        for (const auto& cell : piece) {
          // Called for every cell, even when its row is already open: the split row calls it twice
          // with 0 and must still come out as one row.
          cells.begin_row(cell.row);
          cells.cells.push_back(Cell::number(cell.column, CellKind::Number, cell.value));
        }
      }
      sheet.rows_read(cells);
    }
    const auto window = sheet.window(0, 10);
    EXPECT_EQ(window.rows_json, c.window);
    EXPECT_EQ(window.progress.rows, c.rows);
    EXPECT_EQ(window.progress.columns, c.columns);
    EXPECT_FALSE(window.progress.complete);
    // The cells go with the reader: nothing is read from them afterwards.
    sheet.reading_ends();
    EXPECT_EQ(sheet.window(0, 10).rows_json, "[]");
  }
}

// An opened sheet can be asked for rows before its read is complete; it answers with an empty
// list, not an error.
TEST(SheetCache, ServesWindowsOfTheRowsRead) {
  SheetCache cache;
  const auto sheet = cache.open("/data/序时账.xlsx", "Sheet1");
  EXPECT_EQ(sheet->window(0, 10).rows_json, "[]");
  EXPECT_FALSE(sheet->progress().complete);
  cache.complete(sheet, sheet_of(3));

  struct Case {
    std::size_t first;
    std::size_t count;
    std::string rows;
  };
  // A start at or past the end gives an empty list, as 3 does with three rows. The last case
  // passes the largest size_t as the count, which must be cut to the rows there are.
  const Case kCases[] = {
      {0, 2, R"([["行0",null,0.5],["行1",null,1.5]])"},
      {2, 10, R"([["行2",null,2.5]])"},  // fewer at the end
      {3, 1, "[]"},
      {99, 5, "[]"},
      {1, 0, "[]"},
      {0, static_cast<std::size_t>(-1), R"([["行0",null,0.5],["行1",null,1.5],["行2",null,2.5]])"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first);
    const auto window = sheet->window(c.first, c.count);
    EXPECT_EQ(window.rows_json, c.rows);
    // Progress describes the whole sheet, not the window: asking for two rows still reports three.
    EXPECT_EQ(window.progress.rows, 3U);
    EXPECT_EQ(window.progress.columns, 3U);
    EXPECT_TRUE(window.progress.complete);
  }
  EXPECT_GT(cache.bytes_held(), 0U);
}

TEST(SheetCache, ReleasingClosesTheHandleAndFreesItsBytes) {
  struct Case {
    std::string name;
    std::function<void(SheetCache&, const CachedSheet&)> release;
  };
  // Four ways to close the same sheet. The last never names the handle: opening the same path and
  // sheet again closes the earlier one.
  const Case kCases[] = {
      {"release", [](SheetCache& cache, const CachedSheet& sheet) { cache.release(sheet.handle()); }},
      {"release_path", [](SheetCache& cache, const CachedSheet&) { cache.release_path("/data/a.xlsx"); }},
      {"release_all", [](SheetCache& cache, const CachedSheet&) { cache.release_all(); }},
      {"newer open", [](SheetCache& cache, const CachedSheet&) { cache.open("/data/a.xlsx", "Sheet1"); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SheetCache cache;
    const auto sheet = cache.open("/data/a.xlsx", "Sheet1");
    cache.complete(sheet, sheet_of(4));
    c.release(cache, *sheet);

    EXPECT_TRUE(sheet->closed());
    // The test still holds the sheet after the cache has let go of it, so both ways in are tried:
    // through the sheet itself and through its handle.
    EXPECT_EQ(closed_text([&] { sheet->window(0, 1); }), texts::kSheetClosed);
    EXPECT_EQ(closed_text([&] { cache.find(sheet->handle()); }), texts::kSheetClosed);
    // This holds for the newer open too, since the sheet that took over has not been completed and
    // counts no bytes.
    EXPECT_EQ(cache.bytes_held(), 0U);
    cache.release(sheet->handle());  // again: nothing happens
  }
}

TEST(SheetCache, KeepsOtherFilesAndSheetsOpen) {
  SheetCache cache;
  const auto first = cache.open("/data/a.xlsx", "Sheet1");
  const auto other_sheet = cache.open("/data/a.xlsx", "Sheet2");
  const auto other_file = cache.open("/data/b.xlsx", "Sheet1");
  const auto newer = cache.open("/data/a.xlsx", "Sheet1");

  EXPECT_TRUE(first->closed());
  EXPECT_NE(newer->handle(), first->handle());  // handles are never reused
  // Four opens leave three sheets, because the second open of Sheet1 in a.xlsx replaced the first.
  // Releasing that path then closes Sheet2 and the newer Sheet1, and only b.xlsx remains.
  EXPECT_EQ(cache.open_count(), 3U);
  cache.release_path("/data/a.xlsx");
  EXPECT_EQ(cache.open_count(), 1U);
  EXPECT_EQ(cache.find(other_file->handle()), other_file);
}

TEST(SheetCache, RefusesASheetBeyondTheLimitNamingFileAndSheet) {
  const std::size_t one_sheet = sheet_bytes(sheet_of(1000));
  // Room for one and a half sheets: the first fits, and a second of the same size would bring the
  // total to two.
  SheetCache cache(one_sheet + one_sheet / 2);
  const auto kept = cache.open("/data/余额表.xlsx", "Sheet1");
  cache.complete(kept, sheet_of(1000));

  const auto refused = cache.open("/data/序时账.xlsx", "凭证");
  const std::string message = closed_text([&] { cache.complete(refused, sheet_of(1000)); });
  EXPECT_NE(message.find("序时账.xlsx"), std::string::npos) << message;
  EXPECT_NE(message.find("凭证"), std::string::npos) << message;
  EXPECT_NE(message.find("合计超过"), std::string::npos) << message;
  // The refused sheet is closed and adds nothing to the count, while the one already held stays as
  // it was.
  EXPECT_TRUE(refused->closed());
  EXPECT_EQ(cache.bytes_held(), one_sheet);

  // Once the first is let go there is room again.
  cache.release(kept->handle());
  // The refused sheet stays closed, so the file is opened anew to get one that can be completed.
  const auto reopened = cache.open("/data/序时账.xlsx", "凭证");
  cache.complete(reopened, sheet_of(1000));
  EXPECT_EQ(cache.bytes_held(), one_sheet);
}

TEST(SheetCache, WaitersLearnOfTheReadOrOfTheRelease) {
  SheetCache cache;
  const auto read = cache.open("/data/a.xlsx", "Sheet1");
  const auto released = cache.open("/data/b.xlsx", "Sheet1");
  // Launched as async so that each wait has a thread of its own. A deferred call would first run
  // inside get(), after the read and the release, and would not wait at all. The futures are
  // declared after the sheets, so they are destroyed first and join their threads while the
  // captured references are still valid.
  auto rows = std::async(std::launch::async,
                         [&] { return read->with_complete([](const intake::ReadSheet& s) { return s.layout.row_count; }); });
  auto refusal = std::async(std::launch::async, [&] {
    return closed_text([&] { released->with_complete([](const intake::ReadSheet&) { return 0; }); });
  });
  // Nothing fixes whether the waiters are already waiting here; both orders must give the same
  // results. A waiter that is not woken would leave get() below blocked.
  cache.complete(read, sheet_of(7));
  cache.release(released->handle());
  EXPECT_EQ(rows.get(), 7U);
  EXPECT_EQ(refusal.get(), texts::kSheetClosed);
}

TEST(SheetCache, UnknownHandleIsRefusedWithTheClosedText) {
  SheetCache cache;
  // A handle that was never given out gets the same text as one that was released.
  EXPECT_EQ(closed_text([&] { cache.find("h404"); }), texts::kSheetClosed);
}

}  // namespace
}  // namespace tabrivo::sheets
