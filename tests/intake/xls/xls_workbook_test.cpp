// The .xls reader end to end on BIFF8 workbooks written record by record in
// the test and wrapped in a compound file.
#include "intake/xls/xls_workbook.h"

#include <gtest/gtest.h>

#include "intake/sheet_grid.h"
#include "xls_builder.h"

namespace tabrivo::intake::xls {
namespace {

using testing::Bytes;
using testing::biff_record;
using testing::put_f64;
using testing::put_u16;
using testing::put_u32;
using testing::put_u8;

// Builds BIFF8 records byte by byte, wraps them in a compound file and checks what open_xls makes
// of them, mostly as JSON grid text. The cell helpers share the row, column and XF prefix written
// here, and tests join their output into one run of sheet records. workbook_file combines such
// records with the tables from globals(), and grid_of opens the result and reads Sheet1. XF and
// shared string indexes in the cells point into those tables, so both sides must change together.
// The later tests damage single bytes of a finished image to separate refused files from tolerated
// ones.
Bytes cell_head(std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
  Bytes data;
  put_u16(data, row);
  put_u16(data, column);
  put_u16(data, xf);
  return data;
}

Bytes number(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
  Bytes data = cell_head(row, column, xf);
  put_f64(data, value);
  return biff_record(0x0203, data);
}

// The caller passes the value already encoded: the integer shifted left by 2, bit 1 set for an
// integer and bit 0 set for a division by 100. For 2.5 that is 250 * 4 + 3 = 1003.
Bytes rk(std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t value) {
  Bytes data = cell_head(row, column, xf);
  put_u32(data, value);
  return biff_record(0x027E, data);
}

// The index counts from zero into the shared strings of globals(), which writes two, so 0 and 1
// are valid and 2 is the first bad one.
Bytes label_sst(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
  Bytes data = cell_head(row, column, 0);
  put_u32(data, index);
  return biff_record(0x00FD, data);
}

Bytes label(std::uint16_t row, std::uint16_t column, std::u16string_view text) {
  Bytes data = cell_head(row, column, 0);
  const Bytes string = testing::biff_string(text);
  data.insert(data.end(), string.begin(), string.end());
  return biff_record(0x0204, data);
}

// The last byte decides how the value is read: 1 makes it an error code such as 0x07 for #DIV/0!,
// 0 makes it a boolean.
Bytes bool_err(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool is_error) {
  Bytes data = cell_head(row, column, 0);
  put_u8(data, value);
  put_u8(data, is_error ? 1 : 0);
  return biff_record(0x0205, data);
}

// A FORMULA record whose cached result is `result` (8 bytes), with an empty formula.
Bytes formula(std::uint16_t row, std::uint16_t column, std::uint16_t xf, const Bytes& result) {
  Bytes data = cell_head(row, column, xf);
  data.insert(data.end(), result.begin(), result.end());
  // The zero fields after the result end with the formula's length, so no formula bytes follow.
  put_u16(data, 0);
  put_u32(data, 0);
  put_u16(data, 0);
  return biff_record(0x0006, data);
}

// The two 0xFF bytes at the end tell the reader that this is no plain number; as a double the
// eight bytes would be a NaN. Byte 0 then selects the kind (0 text, 1 boolean, 2 error, 3 empty
// text) and byte 2 carries the boolean or error code.
Bytes special_result(std::uint8_t type, std::uint8_t value) { return {type, 0, value, 0, 0, 0, 0xFF, 0xFF}; }

Bytes number_result(double value) {
  Bytes data;
  put_f64(data, value);
  return data;
}

// Holds the text of a FORMULA whose result is special_result(0, 0), so it has to come directly
// after that record.
Bytes string_record(std::u16string_view text) { return biff_record(0x0207, testing::biff_string(text)); }

// Uses XF 1, a date format, so the tests show that even a date style without a value makes no
// cell.
Bytes blank(std::uint16_t row, std::uint16_t column) { return biff_record(0x0201, cell_head(row, column, 1)); }

// Keeps the parts in the order given, which is the record order in the stream. The FORMULA and
// STRING pair depends on it.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// XF 0 general, 1 date (14), 2 elapsed (46), 3 custom date, 4 custom elapsed, 5 custom number.
Bytes globals(bool date1904 = false) {
  Bytes out;
  auto format = [&](std::uint16_t id, std::u16string_view code) {
    Bytes data;
    put_u16(data, id);
    const Bytes string = testing::biff_string(code);
    data.insert(data.end(), string.begin(), string.end());
    const Bytes record = biff_record(0x041E, data);
    out.insert(out.end(), record.begin(), record.end());
  };
  format(164, u"yyyy\"年\"m\"月\"d\"日\"");
  format(165, u"[h]:mm:ss");
  format(166, u"0.00\"d\"");
  // An XF record does not carry its own index; its position does that. Id 46 comes third and so
  // becomes XF 2. Add new entries at the end, or the XF numbers used by the cell records shift.
  for (const std::uint32_t id : {0U, 14U, 46U, 164U, 165U, 166U}) {
    Bytes data;
    put_u16(data, 0);
    put_u16(data, id);
    // Pads the record to the 20 bytes of a BIFF8 XF; the format id at offset 2 is the one field
    // the tests vary.
    data.resize(20, 0);
    const Bytes record = biff_record(0x00E0, data);
    out.insert(out.end(), record.begin(), record.end());
  }
  Bytes mode;
  put_u16(mode, date1904 ? 1 : 0);
  const Bytes date_mode = biff_record(0x0022, mode);
  out.insert(out.end(), date_mode.begin(), date_mode.end());
  Bytes sst;
  // Two counts open the table, total uses and distinct strings. The second must equal the number
  // of strings the loop below writes.
  put_u32(sst, 2);
  put_u32(sst, 2);
  // Both texts carry padding, ASCII spaces in one and U+3000 in the other, so that the LABELSST
  // cases can show the trimming.
  for (const auto text : {std::u16string_view(u"  abc "), std::u16string_view(u"科目\u3000")}) {
    const Bytes string = testing::biff_string(text);
    sst.insert(sst.end(), string.begin(), string.end());
  }
  const Bytes sst_record = biff_record(0x00FC, sst);
  out.insert(out.end(), sst_record.begin(), sst_record.end());
  return out;
}

// Gives back the bytes alone. Tests that patch the sector table call compound_file themselves,
// because they also need its offsets and sector count.
Bytes workbook_file(const std::vector<testing::BiffSheet>& sheets, bool date1904 = false) {
  return testing::compound_file(u"Workbook", testing::biff_workbook_stream(globals(date1904), sheets)).bytes;
}

// A sheet that is not found yields "missing", which no grid text equals, so the comparison fails
// without touching an empty optional. The date system comes from the workbook, so dates follow the
// flag stored in the file.
std::string grid_of(const Bytes& cell_records, bool date1904 = false) {
  auto workbook = open_xls(workbook_file({{u"Sheet1", cell_records}}, date1904));
  const auto cells = workbook->read_sheet("Sheet1");
  return cells ? write_sheet_grid_json(*cells, workbook->date1904()) : "missing";
}

TEST(XlsReader, ConvertsEveryCellKind) {
  struct Case {
    Bytes records;  // cells at A1
    std::string_view expected;
    std::string_view why;
  };
  // Each case is a whole workbook with a single cell at A1. The XF alone changes the outcome for
  // one number: 45000 is 2023-03-15 under XF 1 but stays 45000 under XF 5, whose letter d is
  // quoted. Dates lose their fraction, as 45000.75 shows, and elapsed times come out as text. XF
  // 77 lies past the six entries written, and its cell stays a plain number.
  const Case cases[] = {
      {rk(0, 0, 0, (1U << 2) | 0x02), "[[1]]", "RK integer"},
      {number(0, 0, 0, 2.5), "[[2.5]]", "NUMBER"},
      {rk(0, 0, 0, (250U << 2) | 0x03), "[[2.5]]", "RK integer divided by 100"},
      {label_sst(0, 0, 0), R"([["abc"]])", "LABELSST trimmed"},
      {label_sst(0, 0, 1), R"([["科目"]])", "ideographic space trimmed"},
      {label(0, 0, u" 中文 x "), R"([["中文 x"]])", "LABEL in UTF-16"},
      {bool_err(0, 0, 1, false), "[[true]]", "BOOLERR boolean"},
      {bool_err(0, 0, 0x07, true), R"([["Error: #DIV/0!"]])", "BOOLERR error"},
      {bool_err(0, 0, 0x2A, true), R"([["Error: #N/A"]])", "not available"},
      {number(0, 0, 1, 45000.75), R"([["2023-03-15"]])", "built-in date format"},
      {rk(0, 0, 3, (61U << 2) | 0x02), R"([["1900-03-01"]])", "custom date format"},
      {number(0, 0, 2, 1.5), R"([["1.5"]])", "built-in elapsed time"},
      {number(0, 0, 4, 2.0), R"([["2"]])", "custom elapsed time"},
      {number(0, 0, 5, 45000), "[[45000]]", "quoted letters are no date"},
      {number(0, 0, 77, 3), "[[3]]", "XF index out of range is a number"},
      {formula(0, 0, 0, number_result(7)), "[[7]]", "FORMULA number result"},
      {formula(0, 0, 1, number_result(45000)), R"([["2023-03-15"]])", "FORMULA date result"},
      {concat({formula(0, 0, 0, special_result(0, 0)), string_record(u" x ")}), R"([["x"]])",
       "FORMULA text result in STRING"},
      {formula(0, 0, 0, special_result(1, 1)), "[[true]]", "FORMULA boolean result"},
      {formula(0, 0, 0, special_result(2, 0x07)), R"([["Error: #DIV/0!"]])", "FORMULA error result"},
      {formula(0, 0, 0, special_result(3, 0)), R"([[""]])", "FORMULA empty text result"},
      {blank(0, 0), "[]", "BLANK is formatting only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(grid_of(c.records), c.expected);
  }
}

TEST(XlsReader, ReadsTheThreeRowExample) {
  // The BLANK at C2 shows up as null because C1 and C3 hold values and so keep column C in the
  // range.
  const Bytes records = concat({
      rk(0, 0, 0, (1U << 2) | 0x02), number(0, 1, 0, 2.5), label_sst(0, 2, 0),
      bool_err(1, 0, 1, false), number(1, 1, 1, 45000), blank(1, 2),
      formula(2, 0, 0, special_result(2, 0x07)), label(2, 1, u"x"), rk(2, 2, 0, (7U << 2) | 0x02),
  });
  EXPECT_EQ(grid_of(records), R"([[1,2.5,"abc"],[true,"2023-03-15",null],["Error: #DIV/0!","x",7]])");
}

TEST(XlsReader, MulRkFillsARunOfColumnsAndBlanksDoNotWidenTheRange) {
  Bytes data;
  // MULRK starts with its row and first column, both zero-based, followed by one XF and RK pair
  // for each column.
  put_u16(data, 4);
  put_u16(data, 1);
  for (const std::uint32_t value : {10U, 20U, 30U}) {
    put_u16(data, 0);
    put_u32(data, (value << 2) | 0x02);
  }
  // The last column closes the record and must agree with the pairs: three values from column 1
  // end at column 3.
  put_u16(data, 3);
  Bytes mulblank;
  // Six formatted cells in row 9, columns 0 to 5, all outside the range of the real values.
  put_u16(mulblank, 9);
  put_u16(mulblank, 0);
  for (int idx = 0; idx < 6; ++idx) put_u16(mulblank, 1);
  put_u16(mulblank, 5);
  const Bytes records = concat({biff_record(0x00BD, data), biff_record(0x00BE, mulblank), label_sst(2, 3, 0)});
  // Values lie in rows 2 to 4 and columns 1 to 3, which gives a 3 by 3 grid. If the blanks
  // counted, it would reach row 9 and column 5. Row 4 is also written before row 2, so cells must
  // be placed by their own row number.
  EXPECT_EQ(grid_of(records), R"([[null,null,"abc"],[null,null,null],[10,20,30]])");
}

TEST(XlsReader, Date1904ShiftsSerials) {
  // The 1904 system counts from a day 1462 days later, so 43538 stands for the same date as 45000
  // does in the 1900 system: 43538 + 1462 = 45000.
  EXPECT_EQ(grid_of(number(0, 0, 1, 43538), true), R"([["2023-03-15"]])");
}

TEST(XlsReader, ListsSheetsInOrderAndFindsThemByExactName) {
  // The names are not in sorted order and each sheet holds a different number, so a sorted list or
  // a mixed-up sheet would show.
  auto workbook = open_xls(workbook_file({{u"Sheet2", rk(0, 0, 0, (2U << 2) | 2)},
                                          {u"Sheet1", rk(0, 0, 0, (1U << 2) | 2)},
                                          {u"凭证", rk(0, 0, 0, (3U << 2) | 2)}}));
  EXPECT_EQ(workbook->sheet_names(), (std::vector<std::string>{"Sheet2", "Sheet1", "凭证"}));
  EXPECT_EQ(write_sheet_grid_json(*workbook->read_sheet("Sheet1"), false), "[[1]]");
  EXPECT_EQ(write_sheet_grid_json(*workbook->read_sheet("凭证"), false), "[[3]]");
  EXPECT_FALSE(workbook->read_sheet("sheet1").has_value());
}

TEST(XlsReader, CorruptSheetDataIsASheetReadError) {
  // Index 2 is one past the two shared strings. Opening succeeds, and the error appears when the
  // sheet is read.
  auto workbook = open_xls(workbook_file({{u"Sheet1", label_sst(0, 0, 2)}}));
  EXPECT_THROW(workbook->read_sheet("Sheet1"), SheetReadError);
}

TEST(XlsReader, RefusesFilesThatAreNoBiff8Workbook) {
  struct Case {
    Bytes bytes;
    std::string_view why;
  };
  Bytes biff5 = testing::biff_workbook_stream({}, {});
  // Bytes 4 and 5 follow the four-byte header of the first record and hold its version, low byte
  // first, so this writes 0x0500 where BIFF8 has 0x0600.
  biff5[4] = 0x00;
  biff5[5] = 0x05;
  auto cyclic = testing::compound_file(u"Workbook", testing::biff_workbook_stream(globals(), {}));
  cyclic.bytes[cyclic.fat_entry_offset(cyclic.stream_sectors - 1)] = 0;  // last sector points back to the first
  auto dangling = testing::compound_file(u"Workbook", testing::biff_workbook_stream(globals(), {}));
  // Byte 2 of a little-endian entry weighs 65536, so with 0x7F there the next sector number is at
  // least 8323072.
  dangling.bytes[dangling.fat_entry_offset(0) + 2] = 0x7F;  // next sector far beyond the file
  auto short_file = testing::compound_file(u"Workbook", testing::biff_workbook_stream(globals(), {})).bytes;
  // 700 bytes are more than one 512-byte sector, so the loss reaches beyond the last sector. The
  // 100-byte cut tolerated in the next test stays inside it.
  short_file.resize(short_file.size() - 700);
  const Case cases[] = {
      {Bytes(165, 0x41), "an owner file"},
      {{}, "an empty file"},
      {testing::compound_file(u"Book", testing::biff_workbook_stream({}, {})).bytes, "an Excel 95 Book stream"},
      {testing::compound_file(u"Workbook", biff5).bytes, "a BIFF5 Workbook stream"},
      {testing::compound_file(u"Other", testing::biff_workbook_stream({}, {})).bytes, "no Workbook stream"},
      {cyclic.bytes, "cyclic sector chain"},
      {dangling.bytes, "chain beyond the file"},
      {short_file, "file cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The failure has to come from open_xls itself, before a caller can ask for a sheet.
    EXPECT_THROW(open_xls(c.bytes), WorkbookOpenError);
  }
}

// Overwrites four existing bytes, low byte first: the value 2 becomes 02 00 00 00. The vector does
// not grow, so offset + 3 must lie within it.
void set_u32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int idx = 0; idx < 4; ++idx) bytes[offset + idx] = static_cast<std::uint8_t>(value >> (8 * idx));
}

// What spreadsheet programs accept because no data is lost, we accept too.
TEST(XlsReader, ToleratesDefectsThatLoseNoData) {
  const Bytes sheet_records = [] {
    Bytes out = number(0, 0, 0, 1.5);
    const Bytes text = label(0, 1, u"科目");
    out.insert(out.end(), text.begin(), text.end());
    return out;
  }();
  const auto image = testing::compound_file(
      u"Workbook", testing::biff_workbook_stream(globals(), {{u"Sheet1", sheet_records}}));
  // The header fills the first 512 bytes, so sector n starts at (n + 1) * 512. The directory is
  // the sector right after the stream, n = stream_sectors.
  const std::size_t directory = std::size_t{image.stream_sectors + 1} * 512;

  Bytes short_last_sector = image.bytes;  // the FAT sector's unused tail is missing
  short_last_sector.resize(short_last_sector.size() - 100);
  Bytes unused_difat_slot = image.bytes;  // a second FAT sector named past the end
  // Offset 44 holds the number of FAT sectors, and offset 80 is the second slot of the list that
  // names them. Sector 0x00100000 would start 512 MiB into the file.
  set_u32(unused_difat_slot, 44, 2);
  set_u32(unused_difat_slot, 80, 0x00100000);
  Bytes free_difat_slot = image.bytes;
  set_u32(free_difat_slot, 44, 2);
  // 0xFFFFFFFF marks a free slot, although the count of 2 says that it is in use.
  set_u32(free_difat_slot, 80, 0xFFFFFFFF);
  Bytes short_mini_stream = image.bytes;  // the root claims a mini stream its chain does not hold
  // Offset 60 names the first mini FAT sector, and directory + 120 is the size field of the root
  // entry, which now claims 4096 bytes. The Workbook stream must still be read in full.
  set_u32(short_mini_stream, 60, image.stream_sectors);
  set_u32(short_mini_stream, directory + 120, 4096);
  struct Case {
    Bytes bytes;
    std::string_view why;
  };
  const Case cases[] = {
      {short_last_sector, "last sector cut short"},
      {unused_difat_slot, "DIFAT slot past the end"},
      {free_difat_slot, "free DIFAT slot within the FAT count"},
      {short_mini_stream, "mini stream ending early"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto workbook = open_xls(c.bytes);
    const auto cells = workbook->read_sheet("Sheet1");
    ASSERT_TRUE(cells.has_value());
    EXPECT_EQ(write_sheet_grid_json(*cells, false), R"([[1.5,"科目"]])");
  }
}

TEST(XlsReader, CodePageGbkDecodesEightBitStrings) {
  // "科目" in GBK, stored as four 8-bit characters the way some Chinese writers do.
  const Bytes gbk = {0xBF, 0xC6, 0xC4, 0xBF};
  const auto eight_bit = [&](bool short_count) {
    Bytes data;
    if (short_count) {
      put_u8(data, 4);
    } else {
      put_u16(data, 4);
    }
    // Flag 0 means one byte per character, so the count of 4 is in bytes and the GBK text decodes
    // to two characters.
    put_u8(data, 0);
    data.insert(data.end(), gbk.begin(), gbk.end());
    return data;
  };
  // A8 03 is 0x03A8 with the low byte first, which is 936. These records replace globals(), so the
  // cells name XF 0 without any XF table and must still read as text.
  Bytes globals_records = biff_record(0x0042, Bytes{0xA8, 0x03});  // CODEPAGE 936
  Bytes sst;
  put_u32(sst, 1);
  put_u32(sst, 1);
  const Bytes item = eight_bit(false);
  sst.insert(sst.end(), item.begin(), item.end());
  const Bytes sst_record = biff_record(0x00FC, sst);
  globals_records.insert(globals_records.end(), sst_record.begin(), sst_record.end());
  // The same bytes go in once as a shared string and once as a LABEL, so both ways of reading text
  // must apply the code page.
  Bytes cells = label_sst(0, 0, 0);
  Bytes label_data = cell_head(0, 1, 0);
  const Bytes text = eight_bit(false);
  label_data.insert(label_data.end(), text.begin(), text.end());
  const Bytes label_record = biff_record(0x0204, label_data);
  cells.insert(cells.end(), label_record.begin(), label_record.end());

  auto workbook = open_xls(
      testing::compound_file(u"Workbook", testing::biff_workbook_stream(globals_records, {{u"Sheet1", cells}})).bytes);
  const auto read = workbook->read_sheet("Sheet1");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(write_sheet_grid_json(*read, false), R"([["科目","科目"]])");
}

TEST(XlsReader, AnEmbeddedSubstreamsEofDoesNotEndTheSheet) {
  Bytes records = number(0, 0, 0, 1);
  Bytes chart_bof;
  put_u16(chart_bof, 0x0600);
  put_u16(chart_bof, 0x0020);  // a chart substream
  chart_bof.resize(16, 0);
  // The inner BOF and EOF sit between two cells. A reader that stopped at the first EOF would
  // return [[1]] and lose the second row.
  for (const Bytes& record : {biff_record(0x0809, chart_bof), biff_record(0x000A, {}), number(1, 0, 0, 2)}) {
    records.insert(records.end(), record.begin(), record.end());
  }
  EXPECT_EQ(grid_of(records), "[[1],[2]]");
}

}  // namespace
}  // namespace tabrivo::intake::xls
