#pragma once

#include <QString>

#include <cstdint>

// The JPEG decoder's result codes above 86, which the codec adds to the ones a marker or a
// header check gives; JpegResultSentence says what each code means.
enum : uint16_t {
  jpegResultTooManyBlocks = 87,   // an interleaved MCU of more than ten blocks
  jpegResultNoMemory = 88,        // the buffers cannot be had
  jpegResultNoScan = 89,          // the image ends before any scan
  jpegResultScanCut = 90,         // the entropy-coded data end before the scan does
  jpegResultBytesSkipped = 91,    // bytes that are no marker were passed over before one
  jpegResultBeyondTheFile = 92,   // the coefficients would need more memory than the file can fill
};

// The cause of a result code in words (lower case, no full stop), for the message that follows
// the number; an empty text for 0 and for codes the decoder never gives.
QString JpegResultSentence(uint16_t code);

// What damage a decoding met, in words: the sentence of the first problem's code, and how many
// bytes were passed over before markers when there were any; empty for sound data.
QString JpegDamageNote(uint16_t code, int64_t skippedBytes);
