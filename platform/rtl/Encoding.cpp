/*
 * Converts text between UTF-16 strings and the bytes of numbered code pages. GetEncoding finds the
 * number in a sorted table and builds its converter once, in the slot of that table entry; later
 * calls return the same object. Single-byte pages become lookup tables and need iconv only while
 * they are built, multi-byte pages borrow an iconv descriptor from a pool for each call, and UTF-8
 * and UTF-16 work without iconv. The converters are shared between callers as const objects, so
 * the descriptor pools are locked and the default code page number is atomic. GetBufferEncoding
 * recognises a Unicode encoding by its leading byte order mark.
 */
#include "platform/rtl/Encoding.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How a code page converts: through a byte table, through iconv for every call (multi-byte and
// stateful code pages, and 1258, whose iconv converter composes the combining accents), or as UTF-8.
enum class Conversion : uint8_t { SingleByte, Converter, Utf8 };

// One supported code page. The name must outlive the encodings, because the descriptor pools keep
// the pointer and not a copy; the string literals of the table do.
struct CodePageName
{
  int32_t CodePage;
  const char *IconvName;
  Conversion Via;
};

// Windows code page numbers and glibc's names for the same tables, in ascending order.
constexpr CodePageName kCodePages[] = {
    {437, "IBM437", Conversion::SingleByte},
    {708, "ISO-8859-6", Conversion::SingleByte},
    {737, "CP737", Conversion::SingleByte},
    {775, "CP775", Conversion::SingleByte},
    {850, "CP850", Conversion::SingleByte},
    {852, "CP852", Conversion::SingleByte},
    {855, "CP855", Conversion::SingleByte},
    {857, "CP857", Conversion::SingleByte},
    {858, "CP858", Conversion::SingleByte},
    {860, "CP860", Conversion::SingleByte},
    {861, "CP861", Conversion::SingleByte},
    {862, "CP862", Conversion::SingleByte},
    {863, "CP863", Conversion::SingleByte},
    {864, "CP864", Conversion::SingleByte},
    {865, "CP865", Conversion::SingleByte},
    {866, "CP866", Conversion::SingleByte},
    {869, "CP869", Conversion::SingleByte},
    {874, "CP874", Conversion::SingleByte},
    {932, "CP932", Conversion::Converter},
    {936, "CP936", Conversion::Converter},
    {949, "CP949", Conversion::Converter},
    {950, "CP950", Conversion::Converter},
    {1250, "CP1250", Conversion::SingleByte},
    {1251, "CP1251", Conversion::SingleByte},
    {1252, "CP1252", Conversion::SingleByte},
    {1253, "CP1253", Conversion::SingleByte},
    {1254, "CP1254", Conversion::SingleByte},
    {1255, "CP1255", Conversion::SingleByte},
    {1256, "CP1256", Conversion::SingleByte},
    {1257, "CP1257", Conversion::SingleByte},
    {1258, "CP1258", Conversion::Converter},
    {1361, "JOHAB", Conversion::Converter},
    {10000, "MACINTOSH", Conversion::SingleByte},
    {10007, "CP10007", Conversion::SingleByte},
    {10017, "MAC-UK", Conversion::SingleByte},
    {10029, "MAC-CENTRALEUROPE", Conversion::SingleByte},
    {10079, "MAC-IS", Conversion::SingleByte},
    {20127, "US-ASCII", Conversion::SingleByte},
    {20866, "KOI8-R", Conversion::SingleByte},
    {20932, "EUC-JP", Conversion::Converter},
    {20936, "EUC-CN", Conversion::Converter},
    {21866, "KOI8-U", Conversion::SingleByte},
    {28591, "ISO-8859-1", Conversion::SingleByte},
    {28592, "ISO-8859-2", Conversion::SingleByte},
    {28593, "ISO-8859-3", Conversion::SingleByte},
    {28594, "ISO-8859-4", Conversion::SingleByte},
    {28595, "ISO-8859-5", Conversion::SingleByte},
    {28596, "ISO-8859-6", Conversion::SingleByte},
    {28597, "ISO-8859-7", Conversion::SingleByte},
    {28598, "ISO-8859-8", Conversion::SingleByte},
    {28599, "ISO-8859-9", Conversion::SingleByte},
    {28603, "ISO-8859-13", Conversion::SingleByte},
    {28605, "ISO-8859-15", Conversion::SingleByte},
    {38598, "ISO-8859-8", Conversion::SingleByte},
    {50220, "ISO-2022-JP", Conversion::Converter},
    {50225, "ISO-2022-KR", Conversion::Converter},
    {51932, "EUC-JP", Conversion::Converter},
    {51936, "EUC-CN", Conversion::Converter},
    {51949, "EUC-KR", Conversion::Converter},
    {54936, "GB18030", Conversion::Converter},
    {65000, "UTF-7", Conversion::Converter},
    {65001, "UTF-8", Conversion::Utf8},
};

// The byte order is spelled out because iconv's plain "UTF-16" writes a byte order mark, which
// would end up in the converted text.
constexpr const char *kWideName = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char16_t kReplacement = 0xFFFD;
// The value iconv_open returns on failure; a null test would not catch it.
const iconv_t kNoDescriptor = iconv_t(-1);

// Holds only the number. GetEncoding looks it up again for each request for code page 0, so a
// change affects later requests and not the encodings already handed out.
std::atomic<int32_t> gDefaultSystemCodePage{1252};

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The number of UTF-16 code units that one unmappable character at text[i] occupies.
inline qsizetype CharacterUnits(QStringView text, qsizetype i)
{
  // A high surrogate followed by a low one counts as 2, so the pair gets one default character and
  // not two. A lone surrogate, also at the end of the text, counts as 1.
  return IsHighSurrogate(text[i].unicode()) && i + 1 < text.size() && IsLowSurrogate(text[i + 1].unicode()) ? 2 : 1;
}

// --- Single-byte code pages: a table each way, built once from iconv ---

class SingleByteEncoding final : public TEncoding
{
public:
  static std::unique_ptr<TEncoding> Make(const CodePageName &name);

  QString GetString(const char *bytes, qsizetype count) const override
  {
    // Each byte gives exactly one code unit, so the final length is known beforehand and the
    // uninitialized text is filled completely.
    QString text(count, Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const uint8_t *>(bytes);
    qsizetype i = 0;
#if defined(__SSE2__)
    // Texts are mostly ASCII: blocks of it are widened whole, only the others go through the table.
    if (FKeepsAscii) {
      const __m128i zero = _mm_setzero_si128();
      // Only whole blocks of 16 are taken: of 40 bytes this loop converts 32 and the loop after it
      // the last 8.
      for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // The mask collects the top bit of each byte, so zero means that the 16 bytes are below
        // 0x80.
        if (_mm_movemask_epi8(block) == 0) {
          // Interleaving with zero bytes turns each byte into a 16-bit unit of the same value:
          // 0x41 becomes 0x0041. The low half gives the first eight units, the high half the next
          // eight.
          _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(block, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(block, zero));
        } else {
          for (qsizetype j = i; j < i + 16; ++j)
            out[j] = FToWide[in[j]];
        }
      }
    }
#endif
    // Converts what the block loop left over, or the whole input when that loop is not compiled in
    // or the page changes ASCII.
    for (; i < count; ++i)
      out[i] = FToWide[in[i]];
    return text;
  }

  QByteArray GetBytes(QStringView text) const override
  {
    // A code unit gives at most one byte, so this size is enough; surrogate pairs give fewer,
    // which is why the end is cut off afterwards.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      // The high byte picks the page and the low byte the entry: U+20AC looks in page 0x20 at
      // 0xAC. An absent page means that no character in that range can be encoded.
      const auto &page = FFromWide[c >> 8];
      const uint16_t b = page ? page[c & 0xFF] : kUnmapped;
      if (b != kUnmapped) {
        out[n++] = char(b);
      } else {
        out[n++] = DefaultChar();
        // The loop itself steps over one unit, so only the second half of a surrogate pair is
        // added here.
        i += CharacterUnits(text, i) - 1;
      }
    }
    bytes.truncate(n);
    return bytes;
  }

private:
  // Cannot collide with a real entry, since those are byte values up to 0xFF.
  static constexpr uint16_t kUnmapped = 0xFFFF;
  using Page = std::unique_ptr<uint16_t[]>;

  SingleByteEncoding(int32_t codePage, char defaultChar, const std::array<char16_t, 256> &toWide,
                     std::array<Page, 256> fromWide)
      : TEncoding(codePage, defaultChar), FToWide(toWide), FFromWide(std::move(fromWide))
  {
    // One changed position among the first 128 switches the block conversion off, since widening
    // would then give the wrong character.
    for (char16_t b = 0; b < 0x80; ++b)
      FKeepsAscii = FKeepsAscii && FToWide[b] == b;
  }

  const std::array<char16_t, 256> FToWide;
  bool FKeepsAscii = true;
  // From UTF-16 by its high byte, then its low byte; pages that no character of the code page uses are absent.
  const std::array<Page, 256> FFromWide;
};

// Decodes each of the 256 byte values once to get the forward table, then inverts that table for
// encoding. Returns null when iconv does not know the name.
std::unique_ptr<TEncoding> SingleByteEncoding::Make(const CodePageName &name)
{
  const iconv_t cd = iconv_open(kWideName, name.IconvName);
  if (cd == kNoDescriptor)
    return nullptr;
  std::array<char16_t, 256> toWide;
  for (int b = 0; b < 256; ++b) {
    char in = char(b);
    char16_t out[4];
    char *inPtr = &in;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    // Resets the converter so that nothing from the previous byte affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The second call flushes the converter: one that composes accents may hold a base letter back
    // until it sees what follows, and without the flush that byte would seem to give nothing.
    const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                           iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    // Only a result of exactly one code unit fits the table. Otherwise bytes 0x80 to 0x9F keep
    // their own number as a control character, so an undefined 0x81 becomes U+0081, and the rest
    // become U+FFFD.
    if (converted && sizeof out - outLeft == sizeof(char16_t))
      toWide[b] = out[0];
    else
      toWide[b] = b >= 0x80 && b <= 0x9F ? char16_t(b) : kReplacement;
  }
  iconv_close(cd);

  std::array<Page, 256> fromWide;
  for (int b = 0; b < 256; ++b) {
    const char16_t c = toWide[b];
    // Undefined bytes stay out of the reverse table; otherwise U+FFFD in a text would be encoded
    // as one of them and not as the default character.
    if (c == kReplacement)
      continue;
    Page &page = fromWide[c >> 8];
    if (!page) {
      // Each new page starts with 256 unmapped entries, because make_unique fills it with zeros
      // and 0 is a valid byte.
      page = std::make_unique<uint16_t[]>(256);
      std::fill_n(page.get(), 256, kUnmapped);
    }
    if (page[c & 0xFF] == kUnmapped)  // of two bytes for one character the first is the encoding
      page[c & 0xFF] = uint16_t(b);
  }
  // The default character is the byte that this code page gives to "?", with the ASCII code as the
  // fallback when it has none.
  const uint16_t question = fromWide[0] ? fromWide[0][u'?'] : kUnmapped;
  const char defaultChar = question == kUnmapped ? '?' : char(question);
  // The constructor is private, so make_unique cannot call it.
  return std::unique_ptr<TEncoding>(new SingleByteEncoding(name.CodePage, defaultChar, toWide, std::move(fromWide)));
}

// --- Other code pages: iconv for every call ---

// iconv descriptors hold conversion state and must not be shared by two threads at once: each call
// takes one out of the encoding's pool (opening a new one when the pool is empty) and returns it.
class DescriptorPool
{
public:
  DescriptorPool(const char *to, const char *from) : FTo(to), FFrom(from) {}
  // Closes only the descriptors that have been returned, so the pool must outlive each Descriptor
  // that borrows from it.
  ~DescriptorPool()
  {
    for (iconv_t cd : FFree)
      iconv_close(cd);
  }

  // May return kNoDescriptor when iconv_open fails, so the caller has to check. The lock covers
  // only the list and is released before the slower opening of a new descriptor.
  iconv_t CheckOut()
  {
    {
      const std::lock_guard lock(FLock);
      if (!FFree.empty()) {
        const iconv_t cd = FFree.back();
        FFree.pop_back();
        return cd;
      }
    }
    return iconv_open(FTo, FFrom);
  }

  void CheckIn(iconv_t cd)
  {
    // Back to the initial shift state for the next user.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The reset above needs no lock, as the descriptor still belongs to this caller. Returned
    // descriptors stay open, so the pool grows to the largest number in use at one time.
    const std::lock_guard lock(FLock);
    FFree.push_back(cd);
  }

private:
  const char *FTo;
  const char *FFrom;
  std::mutex FLock;
  std::vector<iconv_t> FFree;
};

// Borrows a descriptor for the length of a scope and returns it on each way out. A failed opening
// is not returned, so the pool holds only usable descriptors.
class Descriptor
{
public:
  explicit Descriptor(DescriptorPool &pool) : FPool(pool), FCd(pool.CheckOut()) {}
  ~Descriptor()
  {
    if (FCd != kNoDescriptor)
      FPool.CheckIn(FCd);
  }
  // A copy would return the same descriptor twice, and two threads could then be given it at once.
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;

  bool IsOpen() const { return FCd != kNoDescriptor; }
  iconv_t Get() const { return FCd; }

private:
  DescriptorPool &FPool;
  const iconv_t FCd;
};

// An output block that grows while iconv fills it.
template <typename Text>
class Output
{
public:
  // The size is in units of the text, while the remaining space is counted in bytes as iconv
  // expects. The minimum of 16 keeps the size above zero, so that doubling it always gains room.
  Output(Text &text, qsizetype initialUnits) : FText(text)
  {
    FText.resize(std::max<qsizetype>(initialUnits, 16));
    FNext = Base();
    FLeft = size_t(FText.size()) * Unit;
  }
  void Grow()
  {
    // Resizing may move the buffer, so the write position is saved as an offset and rebuilt on the
    // new address.
    const size_t used = Used();
    FText.resize(FText.size() * 2);
    FNext = Base() + used;
    FLeft = size_t(FText.size()) * Unit - used;
  }
  void Put(const void *data, size_t size)
  {
    while (FLeft < size)
      Grow();
    std::copy_n(static_cast<const char *>(data), size, FNext);
    FNext += size;
    FLeft -= size;
  }
  // Cuts off the unused rest. Until this call the text holds uninitialized space behind the
  // output.
  void Finish() { FText.resize(qsizetype(Used() / Unit)); }

  // iconv advances the position and the remaining size through these two pointers, which keeps
  // this object up to date without further calls.
  char **Next() { return &FNext; }
  size_t *Left() { return &FLeft; }

private:
  static constexpr size_t Unit = sizeof(typename Text::value_type);
  char *Base() { return reinterpret_cast<char *>(FText.data()); }
  size_t Used() { return size_t(FNext - Base()); }

  Text &FText;
  char *FNext;
  size_t FLeft;
};

class ConverterEncoding final : public TEncoding
{
public:
  // Every code page of this kind keeps ASCII, so its default character is the byte of "?".
  static std::unique_ptr<TEncoding> Make(const CodePageName &name)
  {
    // Opened only to learn whether iconv knows the name; the pools open their own descriptors when
    // the first conversion needs one.
    const iconv_t probe = iconv_open(name.IconvName, kWideName);
    if (probe == kNoDescriptor)
      return nullptr;
    iconv_close(probe);
    return std::unique_ptr<TEncoding>(new ConverterEncoding(name));
  }

  QString GetString(const char *bytes, qsizetype count) const override
  {
    QString text;
    // Without a descriptor the result is an empty text, and the caller gets no other sign of the
    // failure.
    const Descriptor cd(FToWide);
    if (!cd.IsOpen())
      return text;
    // A first guess that Grow corrects: 3 bytes ask for 7 units and get the minimum of 16.
    Output<QString> out(text, count + 4);
    char *in = const_cast<char *>(bytes);
    size_t inLeft = size_t(count);
    while (inLeft > 0) {
      // iconv moves the input and output positions past what it has converted even when it fails,
      // so each further round resumes where the last one stopped.
      if (iconv(cd.Get(), &in, &inLeft, out.Next(), out.Left()) != size_t(-1))
        break;
      if (errno == E2BIG) {
        out.Grow();
        continue;
      }
      // A sequence the code page does not define (EILSEQ) is skipped a byte at a time; a sequence cut
      // off by the end (EINVAL) ends the text. Either gives one replacement character.
      out.Put(&kReplacement, sizeof kReplacement);
      if (errno == EINVAL)
        break;
      ++in;
      --inLeft;
    }
    // Needed on each way out of the loop: it writes out a character the converter may still hold
    // back and trims the text to its real length.
    Flush(cd, out);
    return text;
  }

  QByteArray GetBytes(QStringView text) const override
  {
    QByteArray bytes;
    const Descriptor cd(FFromWide);
    if (!cd.IsOpen())
      return bytes;
    Output<QByteArray> out(bytes, text.size() * 2 + 8);
    char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.data()));
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    while (inLeft > 0) {
      if (iconv(cd.Get(), &in, &inLeft, out.Next(), out.Left()) != size_t(-1))
        break;
      if (errno == E2BIG) {
        out.Grow();
        continue;
      }
      // The default character goes through the converter too, so that a stateful code page
      // switches back to the character set that holds it.
      const qsizetype i = text.size() - qsizetype(inLeft / sizeof(char16_t));
      // The index comes from the bytes left: with 10 units and 6 bytes remaining, the failure is
      // at unit 7. A surrogate pair there skips 4 bytes, anything else 2.
      const size_t skipped = size_t(CharacterUnits(text, i)) * sizeof(char16_t);
      PutDefault(cd, out);
      in += std::min(skipped, inLeft);
      inLeft -= std::min(skipped, inLeft);
    }
    // For a stateful code page this also writes the sequence that returns to the initial shift
    // state, so the bytes can stand on their own.
    Flush(cd, out);
    return bytes;
  }

private:
  explicit ConverterEncoding(const CodePageName &name)
      : TEncoding(name.CodePage, '?'), FToWide(kWideName, name.IconvName), FFromWide(name.IconvName, kWideName)
  {
  }

  template <typename Text>
  static void Flush(const Descriptor &cd, Output<Text> &out)
  {
    // Without input iconv only writes out its pending state. That too can run out of room, so it
    // is repeated after each growth.
    while (iconv(cd.Get(), nullptr, nullptr, out.Next(), out.Left()) == size_t(-1) && errno == E2BIG)
      out.Grow();
    out.Finish();
  }

  static void PutDefault(const Descriptor &cd, Output<QByteArray> &out)
  {
    const char16_t question = u'?';
    char *in = reinterpret_cast<char *>(const_cast<char16_t *>(&question));
    size_t inLeft = sizeof question;
    // Repeats only for lack of room; another error ends the loop without writing a default
    // character.
    while (iconv(cd.Get(), &in, &inLeft, out.Next(), out.Left()) == size_t(-1) && errno == E2BIG)
      out.Grow();
  }

  // Mutable because the const conversions borrow from the pools; the lock inside each pool lets
  // several threads do so at once.
  mutable DescriptorPool FToWide;
  mutable DescriptorPool FFromWide;
};

// --- UTF-8 ---

class Utf8Encoding final : public TEncoding
{
public:
  // The mark affects GetPreamble alone. UTF8() asks for it, while the encoding that
  // GetEncoding(65001) returns goes without.
  explicit Utf8Encoding(bool withMark = false) : TEncoding(65001, '?'), FWithMark(withMark) {}

  QString GetString(const char *bytes, qsizetype count) const override { return QString::fromUtf8(bytes, count); }

  bool TryGetString(const char *bytes, qsizetype count, QString &text) const override
  {
    // Checked before decoding, because fromUtf8 would silently replace invalid sequences. On
    // failure the caller's text is left unchanged.
    if (!QByteArrayView(bytes, count).isValidUtf8())
      return false;
    text = QString::fromUtf8(bytes, count);
    return true;
  }

  // A lone surrogate becomes "?".
  QByteArray GetBytes(QStringView text) const override { return text.toUtf8(); }

  QByteArray GetPreamble() const override { return FWithMark ? QByteArray("\xEF\xBB\xBF", 3) : QByteArray(); }

private:
  const bool FWithMark;
};

// --- UTF-16 ---

class Utf16Encoding final : public TEncoding
{
public:
  explicit Utf16Encoding(bool bigEndian) : TEncoding(bigEndian ? 1201 : 1200, '?'), FBigEndian(bigEndian) {}

  // A last odd byte decodes to U+FFFD.
  QString GetString(const char *bytes, qsizetype count) const override
  {
    return QStringDecoder(Converter(), QStringConverter::Flag::Stateless).decode(QByteArrayView(bytes, count));
  }

  bool TryGetString(const char *bytes, qsizetype count, QString &text) const override
  {
    // An odd number of bytes is the only failure; lone surrogates do not count as one.
    if (count % 2 != 0)
      return false;
    text = GetString(bytes, count);
    return true;
  }

  // Lone surrogates are kept: UTF-16 holds any code unit.
  QByteArray GetBytes(QStringView text) const override
  {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
      const char16_t unit = c.unicode();
      // U+20AC splits into 0x20 and 0xAC: big-endian writes 20 AC, little-endian AC 20. Shifting
      // the value makes this independent of the machine's own byte order.
      const char high = char(unit >> 8), low = char(unit & 0xFF);
      *out++ = FBigEndian ? high : low;
      *out++ = FBigEndian ? low : high;
    }
    return bytes;
  }

  QByteArray GetPreamble() const override { return FBigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2); }

private:
  QStringConverter::Encoding Converter() const
  {
    return FBigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
  }

  const bool FBigEndian;
};

std::unique_ptr<TEncoding> MakeEncoding(const CodePageName &name)
{
  switch (name.Via) {
  case Conversion::SingleByte: return SingleByteEncoding::Make(name);
  case Conversion::Converter: return ConverterEncoding::Make(name);
  case Conversion::Utf8: return std::make_unique<Utf8Encoding>();
  }
  return nullptr;
}

// One slot per table entry, filled on first use.
struct Slot
{
  // Lets exactly one thread build the encoding while others asking for the same code page wait for
  // it. The slot owns the encoding, so callers must not delete it.
  std::once_flag Once;
  std::unique_ptr<TEncoding> Encoding;
};

std::array<Slot, std::size(kCodePages)> &Slots()
{
  // Created on the first call, so encodings can be requested during static initialization too. A
  // slot belongs to the table entry with the same index.
  static std::array<Slot, std::size(kCodePages)> encodings;
  return encodings;
}

} // namespace

EEncodingError EEncodingError::InvalidCodePage(int32_t codePage)
{
  return EEncodingError(QStringLiteral("Invalid code page %1").arg(codePage));
}

int32_t DefaultSystemCodePage()
{
  return gDefaultSystemCodePage.load(std::memory_order_relaxed);
}

bool SetDefaultSystemCodePage(int32_t codePage)
{
  // 0 is refused because it stands for the default itself. Looking up the encoding also builds it,
  // so a number is stored only if it can really be used.
  if (codePage == 0 || !TEncoding::GetEncoding(codePage))
    return false;
  gDefaultSystemCodePage.store(codePage, std::memory_order_relaxed);
  return true;
}

TEncoding::~TEncoding() = default;

const TEncoding *TEncoding::GetEncoding(int32_t codePage)
{
  if (codePage == 0)
    codePage = DefaultSystemCodePage();
  const auto *end = std::end(kCodePages);
  // The binary search relies on the ascending order of the table, so a new entry must go in its
  // place. For a number not listed it stops at the next larger one: 1200 lands on 1250, and the
  // comparison below turns that into null.
  const auto *found = std::lower_bound(std::begin(kCodePages), end, codePage,
                                       [](const CodePageName &entry, int32_t cp) { return entry.CodePage < cp; });
  if (found == end || found->CodePage != codePage)
    return nullptr;
  Slot &slot = Slots()[size_t(found - std::begin(kCodePages))];
  // A null result is kept as well: a code page that iconv cannot open is not tried again.
  std::call_once(slot.Once, [&] { slot.Encoding = MakeEncoding(*found); });
  return slot.Encoding.get();
}

bool TEncoding::TryGetString(const char *bytes, qsizetype count, QString &text) const
{
  // This default reports success even when bytes were replaced; the UTF-8 and UTF-16 encodings
  // override it with a real check.
  text = GetString(bytes, count);
  return true;
}

QByteArray TEncoding::GetPreamble() const
{
  return QByteArray();
}

const TEncoding *TEncoding::UTF8()
{
  static const Utf8Encoding encoding(true);
  return &encoding;
}

const TEncoding *TEncoding::Unicode()
{
  static const Utf16Encoding encoding(false);
  return &encoding;
}

const TEncoding *TEncoding::BigEndianUnicode()
{
  static const Utf16Encoding encoding(true);
  return &encoding;
}

// Returns the number of bytes to skip before the text. An encoding passed in is kept and only its
// own mark is looked for; a null one is set to the encoding whose mark matches, so EF BB BF
// selects UTF-8 and gives 3.
qsizetype TEncoding::GetBufferEncoding(QByteArrayView buffer, const TEncoding *&encoding)
{
  if (encoding) {
    const QByteArray mark = encoding->GetPreamble();
    return !mark.isEmpty() && buffer.startsWith(mark) ? mark.size() : 0;
  }
  for (const TEncoding *candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
    const QByteArray mark = candidate->GetPreamble();
    if (buffer.startsWith(mark)) {
      encoding = candidate;
      return mark.size();
    }
  }
  // No mark was found: the encoding is still null, and the caller has to choose one before
  // decoding.
  return 0;
}
