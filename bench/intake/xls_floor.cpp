// The speed floor of an .xls sheet read: the compound file's Workbook stream
// read into memory and a walk over all its BIFF records, counting cell
// records without decoding them.
//   bench_xls_floor FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "intake/xls/biff_records.h"
#include "intake/xls/compound_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  const tabrivo::intake::xls::CompoundFile compound(bytes);
  const auto stream = compound.read_stream("Workbook");
  if (!stream) return 1;
  tabrivo::intake::xls::RecordStream records(*stream, 0);
  tabrivo::intake::xls::Record record;
  unsigned long long cells = 0;
  while (records.next(record)) {
    switch (record.type) {
      case 0x0203: case 0x027E: case 0x00BD: case 0x00FD: case 0x0204: case 0x0205: case 0x0006:
        ++cells;
        break;
      default:
        break;
    }
  }
  std::printf("cell records: %llu\n", cells);
  return 0;
}
