#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

// The elements of a Computer Graphics Metafile, in binary or clear-text encoding, one at a time,
// with the readers of their parameters. A reader asked for more than the element holds answers 0
// and marks the element's end, so that loops "until the element ends" always finish. Damaged input
// never reads outside the bytes given.
class TGIS_CgmSource
{
public:
  virtual ~TGIS_CgmSource() = default;

  virtual bool Binary() const = 0;
  // The next element's code (class x 100 + id; 0 for a clear-text name the reader does not know),
  // or -1 when the source is exhausted. Parameters the previous element left are skipped.
  virtual int NextElement() = 0;
  // The current element's parameters are used up.
  bool ElementEnded() const { return endMarker; }
  bool Exhausted() const { return exhausted; }
  // Whether a read since the last call found the element (or the source) used up and answered 0.
  bool TakeShortRead()
  {
    const bool was = shortRead;
    shortRead = false;
    return was;
  }

  // Enumerations, precisions and flags: binary a 16-bit unsigned word, clear text an integer token.
  virtual int SmallValue() = 0;
  // A colour component of the given width in bits (binary; clear text an integer token).
  virtual std::uint32_t ColourComponent(int bits) = 0;
  // A colour index: binary one byte, clear text an integer token.
  virtual int ByteValue() = 0;
  // A signed integer of the precision (8, 16, 24 or 32 bits); clear text a real token rounded.
  virtual double Integer(int precision) = 0;
  // A real of the precision code (9 single, 12 double, 16 and 32 fixed point); clear text a token.
  virtual double Real(int precisionCode) = 0;
  // A keyword token of a clear-text element (empty in binary).
  virtual QString Word() = 0;
  // The rest of the current element's parameters, unread (binary only; empty for clear text).
  virtual QByteArray RemainingBytes() = 0;
  // Skips the rest of the current element.
  virtual void SkipElement() = 0;

protected:
  bool endMarker = true;
  bool exhausted = false;
  bool shortRead = false;
};

// Binary encoding over the bytes; the element with the partition flag set ends the reading.
std::unique_ptr<TGIS_CgmSource> GisNewCgmBinarySource(const QByteArray &bytes);
// Clear-text encoding over the bytes; a number token that does not convert raises EConvertError.
std::unique_ptr<TGIS_CgmSource> GisNewCgmClearTextSource(const QByteArray &bytes);
