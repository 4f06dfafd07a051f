// Replaces the global operator new so that large blocks are backed by
// transparent huge pages.
//
// A half-million-row sheet moves through buffers of hundreds of megabytes
// (the grid JSON text, the parser's tape, the columns). Touching freshly
// mapped memory costs one page fault per 4 KiB page, and on virtual machines
// such a fault is slow: faulting in 400 MB took 1.2 s on our test machine,
// more than parsing the grid itself. With the default transparent-huge-page
// setting ("madvise") the kernel uses 2 MiB pages only where asked, so each
// large block is advised before anything writes to it; glibc serves such
// blocks with a fresh mapping of their own, so nothing else shares the
// advice. Every other allocation, and every delete, is glibc's as usual.
//
// Linked into the program's executables only (an object library), never into
// a library that others link.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = std::size_t{2} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void advise_huge_pages(void* block, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
  // Advice only; a kernel without huge pages refuses it and nothing changes.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (size >= kLargeBlock) advise_huge_pages(block, size);
  return block;
}
