#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "project/voxJSONValues.h"

#include <QFlags>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TStream;

// Where the current document of a TvoxJSONDocument came from.
enum TvoxJSONDocumentSource { jdsNone, jdsJSONProperty, jdsJSONData, jdsFile, jdsStream };

// Only doAutoSave has an effect.
enum TvoxJSONDocOption : std::uint8_t {
  doNodeAutoCreate = 0x1,
  doNodeAutoIndent = 0x2,
  doAutoSave = 0x4,
};
Q_DECLARE_FLAGS(TvoxJSONDocOptions, TvoxJSONDocOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TvoxJSONDocOptions)

enum TvoxNodeChange { ncUpdateValue, ncInsertChild, ncRemoveChild, ncAddAttribute, ncRemoveAttribute };

// What DetectJSONEncoding finds, codes 0 to 12.
enum TvoxJSONEncodingType {
  jetUnknown,
  jetUCS_4BE,
  jetUCS_4LE,
  jetUCS_4Order2134,
  jetUCS_4Order3412,
  jetUTF_16BE,
  jetUTF_16LE,
  jetUTF_8,
  jetUCS_4Like,
  jetUTF_16BELike,
  jetUTF_16LELike,
  jetUTF_8Like,
  jetEBCDICLike,
};

class EvoxJSONDocError : public Exception
{
public:
  using Exception::Exception;
};

class TvoxJSONDocument;
using TvoxJSONDocumentNotifyEvent = std::function<void(TvoxJSONDocument *Sender)>;
using TvoxNodeChangeEvent = std::function<void(TJSONAncestor *Node, TvoxNodeChange ChangeType)>;

// The encoding a stream's bytes look like, from byte-order marks and the byte patterns of "<?"
// at any offset where four bytes can be read. The stream's position is kept.
TvoxJSONEncodingType DetectJSONEncoding(TStream *AStream);

// One parsed JSON document with the life cycle of a data-aware document: opened and closed through
// Active, filled from one of four sources (the JSON lines, a JSON text, a stream or a file, taken
// in that order), written back as indented text, and reporting opening and closing through events.
// Parse failures and missing files leave it inactive without an error.
class TvoxJSONDocument
{
public:
  TvoxJSONDocument();
  // Opens the file at once.
  explicit TvoxJSONDocument(const QString &AFileName);
  TvoxJSONDocument(const TvoxJSONDocument &) = delete;
  TvoxJSONDocument &operator=(const TvoxJSONDocument &) = delete;
  virtual ~TvoxJSONDocument();

  virtual bool GetActive() const;
  virtual void SetActive(bool AValue);
  bool Active() const { return GetActive(); }

  const QString &FileName() const { return FFileName; }
  // A changed name closes a document that came from a file, else empties the JSON lines.
  void SetFileName(const QString &AValue);
  const QString &NodeIndentStr() const { return FNodeIndentStr; }
  void SetNodeIndentStr(const QString &AValue) { FNodeIndentStr = AValue; }
  TvoxJSONDocOptions Options() const { return FOptions; }
  void SetOptions(TvoxJSONDocOptions AValue) { FOptions = AValue; }

  // The JSON lines, refreshed from an active document that changed since they were last read.
  const TStringList &JSON();
  // Replacing the lines closes the document and empties FileName.
  void SetJSON(const TStringList &AValue);

  bool Modified() const { return FModified != 0; }
  // The document; EvoxJSONDocError "No active document" when inactive.
  TJSONValue *Node() const;

  TvoxJSONDocumentSource DocSource() const { return FDocSource; }

  void LoadFromFile(const QString &AFileName);
  // The stream must live until the call returns; AEncodingType is not used.
  void LoadFromStream(TStream *AStream, TvoxJSONEncodingType AEncodingType);
  // True when the text gave an active document.
  bool LoadFromJSON(const QString &AText);
  // UTF-8 (or marked) bytes, loaded as a stream.
  void LoadFromJSON(const QByteArray &AText);

  void SaveToFile(const QString &AFileName);
  void SaveToStream(TStream *AStream);
  void SaveToJSON(QString &AText);
  // The UTF-8 bytes of the indented text; empty without a document.
  void SaveToJSON(QByteArray &AText);

  bool IsEmptyDoc() const { return !FDocumentNode; }
  // True counts one more change; False resets the counter.
  void SetModified(bool AValue);
  void Refresh();
  void Resync();
  void Clear();
  void Rename(const QString &AFileName, bool AReload);
  virtual void UpdateFile();

  TvoxJSONDocumentNotifyEvent BeforeOpen;
  TvoxJSONDocumentNotifyEvent AfterOpen;
  TvoxJSONDocumentNotifyEvent BeforeClose;
  TvoxJSONDocumentNotifyEvent AfterClose;
  // Kept for its users; the document never fires them.
  TvoxNodeChangeEvent BeforeNodeChange;
  TvoxNodeChangeEvent AfterNodeChange;

private:
  void Fire(const TvoxJSONDocumentNotifyEvent &event);
  void CheckActive() const;
  QString IndentedText() const;
  void LoadData();
  void ReleaseDoc(bool ACheckSaved);
  void CheckAutoSave();

  QString FJSONData;
  TStream *FSrcStream = nullptr;
  TStringList FJSONStrings;
  std::unique_ptr<TJSONValue> FDocumentNode;
  QString FFileName;
  TvoxJSONDocOptions FOptions = doNodeAutoCreate;
  QString FNodeIndentStr = QStringLiteral("  ");
  int FModified = 0;
  int FJSONStrRead = -1;
  TvoxJSONDocumentSource FDocSource = jdsNone;
};
