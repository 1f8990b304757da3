#pragma once

#include "project/voxJSONValues.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

class TEncoding;

// The text of a JSON file's bytes. A byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; with
// AEncoding given, only that encoding's own mark is skipped. A file without a mark is UTF-8 when
// its bytes are valid UTF-8, else text in the system's ANSI code page. AEncoding receives the
// encoding used. False when the bytes are no text in it (invalid UTF-8, odd UTF-16 byte count).
bool DecodeJSONFileBytes(QByteArrayView ABytes, const TEncoding *&AEncoding, QString &AText);

// A JSON document held in memory that may belong to a file: the root value (owned; none when the
// document is empty or did not parse) and the file's name (which may name no file yet).
class TvoxCustomJSONFile
{
public:
  explicit TvoxCustomJSONFile(const QString &AFileName);
  TvoxCustomJSONFile(const TvoxCustomJSONFile &) = delete;
  TvoxCustomJSONFile &operator=(const TvoxCustomJSONFile &) = delete;
  virtual ~TvoxCustomJSONFile();

  TJSONValue *RootNode() const { return FRootNode.get(); }
  const QString &FileName() const { return FFileName; }

  // Writes the document to its file.
  virtual void UpdateFile() = 0;

protected:
  std::unique_ptr<TJSONValue> FRootNode;
  QString FFileName;
};

// Adds the text encoding, the indent of the written text, and loading from and writing to the file.
// Text written is the indented JSON text, pure ASCII, every line ending with CR LF.
class TvoxMemJSONFile : public TvoxCustomJSONFile
{
public:
  // Loads the file when it exists; a missing file or one that does not parse is an empty document.
  // A file that exists but cannot be read raises EFOpenError (or EReadError) with its path.
  explicit TvoxMemJSONFile(const QString &AFileName, const TEncoding *AEncoding = nullptr);
  ~TvoxMemJSONFile() override;

  // Drops the root: the document becomes empty.
  void Clear();
  // Changes the target file; with AReload the document is loaded from it, else the content stays.
  void Rename(const QString &AFileName, bool AReload);

  // The file's encoding: given, or detected when the file was loaded; nullptr before either. Not
  // owned (the process-wide encodings).
  const TEncoding *Encoding() const { return FEncoding; }
  void SetEncoding(const TEncoding *AValue) { FEncoding = AValue; }
  const QString &NodeIndentStr() const { return FNodeIndentStr; }
  void SetNodeIndentStr(const QString &AValue) { FNodeIndentStr = AValue; }

  // The document as indented JSON text; empty without a root.
  QString Text() const;
  // Replaces the document by the parsed text; a text that does not parse leaves it empty, silently.
  void SetText(const QString &AValue);

  // Writes the text to the file in its encoding, mark first (UTF-8 without a mark when no encoding
  // is set), through a temporary file in the same folder that replaces the old one. Failures
  // raise EFCreateError with the path.
  void UpdateFile() override;

protected:
  void SetRootNode(std::unique_ptr<TJSONValue> ARoot) { FRootNode = std::move(ARoot); }

private:
  void LoadFile();

  const TEncoding *FEncoding = nullptr;
  QString FNodeIndentStr = QStringLiteral("  ");
};
