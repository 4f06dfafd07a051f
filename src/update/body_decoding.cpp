#include "update/body_decoding.h"

#include <fmt/format.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/log.h"

namespace tabrivo::update {
namespace detail {
namespace {

std::string_view trim(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return ascii_lower(c); });
  return out;
}

// Charset names are letters, digits and a few marks. Anything else (a "//"
// that would ask iconv for transliteration, say) is not taken from a server.
bool is_charset_name(std::string_view name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.' || c == ':' || c == '+';
         });
}

}  // namespace

std::string charset_of(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    content_type.remove_prefix(semicolon + 1);
    semicolon = content_type.find(';');
    const std::string_view parameter = trim(content_type.substr(0, semicolon));
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (ascii_lower(trim(parameter.substr(0, equals))) != "charset") continue;
    std::string_view value = trim(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    std::string name = ascii_lower(trim(value));
    return is_charset_name(name) ? name : std::string();
  }
  return {};
}

}  // namespace detail

namespace {

// An iconv descriptor that is closed on every path.
class Converter {
 public:
  explicit Converter(const char* from) : descriptor_(iconv_open("UTF-8", from)) {}
  ~Converter() {
    if (valid()) iconv_close(descriptor_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted, or nothing at an invalid or truncated sequence.
  std::optional<std::string> convert(std::string_view input) {
    std::string output;
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());  // iconv's signature; the input is not written
    std::size_t in_left = input.size();
    char* out = output.data();
    std::size_t out_left = output.size();
    // Every input byte yields at most four UTF-8 bytes, so the output never runs out.
    if (iconv(descriptor_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
        iconv(descriptor_, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
      common::log_warning(fmt::format("update answer not decodable: {}", std::strerror(errno)));
      return std::nullopt;
    }
    output.resize(output.size() - out_left);
    return output;
  }

 private:
  iconv_t descriptor_;
};

// The encoding a byte-order mark names, and the mark's length.
std::pair<const char*, std::size_t> encoding_of_byte_order_mark(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return {"UTF-8", 3};
  if (body.starts_with("\xFE\xFF")) return {"UTF-16BE", 2};
  if (body.starts_with("\xFF\xFE")) return {"UTF-16LE", 2};
  return {nullptr, 0};
}

}  // namespace

std::optional<std::string> decode_body(std::string_view body, std::string_view content_type) {
  auto [encoding, mark_length] = encoding_of_byte_order_mark(body);
  body.remove_prefix(mark_length);
  const std::string charset = detail::charset_of(content_type);
  if (encoding == nullptr) encoding = charset.empty() ? "UTF-8" : charset.c_str();

  Converter converter(encoding);
  if (!converter.valid()) {
    common::log_warning(fmt::format("update answer in unknown charset \"{}\", read as UTF-8", encoding));
    Converter utf8("UTF-8");
    return utf8.convert(body);
  }
  return converter.convert(body);
}

}  // namespace tabrivo::update
