/*
 * Hashes a file in chunks of 1 MiB, so memory use does not grow with the file, and returns the
 * SHA-256 as hex digits through OpenSSL's EVP calls, which must run as init, update, final on one
 * context.
 */
#include "batch/file_digest.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tabrivo::batch {

std::string sha256_file(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) throw std::runtime_error("cannot open " + path.string());

  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
  std::vector<char> buffer(1 << 20);
  // A short last read sets the fail bit but still reports its bytes through gcount, so a 2.5 MiB
  // file gives two full chunks and one of half a MiB.
  while (input) {
    input.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto count = input.gcount();
    if (count > 0) EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(count));
  }
  if (input.bad()) throw std::runtime_error("cannot read " + path.string());

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  std::string hex;
  for (unsigned int index = 0; index < length; ++index) hex += fmt::format("{:02x}", digest[index]);
  return hex;
}

}  // namespace tabrivo::batch
