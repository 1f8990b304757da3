#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

// A code page that has no conversion table.
class EEncodingError : public Exception
{
public:
  using Exception::Exception;
  static EEncodingError InvalidCodePage(int32_t codePage);
};

// The system's ANSI code page, in Windows numbering: 1252 (Western European) unless set otherwise.
// Process-wide; read by every conversion that names code page 0.
int32_t DefaultSystemCodePage();
// False, keeping the value, for 0 or a code page without a table (see TEncoding::GetEncoding).
bool SetDefaultSystemCodePage(int32_t codePage);

// The conversion between 8-bit text in one Windows code page and UTF-16, over glibc's iconv tables.
//
// Decoding never fails: a byte sequence the code page does not define decodes to U+FFFD, except the
// undefined bytes 0x80..0x9F of single-byte code pages, which decode to the C1 control of the same
// number (as the Windows tables do, so that such bytes survive a round trip). Encoding replaces every
// character the code page lacks (a surrogate pair counts as one) by the code page's default character,
// its "?". There is no best-fit mapping of look-alike characters.
//
// Encodings are process-wide objects made on first use that live as long as the process; they are safe
// to use from any thread.
class TEncoding
{
public:
  // The encoding of a code page (0 is DefaultSystemCodePage(), 65001 is UTF-8), nullptr when there is
  // no table for it. UTF-16 (1200, 1201) is not a byte code page and has none.
  static const TEncoding *GetEncoding(int32_t codePage);

  TEncoding(const TEncoding &) = delete;
  TEncoding &operator=(const TEncoding &) = delete;
  virtual ~TEncoding();

  int32_t CodePage() const { return FCodePage; }
  // The byte that stands for a character the code page lacks.
  char DefaultChar() const { return FDefaultChar; }

  virtual QString GetString(const char *bytes, qsizetype count) const = 0;
  QString GetString(const QByteArray &bytes) const { return GetString(bytes.constData(), bytes.size()); }
  // The strict form: false, leaving text as it was, when the bytes are not valid UTF-8 for the UTF-8
  // encoding. The other code pages decode every byte sequence, as above, and always succeed.
  virtual bool TryGetString(const char *bytes, qsizetype count, QString &text) const;

  virtual QByteArray GetBytes(QStringView text) const = 0;

  // The byte-order mark that a file in this encoding begins with; empty for the code pages.
  virtual QByteArray GetPreamble() const;

  // The encodings of text files that carry a byte-order mark: UTF-8 (65001; GetEncoding(65001) is
  // the same conversion without the mark), UTF-16 little-endian (1200) and big-endian (1201). The
  // UTF-16 pair decodes strictly in TryGetString: an odd byte count is no text.
  static const TEncoding *UTF8();
  static const TEncoding *Unicode();
  static const TEncoding *BigEndianUnicode();

  // The byte-order mark at the start of a buffer. With encoding nullptr: sets it to the encoding
  // whose mark begins the buffer (UTF8, Unicode or BigEndianUnicode; it stays nullptr when there
  // is none) and returns the mark's length. With an encoding given: the length of its own mark when
  // the buffer begins with it, else 0.
  static qsizetype GetBufferEncoding(QByteArrayView buffer, const TEncoding *&encoding);

protected:
  TEncoding(int32_t codePage, char defaultChar) : FCodePage(codePage), FDefaultChar(defaultChar) {}

private:
  const int32_t FCodePage;
  const char FDefaultChar;
};
