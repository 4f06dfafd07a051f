/*
 * Computes the hex digest through the Windows CNG API. A small handle owner opens the SHA-256
 * provider and a hash when it is built, takes the file in 1 MiB chunks, and gives the digest once:
 * a finished hash takes no more data. A failure while opening, hashing or reading becomes a
 * std::runtime_error.
 */
#include "batch/file_digest.h"

#include <windows.h>
// bcrypt.h needs the NTSTATUS type windows.h brings.
#include <bcrypt.h>
#include <fmt/format.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "common/path_text.h"

namespace tabrivo::batch {
namespace {

// The algorithm and hash handles, closed on every path.
class Sha256 {
 public:
  // A constructor that throws gets no destructor call, so close() runs here by hand; it may find
  // the provider open and no hash.
  Sha256() {
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0))) {
      close();
      throw std::runtime_error("SHA-256 is not available");
    }
  }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  ~Sha256() { close(); }

  void add(const char* data, std::size_t size) {
    if (!BCRYPT_SUCCESS(BCryptHashData(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(data)),
                                       static_cast<ULONG>(size), 0))) {
      throw std::runtime_error("SHA-256 failed");
    }
  }

  std::string hex() {
    // SHA-256 gives 256 bits, 32 bytes, hence 64 hex digits; {:02x} keeps the leading zero of a
    // byte such as 0x0a.
    unsigned char digest[32];
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest, sizeof digest, 0))) {
      throw std::runtime_error("SHA-256 failed");
    }
    std::string text;
    for (const unsigned char byte : digest) text += fmt::format("{:02x}", byte);
    return text;
  }

 private:
  // The hash goes before the provider it was created from. Null handles are skipped, so a
  // half-built object can be closed too.
  void close() {
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
    if (algorithm_ != nullptr) BCryptCloseAlgorithmProvider(algorithm_, 0);
    hash_ = nullptr;
    algorithm_ = nullptr;
  }

  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

std::string sha256_file(const std::filesystem::path& path) {
  // std::filesystem::path holds UTF-16 on Windows: Chinese names open as they are.
  std::ifstream input(path, std::ios::binary);
  if (!input) throw std::runtime_error("cannot open " + common::utf8_of(path));
  Sha256 digest;
  std::vector<char> buffer(1 << 20);
  while (input) {
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto count = input.gcount();
    if (count > 0) digest.add(buffer.data(), static_cast<std::size_t>(count));
  }
  if (input.bad()) throw std::runtime_error("cannot read " + common::utf8_of(path));
  return digest.hex();
}

}  // namespace tabrivo::batch
