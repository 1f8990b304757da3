/*
 * Turns the decoder's numeric result codes into English text by looking them up in one constant
 * table of code ranges. JpegResultSentence does the lookup, and JpegDamageNote builds on it by
 * joining the sentence of the first problem with a count of the bytes passed over. Neither
 * function keeps state, and an empty QString is the answer wherever there is nothing to say. A new
 * code needs its own row in the table, otherwise it yields an empty text.
 */
#include "gis/raster/GisJpegResultCodes.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table: an inclusive range of codes and the text they share. Sentence points at a
// string literal, so a row owns nothing.
struct T_jpegResultText
{
  // Both ends belong to the range, so a single code is written twice, as in {9, 9}, and First must
  // not exceed Last or the row can never match.
  uint16_t First;
  uint16_t Last;
  const char *Sentence;
};

// Ordered by code; a range shares one sentence.
constexpr T_jpegResultText JpegResultTexts[] = {
    {1, 1, "a second frame header"},
    {2, 2, "the baseline frame's sample precision is not 8 bits"},
    {3, 3, "12-bit samples are not supported"},
    {4, 4, "the frame's height is 0 (a height given by a DNL marker is not supported)"},
    {6, 6, "the frame's width is 0"},
    {8, 8, "a start-of-image marker inside the image"},
    {9, 9, "the frame has neither 1, 3 nor 4 components"},
    {10, 10, "the frame header's length does not match its components"},
    {11, 11, "a horizontal sampling factor is 0 or above 4"},
    {12, 12, "a vertical sampling factor is 0 or above 4"},
    {13, 13, "the frame names a quantization table above 3"},
    {14, 14, "a component's sampling factors do not divide the largest ones"},
    {15, 15, "a scan header before the frame header"},
    {16, 16, "a scan holds no component, more than the frame has, or several in a progressive AC scan"},
    {17, 17, "a scan header's length does not match its components"},
    {18, 18, "a scan's spectral selection start is invalid"},
    {19, 19, "a scan's spectral selection end is invalid"},
    {20, 20, "a scan's successive approximation high bit is invalid"},
    {21, 21, "a scan's successive approximation low bit is invalid"},
    {22, 22, "a quantization table's precision is above 16 bits"},
    {23, 23, "a quantization table number is above 3"},
    {24, 24, "a quantization table holds a 0"},
    {25, 25, "a quantization table segment's length does not match its tables"},
    {26, 26, "a restart interval segment's length is not 4"},
    {27, 27, "lossless JPEG is not supported"},
    {28, 30, "differential (hierarchical) JPEG is not supported"},
    {31, 31, "a reserved JPG marker"},
    {32, 34, "arithmetic coding is not supported"},
    {35, 37, "differential arithmetic coding is not supported"},
    {38, 38, "arithmetic coding conditioning (DAC) is not supported"},
    {39, 39, "a DNL marker (the height given after the scan) is not supported"},
    {41, 41, "hierarchical JPEG (DHP) is not supported"},
    {42, 42, "hierarchical JPEG (EXP) is not supported"},
    {43, 56, "a reserved JPG extension marker"},
    {57, 57, "a TEM marker"},
    {58, 58, "a reserved marker"},
    {60, 60, "a scan names a DC table that cannot exist"},
    {61, 61, "a scan names an AC table that cannot exist"},
    {62, 62, "a Huffman table's class is neither DC nor AC"},
    {63, 63, "a Huffman table holds more codes than it may or than its segment"},
    {65, 65, "a Huffman table number is above 3"},
    {67, 67, "a scan names a component the frame does not have"},
    {68, 68, "the data do not begin with a JPEG start-of-image marker"},
    {69, 69, "an AC refinement scan holds a coefficient larger than one bit"},
    {74, 81, "a restart marker where a segment was expected"},
    {83, 83, "the data are damaged or end where a marker was expected"},
    {85, 85, "the decoder has no data"},
    {86, 86, "a scan uses a quantization table that was never defined"},
    {jpegResultTooManyBlocks, jpegResultTooManyBlocks, "the frame's sampling puts more than ten blocks in an MCU"},
    {jpegResultNoMemory, jpegResultNoMemory, "not enough memory for the image"},
    {jpegResultNoScan, jpegResultNoScan, "the image ends before any scan"},
    {jpegResultScanCut, jpegResultScanCut, "the compressed data end before the scan does"},
    {jpegResultBytesSkipped, jpegResultBytesSkipped, "bytes that belong to no segment were skipped before a marker"},
    {jpegResultBeyondTheFile, jpegResultBeyondTheFile,
     "the progressive image would need more memory for its coefficients than its file can fill"},
};

} // namespace

// A linear search that takes the first row whose range holds the code: 29 falls in {28, 30} and
// gets the differential JPEG sentence. Ranges must not overlap, because the earlier row would hide
// the later one.
QString JpegResultSentence(uint16_t code)
{
  const auto *found = std::find_if(std::begin(JpegResultTexts), std::end(JpegResultTexts),
                                   [code](const T_jpegResultText &text) { return code >= text.First && code <= text.Last; });
  // Codes in the gaps between rows, such as 0, 5 or 40, end here with an empty text. The sentences
  // are read as Latin-1, so they must stay within that character set.
  return found == std::end(JpegResultTexts) ? QString() : QString::fromLatin1(found->Sentence);
}

QString JpegDamageNote(uint16_t code, int64_t skippedBytes)
{
  // Stays empty for a count of 0 or less, and the lines below rely on that to tell whether there
  // is a second part.
  const QString skipped = skippedBytes > 0 ? QStringLiteral("%1 bytes that belong to no segment were skipped before "
                                                            "markers")
                                                 .arg(skippedBytes)
                                           : QString();
  // Code 91 has a sentence of its own in the table, but the counted text says the same with a
  // number, so only the latter is given.
  if (code == 0 || code == jpegResultBytesSkipped)
    return skipped;
  const QString first = JpegResultSentence(code);
  // With code 90 and 12 skipped bytes the note reads "the compressed data end before the scan
  // does; 12 bytes that belong to no segment were skipped before markers".
  return skipped.isEmpty() ? first : first + QStringLiteral("; ") + skipped;
}
