/*
 * Exercises the symbol list, which picks a symbol kind from a name, builds it once and hands out
 * the same pointer on later requests. Names can stand for fonts, line patterns, line programs or
 * files, and a stream can supply the content in place of a file. Failures give null plus a logged
 * reason, so the tests capture the log around the calls they expect to fail. Builders and the
 * current folder are state outside the list, which is why small scope objects change them and put
 * them back.
 */
#include "gis/core/GisUtilsFiles.h"
#include "gis/render/GisSymbolBuilders.h"
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbolLine.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/render/GisSymbols.h"
#include "platform/vcl/Graphic.h"
#include "tests/gis/render/SymbolFixtures.h"
#include "tests/support/CapturedMessages.h"

#include <gtest/gtest.h>

namespace {

// A stand-in for a drawing kind that registers a builder of its own.
class FakeDrawingSymbol : public TGIS_SymbolAbstract
{
public:
  // The flag records whether the builder received a stream, which lets the tests see through
  // IsFileBased which route the list took.
  FakeDrawingSymbol(const QString &key, bool fromStream) : TGIS_SymbolAbstract(key) { FIsFileBased = !fromStream; }
  int MeasureWidth() override { return 1; }
  int MeasureHeight() override { return 1; }
};

// Puts the stand-in in place of the extension's builder and gives the previous one back.
struct ScopedBuilder
{
  // Previous is initialised before the body registers the fake, so it holds the builder that was
  // there earlier. Reading it after the registration would make the destructor restore the fake
  // itself.
  explicit ScopedBuilder(const QString &ext) : Ext(ext), Previous(GisSymbolBuilder(ext))
  {
    GisRegisterSymbolBuilder(ext, [](const QString &key, TStream *stream) {
      return std::make_unique<FakeDrawingSymbol>(key, stream != nullptr);
    });
  }
  ~ScopedBuilder() { GisRegisterSymbolBuilder(Ext, Previous); }
  QString Ext;
  TGIS_SymbolBuilder Previous;
};

// Relative symbol names resolve against the process's current folder. Saved is read before the
// change, and the destructor goes back to it even when an assertion leaves the test early.
struct CurrentFolder
{
  explicit CurrentFolder(const QString &folder) : Saved(GisGetCurrentDir()) { GisSetCurrentDir(folder); }
  ~CurrentFolder() { GisRestoreCurrentDir(Saved); }
  QString Saved;
};

} // namespace

TEST(SymbolList, EmptyNameGivesNil)
{
  TGIS_SymbolList list;
  EXPECT_EQ(list.Prepare(QString()), nullptr);
}

TEST(SymbolList, FontSymbolIsBuiltOnceAndShared)
{
  TGIS_SymbolList list;
  TGIS_SymbolAbstract *symbol = list.Prepare(QStringLiteral("Wingdings:225:NORMAL"));
  auto *font = dynamic_cast<TGIS_SymbolFont *>(symbol);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Char().unicode(), 225);
  EXPECT_EQ(font->Font().Name(), QStringLiteral("Wingdings"));
  EXPECT_EQ(list.Prepare(QStringLiteral("Wingdings:225:NORMAL")), symbol);
  // Keys compare without regard to case.
  EXPECT_EQ(list.Prepare(QStringLiteral("WINGDINGS:225:normal")), symbol);
}

// The leading character decides here: an angle bracket gives a line pattern, an ampersand a line
// program, and a plain face name with a colon a font character.
TEST(SymbolList, KindsFollowFromTheName)
{
  TGIS_SymbolList list;
  EXPECT_NE(dynamic_cast<TGIS_SymbolLine *>(list.Prepare(QStringLiteral("<[150T 5W]"))), nullptr);
  EXPECT_NE(dynamic_cast<TGIS_SymbolLineEx *>(list.Prepare(QStringLiteral("&FOR() DRAW(10,0) MOVE(5,0) END()"))),
            nullptr);
  EXPECT_NE(dynamic_cast<TGIS_SymbolFont *>(list.Prepare(QStringLiteral("Arial:A"))), nullptr);
}

TEST(SymbolList, RelativePictureIsCachedUnderItsAbsolutePath)
{
  SymbolFixtureFolder folder;
  const QString absolute = folder.Picture(QStringLiteral("arrow.png"), 8, 8);
  // Declared after folder, so it is destroyed first and the process has left the temporary folder
  // by the time the fixture goes away.
  const CurrentFolder current(folder.Folder.path());
  TGIS_SymbolList list;
  TGIS_SymbolAbstract *symbol = list.Prepare(QStringLiteral("arrow.png"));
  ASSERT_NE(dynamic_cast<TGIS_SymbolPicture *>(symbol), nullptr);
  EXPECT_EQ(symbol->Name(), absolute);
  EXPECT_TRUE(symbol->IsFileBased());
  EXPECT_EQ(list.Prepare(absolute), symbol);

  // The suffix is part of what identifies a cached symbol: the same file asked for as opaque and
  // as transparent gives two separate objects, each with its own picture flag.
  TGIS_SymbolAbstract *opaque = list.Prepare(QStringLiteral("arrow.png?FALSE"));
  TGIS_SymbolAbstract *transparent = list.Prepare(QStringLiteral("arrow.png?TRUE"));
  ASSERT_NE(opaque, nullptr);
  ASSERT_NE(transparent, nullptr);
  EXPECT_NE(opaque, transparent);
  EXPECT_NE(opaque, symbol);
  EXPECT_FALSE(static_cast<TGIS_SymbolPicture *>(opaque)->Picture()->Transparent());
  EXPECT_TRUE(static_cast<TGIS_SymbolPicture *>(transparent)->Picture()->Transparent());
}

TEST(SymbolList, FailedBuildCachesNothingAndIsTriedAgain)
{
  SymbolFixtureFolder folder;
  const QString path = folder.Text(QStringLiteral("broken.png"), "not a picture");
  TGIS_SymbolList list;
  {
    CapturedMessages log("carteva.gis");
    EXPECT_EQ(list.Prepare(path), nullptr);
    ASSERT_EQ(log.Messages().size(), 1);
    EXPECT_TRUE(log.Messages()[0].contains(path)) << log.Messages()[0].toStdString();
  }
  // Writes a valid picture under the same path. The next request succeeds only if the earlier null
  // was not remembered.
  folder.Picture(QStringLiteral("broken.png"), 4, 4);
  EXPECT_NE(list.Prepare(path), nullptr);
}

TEST(SymbolList, BadInputGivesNilWithAReason)
{
  SymbolFixtureFolder folder;
  const QString badSideFile = folder.Picture(QStringLiteral("odd.png"), 4, 4);
  // The picture itself is valid here; the word in place of a number in its side file is enough to
  // fail the whole build.
  folder.Text(QStringLiteral("odd.png.ini"), "[VarovEDE Symbol]\nCenter.X=half\n");
  const QString program = folder.Text(QStringLiteral("bad.sym"), "MOVE(10)\r\n");
  const QString svg = folder.Text(QStringLiteral("north.svg"), "<svg");
  // Neither clear text ("BEGMF") nor binary (a zero first byte).
  const QString cgm = folder.Text(QStringLiteral("mark.cgm"), "MARK;");
  const QString names[] = {
      folder.Path(QStringLiteral("missing.png")), badSideFile, program, svg, cgm,
      QStringLiteral("&Draw(10,0)"),
  };
  TGIS_SymbolList list;
  for (const QString &name : names) {
    // A fresh capture for each name, so the count of one shows that a failure is reported exactly
    // once and not again on its way up.
    CapturedMessages log("carteva.gis");
    EXPECT_EQ(list.Prepare(name), nullptr) << name.toStdString();
    EXPECT_EQ(log.Messages().size(), 1) << name.toStdString();
  }
}

TEST(SymbolList, MetafilesAreRefusedAndLoggedOncePerName)
{
  SymbolFixtureFolder folder;
  const QString wmf = folder.Text(QStringLiteral("logo.wmf"), QByteArray(64, '\1'));
  const QString emf = folder.Text(QStringLiteral("logo.emf"), QByteArray(64, '\1'));
  TGIS_SymbolList list;
  // One capture spans all three requests: two for the wmf and one for the emf give two messages,
  // so the repeated name adds none.
  CapturedMessages log("carteva.gis");
  EXPECT_EQ(list.Prepare(wmf), nullptr);
  EXPECT_EQ(list.Prepare(wmf), nullptr);
  EXPECT_EQ(list.Prepare(emf), nullptr);
  ASSERT_EQ(log.Messages().size(), 2);
  EXPECT_EQ(log.Messages()[0], QStringLiteral("Windows metafile symbols are not supported: %1").arg(wmf));
}

TEST(SymbolList, NetworkNamesAreBuiltOnlyFromAGivenStream)
{
  // With the fake registered, the stream content need not be a real drawing. The builder is
  // registered in upper case while the names below end in lower case, so the extension must match
  // regardless of case.
  const ScopedBuilder svg(QStringLiteral(".SVG"));
  TGIS_SymbolList list;
  {
    CapturedMessages log("carteva.gis");
    EXPECT_EQ(list.Prepare(QStringLiteral("https://example.com/arrow.png")), nullptr);
    EXPECT_EQ(list.Prepare(QStringLiteral("priv://northarrowres_N.svg")), nullptr);
    EXPECT_EQ(log.Messages().size(), 2);
  }
  auto svgStream = StreamOf("<svg/>");
  TGIS_SymbolAbstract *north = list.Prepare(QStringLiteral("priv://northarrowres_N.svg"), svgStream.get());
  ASSERT_NE(dynamic_cast<FakeDrawingSymbol *>(north), nullptr);
  EXPECT_FALSE(north->IsFileBased());

  // The stream starts at position 3, so reading from there would miss the start of the PNG data.
  // The extension also has to be found in front of the ?TRUE suffix.
  auto pngStream = StreamOf(PngBytes(6, 9), 3);
  TGIS_SymbolAbstract *picture = list.Prepare(QStringLiteral("priv://mark.png?TRUE"), pngStream.get());
  ASSERT_NE(dynamic_cast<TGIS_SymbolPicture *>(picture), nullptr);
  EXPECT_EQ(static_cast<TGIS_SymbolPicture *>(picture)->Picture()->Height(), 9);
  EXPECT_TRUE(static_cast<TGIS_SymbolPicture *>(picture)->Transparent());
  EXPECT_FALSE(picture->IsFileBased());
  // The stream is read from its start and left where it was.
  EXPECT_EQ(pngStream->Position(), 3);
}

TEST(SymbolList, StreamsBuildSymbolsOfMissingFilesByExtension)
{
  TGIS_SymbolList list;
  auto program = StreamOf("FOR()\r\nDRAW(10,0) ; a dash\r\nMOVE(5,0)\r\nEND()\r\n");
  auto *symbol = dynamic_cast<TGIS_SymbolLineEx *>(list.Prepare(QStringLiteral("dashes.sym"), program.get()));
  ASSERT_NE(symbol, nullptr);
  // The name is made absolute even though no such file exists; the content comes from the stream
  // alone.
  EXPECT_TRUE(symbol->Name().endsWith(QStringLiteral("/dashes.sym")));
  EXPECT_FALSE(symbol->Program().empty());
  // Without a stream a missing file builds nothing.
  CapturedMessages log("carteva.gis");
  EXPECT_EQ(list.Prepare(QStringLiteral("other.sym")), nullptr);
  EXPECT_EQ(log.Messages().size(), 1);
}

TEST(SymbolList, RegisteredBuilderReadsFilesOfItsKind)
{
  SymbolFixtureFolder folder;
  const QString svg = folder.Text(QStringLiteral("north.svg"), "<svg/>");
  const ScopedBuilder builder(QStringLiteral(".SVG"));
  TGIS_SymbolList list;
  TGIS_SymbolAbstract *symbol = list.Prepare(svg);
  ASSERT_NE(dynamic_cast<FakeDrawingSymbol *>(symbol), nullptr);
  EXPECT_TRUE(symbol->IsFileBased());
}

TEST(SymbolList, GlobalListIsOneUntilFreed)
{
  TGIS_SymbolList *global = GlobalSymbolList();
  EXPECT_EQ(GlobalSymbolList(), global);
  EXPECT_NE(global->Prepare(QStringLiteral("Wingdings:74")), nullptr);
  GisFreeGlobalSymbolList();
  // Only the presence of a list is checked, not a different address, because a new list may be
  // placed where the old one was. The earlier pointer is not used after the release.
  EXPECT_NE(GlobalSymbolList(), nullptr);
}
