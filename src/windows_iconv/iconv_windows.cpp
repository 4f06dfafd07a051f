#include <iconv.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// UTF-16 is not a code page MultiByteToWideChar converts from; it is read
// directly. UTF-16 without an order in its name reads a byte order mark and, like glibc, takes big-endian
// without one.
enum class Source { CodePage, Utf16Le, Utf16Be, Utf16 };

struct Converter {
  Source source = Source::CodePage;
  UINT code_page = 0;
};

std::string upper_case(const char* name) {
  std::string text(name);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct Name {
  std::string_view name;
  Source source;
  UINT code_page;
};

// The character sets exports and servers name, by their common aliases.
constexpr Name kNames[] = {
    {"UTF-8", Source::CodePage, CP_UTF8},
    {"UTF8", Source::CodePage, CP_UTF8},
    {"GB18030", Source::CodePage, 54936},
    {"GBK", Source::CodePage, 936},
    {"CP936", Source::CodePage, 936},
    {"GB2312", Source::CodePage, 936},
    {"EUC-CN", Source::CodePage, 936},
    {"BIG5", Source::CodePage, 950},
    {"BIG5-HKSCS", Source::CodePage, 950},
    {"CP950", Source::CodePage, 950},
    {"SHIFT_JIS", Source::CodePage, 932},
    {"SJIS", Source::CodePage, 932},
    {"CP932", Source::CodePage, 932},
    {"EUC-JP", Source::CodePage, 20932},
    {"EUC-KR", Source::CodePage, 949},
    {"CP949", Source::CodePage, 949},
    {"US-ASCII", Source::CodePage, 20127},
    {"ASCII", Source::CodePage, 20127},
    {"ISO-8859-1", Source::CodePage, 28591},
    {"LATIN1", Source::CodePage, 28591},
    {"ISO-8859-2", Source::CodePage, 28592},
    {"ISO-8859-5", Source::CodePage, 28595},
    {"ISO-8859-15", Source::CodePage, 28605},
    {"KOI8-R", Source::CodePage, 20866},
    {"WINDOWS-1250", Source::CodePage, 1250},
    {"WINDOWS-1251", Source::CodePage, 1251},
    {"WINDOWS-1252", Source::CodePage, 1252},
    {"CP1250", Source::CodePage, 1250},
    {"CP1251", Source::CodePage, 1251},
    {"CP1252", Source::CodePage, 1252},
    {"UTF-16LE", Source::Utf16Le, 0},
    {"UTF-16BE", Source::Utf16Be, 0},
    {"UTF-16", Source::Utf16, 0},
};

bool utf16_of(const Converter& converter, std::string_view bytes, std::wstring& wide) {
  if (converter.source == Source::CodePage) {
    if (bytes.empty()) return true;
    // UTF-8 and the double-byte sets reject bad sequences with this flag;
    // the single-byte sets map every byte.
    const int count = MultiByteToWideChar(converter.code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                                          static_cast<int>(bytes.size()), nullptr, 0);
    if (count <= 0) return false;
    wide.resize(static_cast<std::size_t>(count));
    return MultiByteToWideChar(converter.code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), wide.data(), count) == count;
  }
  if (bytes.size() % 2 != 0) return false;
  bool big_endian = converter.source == Source::Utf16Be;
  if (converter.source == Source::Utf16 && bytes.size() >= 2) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto second = static_cast<unsigned char>(bytes[1]);
    big_endian = !(first == 0xFF && second == 0xFE);
    if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) bytes.remove_prefix(2);
  }
  wide.resize(bytes.size() / 2);
  for (std::size_t index = 0; index < wide.size(); ++index) {
    const auto high = static_cast<unsigned char>(bytes[2 * index + (big_endian ? 0 : 1)]);
    const auto low = static_cast<unsigned char>(bytes[2 * index + (big_endian ? 1 : 0)]);
    wide[index] = static_cast<wchar_t>((high << 8) | low);
  }
  return true;
}

}  // namespace

extern "C" iconv_t iconv_open(const char* tocode, const char* fromcode) {
  const std::string target = upper_case(tocode);
  if (target != "UTF-8" && target != "UTF8") {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  const std::string source = upper_case(fromcode);
  for (const Name& name : kNames) {
    if (name.name != source) continue;
    UINT code_page = name.code_page;
    // Systems without the GB18030 code page (Wine) still read its one- and
    // two-byte part, which is GBK; its four-byte sequences are then
    // reported as invalid rather than misread.
    if (code_page == 54936 && !IsValidCodePage(code_page)) code_page = 936;
    // A code page this Windows lacks is as unknown as a name we lack.
    if (name.source == Source::CodePage && code_page != CP_UTF8 && !IsValidCodePage(code_page)) break;
    return new Converter{name.source, code_page};
  }
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

extern "C" size_t iconv(iconv_t descriptor, char** in, size_t* in_left, char** out, size_t* out_left) {
  const auto failed = static_cast<size_t>(-1);
  if (descriptor == nullptr || descriptor == reinterpret_cast<iconv_t>(-1)) {
    errno = EBADF;
    return failed;
  }
  if (in == nullptr || *in == nullptr || in_left == nullptr || *in_left == 0) return 0;
  if (*in_left > static_cast<size_t>(INT_MAX)) {
    errno = EINVAL;
    return failed;
  }
  std::wstring wide;
  if (!utf16_of(*static_cast<Converter*>(descriptor), std::string_view(*in, *in_left), wide)) {
    errno = EILSEQ;
    return failed;
  }
  int size = 0;
  if (!wide.empty()) {
    // Unpaired surrogates are errors too, not replacement characters.
    size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                               nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
      errno = EILSEQ;
      return failed;
    }
  }
  if (static_cast<size_t>(size) > *out_left) {
    errno = E2BIG;
    return failed;
  }
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()), *out, size,
                        nullptr, nullptr);
  }
  *out += size;
  *out_left -= static_cast<size_t>(size);
  *in += *in_left;
  *in_left = 0;
  return 0;
}

extern "C" int iconv_close(iconv_t descriptor) {
  if (descriptor == nullptr || descriptor == reinterpret_cast<iconv_t>(-1)) {
    errno = EBADF;
    return -1;
  }
  delete static_cast<Converter*>(descriptor);
  return 0;
}
