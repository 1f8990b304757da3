/*
 * Drives the about window through its public methods: the choice between old, new and translucent
 * style, the loading of pictures with their fallback, the texts and their opacity, locking,
 * fading, closing and the designer's customization. The fixture makes the windows with a forced
 * answer to whether the new style is possible, so both kinds are tested on one machine. It records
 * the event log as well, and the tests compare the errors in it with the exact list expected.
 * Closed windows are deleted later, not at once, so tests that look for their end first deliver
 * the pending deletions. Fades advance only while events or paint messages are processed, which is
 * why some tests wait in a loop.
 */
#include "RecordingEventLogSink.h"

#include "app/voxAboutForm.h"
#include "app/voxAboutFormPictures.h"
#include "app/voxAboutTextLayout.h"
#include "app/voxAppHelper.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxFormFadeThread.h"
#include "app/voxImageFunctions.h"
#include "app/voxLayoutControl.h"
#include "app/voxLayoutCustomizeForm.h"
#include "app/voxMessageDialog.h"
#include "app/voxPaintMessages.h"
#include "app/voxProgramFile.h"
#include "platform/registry/RegistrySettings.h"
#include "platform/rtl/Exception.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Runs the event loop until the condition holds (or a generous limit passes).
bool RunUntil(const std::function<bool()> &done)
{
  QElapsedTimer clock;
  clock.start();
  // The limit of ten seconds turns a condition that never comes true into a failed test instead of
  // a hanging one.
  while (!done() && clock.elapsed() < 10000) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  // Asked once more, so a condition that became true in the last round before the limit still
  // counts.
  return done();
}

// deleteLater only posts an event, and outside a running event loop processEvents does not deliver
// it. Sending the deferred deletions explicitly frees the closed windows now.
void DeleteClosedWindows()
{
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage PictureOf(const QLabel *image)
{
  // Images of different formats compare as unequal even when their pixels match, so the label
  // pictures are brought to one format.
  return image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Uniform(QSize size, QRgb pixel, QImage::Format format)
{
  QImage picture(size, format);
  picture.fill(pixel);
  return picture;
}

// The bounding box of the pixels that differ from the background colour.
QRect Drawn(const QImage &picture, QRgb background)
{
  // Starts as a null rectangle, to which each differing pixel is united. It stays null when
  // nothing differs, and alpha is left out of the comparison.
  QRect box;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((picture.pixel(x, y) & 0x00FFFFFFu) != (background & 0x00FFFFFFu))
        box |= QRect(x, y, 1, 1);
  return box;
}

// The offscreen platform warns at every opacity change of a window.
QtMessageHandler previousMessageHandler = nullptr;

void QuietAboutOpacity(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
  if (message.contains(QLatin1String("does not support setting window opacity")))
    return;
  // Other messages still reach the handler that was installed before, so real warnings are not
  // lost.
  if (previousMessageHandler)
    previousMessageHandler(type, context, message);
}

// Windows made here are remembered through guarded pointers, which turn null when a window deletes
// itself. TearDown can therefore delete whatever is left without freeing a window twice.
class AboutForm : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The helper logs to the recording sink when it is made after it.
    FreeAppHelper();
    previousMessageHandler = qInstallMessageHandler(QuietAboutOpacity);
  }

  void TearDown() override
  {
    qInstallMessageHandler(previousMessageHandler);
    for (const QPointer<TvoxAboutForm> &form : forms)
      delete form.data();
    DeleteClosedWindows();
    // The override belongs to no window, so unless it is taken back it would decide the style in
    // the tests that follow.
    SetAboutFormNewStyleIsPossibleOverride(std::nullopt);
    FreeAppHelper();
  }

  // A window as start-up makes it, the new style possible or not.
  TvoxAboutForm *Make(bool newStyleIsPossible, TvoxAboutForm **variable = nullptr)
  {
    // Must stand before the constructor runs: TheStyleFollowsTheDesignAndTheMachine finds a
    // WICImage in a window exactly when it was made with true.
    SetAboutFormNewStyleIsPossibleOverride(newStyleIsPossible);
    auto *form = new TvoxAboutForm(nullptr, variable, dmPrimary, poScreenCenter);
    forms.emplace_back(form);
    return form;
  }

  // Gives the messages of the error entries in the order logged and leaves out other types. The
  // event number and category are checked for each entry on the way, errors or not.
  QStringList Errors() const
  {
    QStringList errors;
    for (const TEventLogEntry &entry : sink->Entries) {
      EXPECT_EQ(entry.EventId, 1u);
      EXPECT_EQ(entry.Category, 0u);
      if (entry.Type == EVENTLOG_ERROR_TYPE)
        errors << entry.Message;
    }
    return errors;
  }

  // Declared first, so it is installed before SetUp drops the old helper, and it is destroyed
  // last, after TearDown has freed the helper that logs to it.
  InstalledEventLogSink sink;
  TvoxMessageDialogRecorder boxes;
  std::vector<QPointer<TvoxAboutForm>> forms;
};

} // namespace

TEST_F(AboutForm, TheOwnerOnlyConstructorRaises)
{
  try {
    TvoxAboutForm form(nullptr);
    // Reached only when the constructor returns normally. FAIL leaves the test by a return, not by
    // an exception, so the handler below does not swallow it.
    FAIL() << "no exception";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("'TvoxAboutForm.Create(AOwner: TComponent) deprecated', use "
                                              "'Create(AOwner, AAddrOfSelfRefVar)'!"));
  }
}

TEST_F(AboutForm, StartsWithTheVersionBlockAndItsDesignedSettings)
{
  TvoxAboutForm *variable = nullptr;
  TvoxAboutForm *form = Make(false, &variable);
  EXPECT_EQ(variable, form);
  // The expected texts are read from the program's own version block, so a new version number does
  // not break the test.
  const TvoxFileVersionInfo version;
  EXPECT_EQ(form->FileVersionText(), QStringLiteral("Ver. ") + version.ProductVersion());
  EXPECT_EQ(form->LegalCopyrightText(), version.LegalCopyright());
  EXPECT_EQ(form->CommentsText(), version.Comments());
  EXPECT_EQ(form->MessageText(), QStringLiteral("Please wait..."));
  EXPECT_EQ(form->ColorOfTexts(), clWhite);
  EXPECT_TRUE(form->IndependentTextOpacity());
  EXPECT_EQ(form->TextOpacityValue(), 255);
  EXPECT_TRUE(form->DisableCloseActions());
  EXPECT_EQ(form->DesignStyle(), dsAuto);
  EXPECT_EQ(form->CloseStyle(), csNormal);
  EXPECT_EQ(form->FadeOutSpeedByFadeOutCloseStyle(), 1);
  // The blend alpha starts at 0, as a window that has not been faded in yet has reached no
  // opacity.
  EXPECT_EQ(form->BlendFunction.SourceConstantAlpha, 0);
  EXPECT_FALSE(form->PopupEnabled());
  EXPECT_FALSE(form->LogoEnabled());
  EXPECT_FALSE(form->InDesignerMode());
  EXPECT_FALSE(form->Locked());
  EXPECT_EQ(form->OldStyleTextLayoutText(), form->OldStyleTextLayout()->StoreToText());
  EXPECT_EQ(form->size(), QSize(420, 240));
}

TEST_F(AboutForm, TheStyleFollowsTheDesignAndTheMachine)
{
  struct Case
  {
    bool Possible;
    TDesignStyle Style;
    bool Old, New, Layered;
  };
  // dsAuto takes the new style where the machine can show it, else the old one. A chosen style
  // holds even where the machine cannot show it: dsNew on false is new but not layered. dsUnknown
  // is neither style and has no actual image.
  const Case cases[] = {{false, dsAuto, true, false, false}, {false, dsNew, false, true, false},
                        {false, dsOld, true, false, false},  {true, dsAuto, false, true, true},
                        {true, dsNew, false, true, true},    {true, dsOld, true, false, false},
                        {true, dsUnknown, false, false, false}};
  for (const Case &c : cases) {
    TvoxAboutForm *form = Make(c.Possible);
    form->SetDesignStyle(c.Style);
    EXPECT_EQ(form->OldStyle(), c.Old) << c.Possible << c.Style;
    EXPECT_EQ(form->NewStyle(), c.New) << c.Possible << c.Style;
    EXPECT_EQ(form->NewStyleWithNewMode(), c.Layered) << c.Possible << c.Style;
    EXPECT_EQ(form->WICImage() != nullptr, c.Possible);
    EXPECT_EQ(form->ActualImage(), c.Old ? form->imgOldStyleImage : c.New ? form->imgNewStyleImage : nullptr);
  }
}

TEST_F(AboutForm, TheNewStyleWithoutTranslucencyShowsItsPictureWithLabels)
{
  TvoxAboutForm *form = Make(false);
  form->SetDesignStyle(dsNew);
  // No picture was loaded, so this call takes the default one, as the last comparison shows.
  form->InitializePicture(255);
  // The window itself is not shown, so isVisible would be false for its children. isVisibleTo
  // tells whether they would appear with it.
  EXPECT_TRUE(form->imgNewStyleImage->isVisibleTo(form));
  EXPECT_FALSE(form->imgOldStyleImage->isVisibleTo(form));
  EXPECT_TRUE(form->NewStyleTextLayout()->isVisibleTo(form));
  EXPECT_TRUE(form->lblNewStyleMessage->isVisibleTo(form));
  EXPECT_FALSE(form->OldStyleTextLayout()->isVisibleTo(form));
  // The picture with the texts drawn in is made only for the translucent style. Here the labels
  // carry the texts.
  EXPECT_TRUE(form->NewStyleReadyBitmap().isNull());
  EXPECT_EQ(PictureOf(form->imgNewStyleImage), PictureOf(form->imgDefaultImage));
}

TEST_F(AboutForm, TheTranslucentPictureCarriesEachTextAtItsDesignedPlace)
{
  // Each text alone on a dark opaque picture: the window is the picture's size and the texts lie
  // along its bottom, 25 pixels in from the sides and the bottom.
  const QSize size(470, 220);
  const QRgb dark = qRgb(10, 30, 45);
  struct Text
  {
    QString Value;
    std::function<void(TvoxAboutForm *, const QString &)> Set;
  };
  const Text texts[] = {{QStringLiteral("Ver. 9.8.7.6"), &TvoxAboutForm::SetFileVersionText},
                        {QStringLiteral("Browse the maps"), &TvoxAboutForm::SetCommentsText},
                        {QStringLiteral("Legal notice"), &TvoxAboutForm::SetLegalCopyrightText},
                        {QStringLiteral("Please wait..."), &TvoxAboutForm::SetMessageText}};
  std::vector<QRect> boxes;
  // Each round makes a new window in which one text is set and the other three are emptied, so the
  // box of changed pixels belongs to that text alone.
  for (size_t shown = 0; shown < 4; ++shown) {
    TvoxAboutForm *form = Make(true);
    const QImage picture = Uniform(size, dark, QImage::Format_RGB32);
    ASSERT_TRUE(form->LoadNewStyleImageFromGraphic(&picture));
    // All four must be set, because a new window already holds the version block and the waiting
    // message.
    for (size_t i = 0; i < 4; ++i)
      texts[i].Set(form, i == shown ? texts[i].Value : QString());
    const QImage ready = form->NewStyleReadyBitmap();
    ASSERT_EQ(ready.size(), size);
    ASSERT_EQ(form->size(), size);
    boxes.push_back(Drawn(ready, dark));
  }
  const QRect &version = boxes[0], &comments = boxes[1], &legal = boxes[2], &message = boxes[3];
  for (const QRect &box : boxes) {
    ASSERT_FALSE(box.isEmpty());
    // With 470 by 220 pixels and 25 of space, a box may reach from column 25 to 445 and down to
    // row 195. right() and bottom() of a QRect name the last pixel inside.
    EXPECT_GE(box.left(), 25);
    EXPECT_LT(box.right(), size.width() - 25 + 1);
    EXPECT_LE(box.bottom(), size.height() - 25);
    EXPECT_GT(box.top(), size.height() / 2);
  }
  // Left-justified at the side space, right-justified at the other side space.
  EXPECT_LE(version.left(), 25 + 2);
  EXPECT_LE(legal.left(), 25 + 2);
  EXPECT_GE(message.right(), size.width() - 25 - 3);
  // The comments are centred in the rest of the first row.
  EXPECT_NEAR(comments.center().x(), (size.width() - 25 + 25) / 2, 3);
  // Two rows: the version and the comments above the legal notice and the message, 5 pixels or
  // more apart.
  EXPECT_NEAR(version.bottom(), comments.bottom(), 3);
  EXPECT_NEAR(legal.bottom(), message.bottom(), 3);
  EXPECT_GE(legal.top() - std::max(version.bottom(), comments.bottom()), 4);
}

TEST_F(AboutForm, TextOpacityFollowsItsSettings)
{
  struct Case
  {
    bool Independent;
    int Opacity;
    int PictureAlpha;
    std::set<int> Alphas;
  };
  const Case cases[] = {
      {false, 255, 0, {0}},        // texts take the picture's alpha
      {false, 255, 128, {128}},    //
      {true, 255, 0, {0, 255}},    // opaque even over transparent parts
      {true, 100, 0, {0, 100}},    //
      {true, 300, 0, {0}},         // not an opacity: nothing applied
  };
  for (const Case &c : cases) {
    TvoxAboutForm *form = Make(true);
    form->SetIndependentTextOpacity(c.Independent);
    form->SetTextOpacityValue(c.Opacity);
    // The picture is black with one alpha throughout, so white pixels can only come from a text
    // and a second alpha only from the text opacity.
    const QImage picture = Uniform(QSize(470, 220), qRgba(0, 0, 0, c.PictureAlpha), QImage::Format_ARGB32);
    ASSERT_TRUE(form->LoadNewStyleImageFromGraphic(&picture));
    const QImage ready = form->NewStyleReadyBitmap();
    std::set<int> alphas;
    int white = 0;
    for (int y = 0; y < ready.height(); ++y)
      for (int x = 0; x < ready.width(); ++x) {
        const QRgb pixel = ready.pixel(x, y);
        alphas.insert(qAlpha(pixel));
        // The alpha is masked out, so a white pixel counts even when it is fully transparent.
        white += (pixel & 0x00FFFFFFu) == 0x00FFFFFFu ? 1 : 0;
      }
    EXPECT_EQ(alphas, c.Alphas) << c.Independent << " " << c.Opacity << " " << c.PictureAlpha;
    // The texts are drawn in their colour whatever their opacity.
    EXPECT_GT(white, 50);
  }
}

TEST_F(AboutForm, PicturesThatCannotBeTakenFallBackToTheDefaultPicture)
{
  struct Case
  {
    std::function<bool(TvoxAboutForm *)> Load;
    QString Logged;
  };
  const QImage empty;
  // Each case pairs a load that must fail with the one error it logs: data that is no picture, an
  // empty resource, a missing resource, no graphic at all and an empty graphic.
  const Case cases[] = {
      {[](TvoxAboutForm *f) { return f->LoadOldStyleImageFromResource(QStringLiteral("TestText")); },
       QStringLiteral("Unknown image type!")},
      {[](TvoxAboutForm *f) { return f->LoadNewStyleImageFromResource(QStringLiteral("TestText")); },
       QStringLiteral("Unknown image type!")},
      {[](TvoxAboutForm *f) { return f->LoadNewStyleImageFromResource(QStringLiteral("TestEmpty")); },
       QStringLiteral("Unknown image type!")},
      {[](TvoxAboutForm *f) { return f->LoadNewStyleReadyImageFromResource(QStringLiteral("TestText")); },
       QStringLiteral("Unknown image type!")},
      {[](TvoxAboutForm *f) { return f->LoadOldStyleImageFromResource(QStringLiteral("NoSuchPicture")); },
       QStringLiteral("Resource NoSuchPicture not found")},
      {[](TvoxAboutForm *f) { return f->LoadOldStyleImageFromGraphic(nullptr); }, QStringLiteral("Graphic is empty!")},
      {[&empty](TvoxAboutForm *f) { return f->LoadNewStyleImageFromGraphic(&empty); },
       QStringLiteral("Graphic is empty!")},
  };
  for (bool possible : {false, true})
    for (const Case &c : cases) {
      // Emptied for each case, so the list of errors compared below holds what this load reported
      // and nothing from the case before.
      sink->Entries.clear();
      TvoxAboutForm *form = Make(possible);
      // The load itself reports the failure, even for the style that is not showing: an old-style
      // load in a translucent window must also return false and log at once.
      EXPECT_FALSE(c.Load(form)) << c.Logged.toStdString();
      EXPECT_EQ(Errors(), QStringList{c.Logged});
      form->InitializePicture(255);
      // The active style shows the default picture (in the translucent style with the texts on it).
      const QImage fallback = PictureOf(form->imgDefaultImage);
      // The ready bitmap has the texts drawn in, so for the translucent style the comparison uses
      // the picture kept without them.
      if (form->NewStyleWithNewMode())
        EXPECT_EQ(form->WICImage()->Image().convertToFormat(QImage::Format_ARGB32), fallback);
      else
        EXPECT_EQ(PictureOf(form->ActualImage()), fallback);
      EXPECT_EQ(form->size(), fallback.size());
    }
}

TEST_F(AboutForm, AnEmptyDefaultPictureIsReported)
{
  TvoxAboutForm *form = Make(false);
  // With the last resort gone as well, the fallback itself must fail, log its own error and leave
  // the style's picture empty.
  form->imgDefaultImage->clear();
  EXPECT_FALSE(form->LoadOldStyleImageFromDefaultImage());
  EXPECT_EQ(Errors(), QStringList{QStringLiteral("Default image is empty!")});
  EXPECT_TRUE(IsImageEmpty(form->imgOldStyleImage));

  sink->Entries.clear();
  TvoxAboutForm *translucent = Make(true);
  translucent->imgDefaultImage->clear();
  EXPECT_FALSE(translucent->LoadNewStyleImageFromResource(QStringLiteral("TestText")));
  // Two errors in order: first the resource that is no picture, then the fallback that finds the
  // default graphic empty. No ready bitmap is left behind.
  EXPECT_EQ(Errors(), (QStringList{QStringLiteral("Unknown image type!"), QStringLiteral("Graphic is empty!")}));
  EXPECT_TRUE(translucent->NewStyleReadyBitmap().isNull());
}

TEST_F(AboutForm, TheShippedPicturesLoad)
{
  TvoxAboutForm *old = Make(false);
  EXPECT_TRUE(old->LoadOldStyleImageFromResource(QStringLiteral("AboutFormOldStyleImage")));
  EXPECT_EQ(old->size(), QSize(470, 220));
  EXPECT_TRUE(old->imgOldStyleImage->isVisibleTo(old));

  TvoxAboutForm *translucent = Make(true);
  EXPECT_TRUE(translucent->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
  EXPECT_EQ(translucent->NewStyleReadyBitmap().size(), QSize(470, 220));
  EXPECT_EQ(translucent->size(), QSize(470, 220));
  // An opaque picture stays opaque; the texts are drawn into it.
  EXPECT_EQ(qAlpha(translucent->NewStyleReadyBitmap().pixel(0, 0)), 255);
  const QImage plain = translucent->WICImage()->Image().convertToFormat(QImage::Format_ARGB32);
  // WICImage still holds the picture as loaded, so a difference from it shows that the texts went
  // into the ready bitmap.
  EXPECT_NE(translucent->NewStyleReadyBitmap(), plain);
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(AboutForm, TheOldStylePictureOfTheNewStyleIsDecodedWhenTheOldStyleIsChosen)
{
  TvoxAboutForm *old = Make(false);
  ASSERT_TRUE(old->LoadOldStyleImageFromResource(QStringLiteral("AboutFormOldStyleImage")));
  // The expected result, taken from a window that shows the old style from the start and so
  // decodes the picture when it is loaded.
  const QImage shipped = PictureOf(old->imgOldStyleImage);
  ASSERT_FALSE(shipped.isNull());

  // Run both ways, because under a lock the change of style is only complete after the unlock. The
  // picture must be there by then, as it is without a lock.
  for (const bool locked : {false, true}) {
    TvoxAboutForm *translucent = Make(true);
    const QSize shown = translucent->size();
    if (locked)
      translucent->Lock();
    // Success here means that the picture was accepted and kept. Its label stays empty and the
    // window keeps its size until the old style is chosen.
    EXPECT_TRUE(translucent->LoadOldStyleImageFromResource(QStringLiteral("AboutFormOldStyleImage")));
    EXPECT_TRUE(IsImageEmpty(translucent->imgOldStyleImage)) << "not decoded while the new style shows";
    EXPECT_EQ(translucent->size(), shown);
    translucent->SetDesignStyle(dsOld);
    if (locked)
      translucent->Unlock();
    EXPECT_EQ(PictureOf(translucent->imgOldStyleImage), shipped) << locked;
    EXPECT_EQ(translucent->size(), old->size()) << locked;
    EXPECT_TRUE(translucent->imgOldStyleImage->isVisibleTo(translucent)) << locked;
  }

  // A picture set since replaces the kept one.
  TvoxAboutForm *replaced = Make(true);
  ASSERT_TRUE(replaced->LoadOldStyleImageFromResource(QStringLiteral("AboutFormOldStyleImage")));
  const QImage green = Uniform(QSize(300, 150), qRgb(0, 90, 0), QImage::Format_ARGB32);
  // Must also drop the kept resource, or choosing the old style afterwards would decode it over
  // the green picture.
  ASSERT_TRUE(replaced->LoadOldStyleImageFromGraphic(&green));
  replaced->SetDesignStyle(dsOld);
  EXPECT_EQ(PictureOf(replaced->imgOldStyleImage), green);
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(AboutForm, TheDesignersCheckerboardIsMadeWhenItFirstShows)
{
  TvoxAboutForm *window = Make(true);
  EXPECT_TRUE(IsImageEmpty(window->imgTransparentBackgroundSource)) << "a window never shows it";

  QWidget parent;
  parent.resize(600, 400);
  // Set by hand, since CreateEmbedded does not go through Make.
  SetAboutFormNewStyleIsPossibleOverride(true);
  TvoxAboutForm *form = TvoxAboutForm::CreateEmbedded(nullptr, nullptr, &parent);
  // The form is a child of the local parent and goes with it at the end of the test. The guarded
  // pointer is null by the time TearDown runs, so nothing is deleted twice.
  forms.emplace_back(form);
  form->ShowNormal();
  ASSERT_TRUE(form->imgTransparentBackground->isVisibleTo(form));
  const QImage tile = AboutFormTransparentBackgroundTile();
  EXPECT_EQ(PictureOf(form->imgTransparentBackgroundSource), tile.convertToFormat(QImage::Format_ARGB32));
  // The background is the tile repeated over the client area.
  const QImage background = PictureOf(form->imgTransparentBackground);
  ASSERT_EQ(background.size(), form->size());
  // The remainder leads from a place in the background to its place in the tile. Tested are the
  // origin, a point in another square and the far corner.
  for (const QPoint at : {QPoint(0, 0), QPoint(7, 3), QPoint(background.width() - 1, background.height() - 1)})
    EXPECT_EQ(background.pixel(at), tile.pixel(at.x() % tile.width(), at.y() % tile.height())) << at.x() << "," << at.y();
}

TEST_F(AboutForm, PictureFiles)
{
  QTemporaryDir folder;
  const QString fileName = folder.filePath(QStringLiteral("picture.png"));
  ASSERT_TRUE(Uniform(QSize(300, 150), qRgb(0, 90, 0), QImage::Format_RGB32).save(fileName));

  TvoxAboutForm *form = Make(false);
  EXPECT_TRUE(form->LoadOldStyleImageFromFile(fileName));
  EXPECT_EQ(form->OldStyleFileName(), fileName);
  EXPECT_EQ(form->size(), QSize(300, 150));

  // A missing file clears the picture; the next initialisation takes the default picture.
  EXPECT_FALSE(form->LoadOldStyleImageFromFile(folder.filePath(QStringLiteral("missing.png"))));
  EXPECT_TRUE(IsImageEmpty(form->imgOldStyleImage));
  // The file name is emptied together with the picture, so it does not name a file whose picture
  // is not shown.
  EXPECT_TRUE(form->OldStyleFileName().isEmpty());
  form->InitializePicture(255);
  EXPECT_EQ(PictureOf(form->imgOldStyleImage), PictureOf(form->imgDefaultImage));

  TvoxAboutForm *translucent = Make(true);
  // Setting the name loads the file at once: the ready bitmap has the file's size with no further
  // call.
  translucent->SetNewStyleFileName(fileName);
  EXPECT_EQ(translucent->NewStyleFileName(), fileName);
  EXPECT_EQ(translucent->NewStyleReadyBitmap().size(), QSize(300, 150));
  EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(AboutForm, AnUnchangedTextDoesNotRebuildThePicture)
{
  TvoxAboutForm *form = Make(true);
  ASSERT_TRUE(form->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
  // The key stays the same only while the image data is untouched. A rebuild gives a new key even
  // when its pixels are equal, which comparing the pictures could not reveal.
  const qint64 built = form->NewStyleReadyBitmap().cacheKey();
  form->SetMessageText(form->MessageText());
  // White is the colour a new window starts with, so this too is an unchanged value and must not
  // rebuild.
  form->SetColorOfTexts(clWhite);
  EXPECT_EQ(form->NewStyleReadyBitmap().cacheKey(), built);
  int colourChanges = 0;
  form->OnColorOfTextsChanged = [&colourChanges](QObject *) { ++colourChanges; };
  form->SetColorOfTexts(clYellow);
  EXPECT_EQ(colourChanges, 1);
  EXPECT_EQ(form->ColorOfTexts(), clYellow);
  EXPECT_NE(form->NewStyleReadyBitmap().cacheKey(), built);
  form->SetMessageText(QStringLiteral("Press ESC to close..."));
  // The label follows the text in the translucent style as well, where the text itself is drawn
  // into the picture.
  EXPECT_EQ(form->lblNewStyleMessage->text(), QStringLiteral("Press ESC to close..."));
}

// Start-up sets the version block and the options under a lock: the picture is built once, at the
// last unlock, and is the one the same settings give one after another on an unlocked window.
TEST_F(AboutForm, SettingsUnderALockBuildThePictureOnceAtTheLastUnlock)
{
  const auto configure = [](TvoxAboutForm *form) {
    form->SetFileVersionText(QStringLiteral("Ver. 9.8.7.6"));
    form->SetCommentsText(QStringLiteral("Browse the maps"));
    form->SetLegalCopyrightText(QStringLiteral("Legal notice"));
    form->SetMessageText(QStringLiteral("Please wait..."));
    form->SetColorOfTexts(clYellow);
    form->SetIndependentTextOpacity(true);
    form->SetTextOpacityValue(180);
  };
  TvoxAboutForm *unlocked = Make(true);
  ASSERT_TRUE(unlocked->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
  configure(unlocked);

  TvoxAboutForm *locked = Make(true);
  // Locked twice, as locks are counted: the first unlock below must still build nothing, the
  // second builds the picture.
  locked->Lock();
  locked->Lock();
  ASSERT_TRUE(locked->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
  EXPECT_TRUE(locked->NewStyleReadyBitmap().isNull()) << "the load leaves the picture to the unlock";
  const qint64 loaded = locked->NewStyleReadyBitmap().cacheKey();
  configure(locked);
  EXPECT_EQ(locked->NewStyleReadyBitmap().cacheKey(), loaded) << "no picture built while locked";
  locked->Unlock();
  EXPECT_EQ(locked->NewStyleReadyBitmap().cacheKey(), loaded) << "still locked once";
  locked->Unlock();
  EXPECT_FALSE(locked->Locked());
  // Read after the last unlock. It must differ from the key taken under the lock, and the empty
  // lock and unlock at the end must leave it alone.
  const qint64 built = locked->NewStyleReadyBitmap().cacheKey();
  EXPECT_NE(built, loaded);
  // Compares the pixels, so the single build at the end must match the result of the step-by-step
  // changes on the unlocked window.
  EXPECT_EQ(locked->NewStyleReadyBitmap(), unlocked->NewStyleReadyBitmap());
  EXPECT_EQ(locked->size(), unlocked->size());
  EXPECT_EQ(PictureOf(locked->imgNewStyleImage), PictureOf(unlocked->imgNewStyleImage));
  locked->Lock();
  locked->Unlock();
  EXPECT_EQ(locked->NewStyleReadyBitmap().cacheKey(), built) << "nothing asked for since";
}

TEST_F(AboutForm, APictureLoadedUnderALockIsTheOneLoadedUnlockedInEveryStyle)
{
  // dsOld belongs here as well: a picture loaded for the new style gets its ready bitmap even
  // while the old style is the one chosen.
  for (const TDesignStyle style : {dsAuto, dsNew, dsOld}) {
    TvoxAboutForm *unlocked = Make(true);
    unlocked->SetDesignStyle(style);
    ASSERT_TRUE(unlocked->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));

    TvoxAboutForm *locked = Make(true);
    locked->SetDesignStyle(style);
    // Taken after the style was set and compared with itself under the lock, so the check does not
    // depend on whether setting the style already built a picture.
    const qint64 before = locked->NewStyleReadyBitmap().cacheKey();
    locked->Lock();
    ASSERT_TRUE(locked->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
    EXPECT_EQ(locked->NewStyleReadyBitmap().cacheKey(), before) << "nothing built while locked " << style;
    locked->Unlock();

    EXPECT_FALSE(locked->NewStyleReadyBitmap().isNull()) << style;
    EXPECT_EQ(locked->NewStyleReadyBitmap(), unlocked->NewStyleReadyBitmap()) << style;
    EXPECT_EQ(locked->size(), unlocked->size()) << style;
    EXPECT_EQ(PictureOf(locked->imgNewStyleImage), PictureOf(unlocked->imgNewStyleImage)) << style;
    EXPECT_EQ(locked->imgNewStyleImage->isVisibleTo(locked), unlocked->imgNewStyleImage->isVisibleTo(unlocked))
        << style;
  }
}

TEST_F(AboutForm, EnterAndEscapeCloseOnlyWhenCloseActionsAreAllowed)
{
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    TvoxAboutForm *variable = nullptr;
    TvoxAboutForm *form = Make(false, &variable);
    form->ShowNormal();
    // A new window has its close actions disabled, so this first key press must leave it open and
    // the caller's variable set.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &press);
    EXPECT_EQ(variable, form);
    EXPECT_TRUE(form->isVisible());

    form->SetDisableCloseActions(false);
    // A second event object, because the first one has been delivered and carries the state its
    // handling left.
    QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &again);
    EXPECT_EQ(variable, nullptr) << key;
  }
  // Closing has only scheduled the deletions. Once they are delivered, the guarded pointers must
  // be null, which shows that a closed window frees itself.
  DeleteClosedWindows();
  for (const QPointer<TvoxAboutForm> &form : forms)
    EXPECT_TRUE(form.isNull());
}

TEST_F(AboutForm, ClosingClearsTheCallersVariableAndFreesTheWindow)
{
  TvoxAboutForm *&variable = voxAboutForm();
  // A guarded pointer, so the test can tell after the deletion that the window is gone without
  // touching freed memory.
  const QPointer<TvoxAboutForm> form = Make(false, &variable);
  EXPECT_EQ(variable, form.data());
  form->ShowNormal();
  form->CloseImmediate();
  // The variable is cleared by the close itself, before the window is deleted, so a caller never
  // finds a closed window in it.
  EXPECT_EQ(variable, nullptr);
  DeleteClosedWindows();
  EXPECT_TRUE(form.isNull());

  // The same when the window goes without being closed.
  TvoxAboutForm *other = nullptr;
  // Deletes the window without a close. Its destructor must clear the variable too, or the caller
  // would keep a dangling pointer.
  delete Make(false, &other);
  EXPECT_EQ(other, nullptr);
}

TEST_F(AboutForm, ShowModalEndsWhenTheWindowCloses)
{
  TvoxAboutForm *variable = nullptr;
  TvoxAboutForm *form = Make(false, &variable);
  form->SetDisableCloseActions(false);
  // Queued before the call, since ShowModal does not return until the window closes. The key press
  // is delivered once the modal loop runs.
  QTimer::singleShot(0, form, [form] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &press);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(variable, nullptr);
}

TEST_F(AboutForm, TheOldStyleShowsAtOnceWithoutFading)
{
  TvoxAboutForm *form = Make(false);
  form->ThreadedFadeIn(4);
  EXPECT_TRUE(form->isVisible());
  // No fade object exists for the old style, and the window has its full opacity as soon as the
  // call returns.
  EXPECT_EQ(form->FormFadeThread(), nullptr);
  EXPECT_EQ(form->windowOpacity(), 1.0);
  // A fade-out hides the old style at once.
  form->FadeOut(1);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(AboutForm, AThreadedFadeReturnsAtOnceAndRunsToItsEnd)
{
  TvoxAboutForm *variable = nullptr;
  TvoxAboutForm *form = Make(true, &variable);
  ASSERT_TRUE(form->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
  form->ThreadedFadeIn(4);
  ASSERT_NE(form->FormFadeThread(), nullptr);
  EXPECT_TRUE(form->isVisible());
  // The call came back before the fade was over, so the opacity cannot have reached its end yet.
  EXPECT_LT(form->BlendFunction.SourceConstantAlpha, 255);
  // The fade object goes away by itself after the last step. The steps need the events to be
  // processed, which the waiting loop does.
  ASSERT_TRUE(RunUntil([form] { return form->FormFadeThread() == nullptr; }));
  EXPECT_EQ(form->BlendFunction.SourceConstantAlpha, 255);
  EXPECT_EQ(form->windowOpacity(), 1.0);

  form->ThreadedFadeOutClose(1);
  // Unlike the fade-in, this call has finished its work when it returns: the variable is cleared
  // and the alpha is 0. The window may still be read because its deletion is only pending.
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(form->BlendFunction.SourceConstantAlpha, 0);
  // Once closing, another fade-out close does nothing.
  form->ThreadedFadeOutClose(1);
  EXPECT_EQ(form->FormFadeThread(), nullptr);
}

TEST_F(AboutForm, AnEndedFadeLeavesTheOpacityWhereItStopped)
{
  TvoxAboutForm *form = Make(true);
  ASSERT_TRUE(form->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
  form->ThreadedFadeIn(1);
  // Waits until the fade is clearly under way, so that ending it stops it between its start and
  // 255.
  ASSERT_TRUE(RunUntil([form] { return form->BlendFunction.SourceConstantAlpha >= 24; }));
  form->TerminateFormFadeThread();
  EXPECT_EQ(form->FormFadeThread(), nullptr);
  const int reached = form->BlendFunction.SourceConstantAlpha;
  EXPECT_LT(reached, 255);
  // Gives a step that was left behind the time to fall due. Processing the events would then move
  // the alpha on from the value reached.
  QThread::msleep(50);
  QCoreApplication::processEvents();
  EXPECT_EQ(form->BlendFunction.SourceConstantAlpha, reached);

  // A new text ends a running fade first; the picture is then shown with the opacity reached.
  form->ThreadedFadeIn(1);
  ASSERT_NE(form->FormFadeThread(), nullptr);
  form->SetMessageText(QStringLiteral("Loading..."));
  EXPECT_EQ(form->FormFadeThread(), nullptr);
  // The window's opacity is the alpha as a fraction of 255, so an alpha of 51 stands for 0.2.
  EXPECT_EQ(form->windowOpacity(), form->BlendFunction.SourceConstantAlpha / 255.0);
}

// Work that blocks the user-interface thread runs no timers; painting what is due while it works
// takes the fade's due steps, and nothing once the fade has ended.
TEST_F(AboutForm, PaintingWhileTheEventsAreBlockedKeepsAFadeGoing)
{
  TvoxAboutForm *form = Make(true);
  ASSERT_TRUE(form->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage")));
  form->ThreadedFadeIn(4);
  ASSERT_NE(form->FormFadeThread(), nullptr);
  const int before = form->BlendFunction.SourceConstantAlpha;
  QThread::msleep(40);  // more than one tick of the fade
  // The event loop has not run since the fade started, so a higher alpha can only come from this
  // call.
  ProcessPaintMessages();
  const int after = form->BlendFunction.SourceConstantAlpha;
  EXPECT_GT(after, before);
  EXPECT_EQ(form->windowOpacity(), after / 255.0);

  QElapsedTimer clock;
  clock.start();
  // Deliberately without processEvents: the fade must reach its end through the paint calls alone,
  // and the clock stops the loop if it does not.
  while (form->FormFadeThread() && clock.elapsed() < 10000) {
    QThread::msleep(20);
    ProcessPaintMessages();
  }
  EXPECT_EQ(form->FormFadeThread(), nullptr);
  EXPECT_EQ(form->BlendFunction.SourceConstantAlpha, 255);

  // A value set by hand after the end of the fade. If paint calls still took steps, it would not
  // stay at 100.
  form->BlendFunction.SourceConstantAlpha = 100;
  QThread::msleep(40);
  ProcessPaintMessages();
  EXPECT_EQ(form->BlendFunction.SourceConstantAlpha, 100);
}

TEST_F(AboutForm, AModalFadeInGivesTheOtherWindowsBackWhenItCloses)
{
  QWidget other;
  other.show();
  TvoxAboutForm *form = Make(true);
  form->ThreadedFadeInModal(4);
  // The modal fade-in has already returned here while its window is still up, so the other windows
  // stay disabled until the close and not just during the call.
  EXPECT_FALSE(other.isEnabled());
  form->CloseImmediate();
  EXPECT_TRUE(other.isEnabled());
}

TEST_F(AboutForm, FadingOutAHiddenWindowDoesNotShowIt)
{
  TvoxAboutForm *form = Make(true);
  // The window was never shown. A fade-out must not bring it up in order to fade it, nor start a
  // fade.
  form->FadeOut(1);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->FormFadeThread(), nullptr);
}

TEST_F(AboutForm, TheMakersAddressesAreSettingsAndHiddenWhenEmpty)
{
  TvoxAboutForm *plain = Make(false);
  EXPECT_FALSE(plain->mniWeb->isVisible());
  EXPECT_FALSE(plain->mniMail->isVisible());
  EXPECT_FALSE(plain->mniClose->isVisible());
  EXPECT_FALSE(plain->mniSeparator->isVisible());
  // The close command follows the permission to close: hidden while the close actions are
  // disabled, shown as soon as they are allowed.
  plain->SetDisableCloseActions(false);
  EXPECT_TRUE(plain->mniClose->isVisible());
  EXPECT_EQ(plain->mniClose->text(), QStringLiteral("Close"));

  {
    // The inner block ends the life of the settings object, whose destructor writes pending
    // changes, before the next window is made.
    const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
    settings->beginGroup(QStringLiteral("Settings/Client/AboutForm"));
    settings->setValue(QStringLiteral("MakerWebAddress"), QStringLiteral("https://example.org/"));
    settings->setValue(QStringLiteral("MakerMailAddress"), QStringLiteral("maps@example.org"));
  }
  // A new window is made now that the settings stand, and its menu shows each address as the text
  // of its command.
  TvoxAboutForm *form = Make(false);
  EXPECT_TRUE(form->mniWeb->isVisible());
  EXPECT_EQ(form->mniWeb->text(), QStringLiteral("https://example.org/"));
  EXPECT_TRUE(form->mniMail->isVisible());
  EXPECT_EQ(form->mniMail->text(), QStringLiteral("maps@example.org"));
  const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
  // Removed again, because this test and later runs of it expect a window without addresses to
  // hide both commands.
  settings->remove(QStringLiteral("Settings/Client/AboutForm"));
}

TEST_F(AboutForm, DesignerModeEmbedsThePreview)
{
  QWidget parent;
  parent.resize(600, 400);
  SetAboutFormNewStyleIsPossibleOverride(false);
  TvoxAboutForm *variable = nullptr;
  // The form is not added to the list of windows, since this test closes it and delivers the
  // deletion itself.
  TvoxAboutForm *form = TvoxAboutForm::CreateEmbedded(nullptr, &variable, &parent);
  EXPECT_EQ(variable, form);
  EXPECT_TRUE(form->InDesignerMode());
  EXPECT_EQ(form->parentWidget(), &parent);
  EXPECT_TRUE(form->DisableCloseActions());
  form->ShowNormal();
  EXPECT_EQ(form->pos(), QPoint(0, 0));

  // A double click asks for a picture of the style shown.
  std::vector<int> asked;
  // Records the number passed with each request, so the list also shows that the double click
  // asked once only.
  form->OnNeedLoad = [&asked](QObject *, int number) { asked.push_back(number); };
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(10, 10), form->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form, &click);
  EXPECT_EQ(asked, std::vector<int>{2});

  // Customization starts in the active style, once; closing the window ends it.
  std::vector<QObject *> customized;
  form->OnCustomization = [&customized](QObject *sender) { customized.push_back(sender); };
  // The machine is said not to manage the new style, so the old one is active and a request to
  // customize the new one must be ignored.
  form->SetNewStyleCustomization(true);  // not the active style
  EXPECT_FALSE(form->Customization());
  form->SetCustomization(false);  // any value starts it
  EXPECT_TRUE(form->OldStyleCustomization());
  // The handler is called with the text layout of the customized style as its sender, not with the
  // window.
  EXPECT_EQ(customized, std::vector<QObject *>{form->OldStyleTextLayout()});
  form->SetOldStyleCustomization(false);  // blocked while it runs
  EXPECT_TRUE(form->OldStyleCustomization());
  form->CloseImmediate();
  EXPECT_FALSE(form->OldStyleCustomization());
  // The handler runs a second time when closing ends the customization, so it reports both the
  // start and the end.
  EXPECT_EQ(customized.size(), 2u);
  EXPECT_EQ(variable, nullptr);
  DeleteClosedWindows();
}

TEST_F(AboutForm, CustomizationNeedsDesignerMode)
{
  TvoxAboutForm *form = Make(false);
  // A window made the ordinary way is not in designer mode, so the request has no effect.
  form->SetCustomization(true);
  EXPECT_FALSE(form->Customization());
}

namespace {

// The places of the version, comments, legal notice and message, in that order.
std::vector<QRect> TextPlaces(TvoxAboutForm *form)
{
  // The places are the labels' current geometry, so they mean something only after the layout was
  // arranged for a client size.
  std::vector<QRect> places;
  for (const QLabel *label : {form->lblOldStyleFileVersion, form->lblOldStyleComments,
                              form->lblOldStyleLegalCopyright, form->lblOldStyleMessage})
    places.push_back(label->geometry());
  return places;
}

} // namespace

TEST_F(AboutForm, AChangedArrangementSurvivesItsLayoutText)
{
  const QSize client(420, 240);
  TvoxAboutForm *form = Make(false);
  TvoxAboutTextLayout *layout = form->OldStyleTextLayout();
  // Arranging writes the places into the labels. It is repeated with the same size after each
  // change, so the differences come from the order of the items alone.
  layout->Arrange(client);
  const std::vector<QRect> designed = TextPlaces(form);
  EXPECT_LT(designed[2].left(), designed[3].left());  // legal notice left of the message
  EXPECT_LT(designed[0].top(), designed[2].top());    // version row above the legal row

  // The message goes before the legal notice, and the version row below the legal row.
  TvoxLayoutControl *model = layout->LayoutControl();
  TvoxLayoutItem *message = model->FindItem(QStringLiteral("Message"));
  message->MoveTo(message->Group(), 1);
  model->FindItem(QStringLiteral("VersionRow"))->MoveTo(model->Root(), 2);
  layout->Arrange(client);
  const std::vector<QRect> changed = TextPlaces(form);
  EXPECT_GT(changed[2].left(), changed[3].left());
  EXPECT_GT(changed[0].top(), changed[2].top());
  // The row that is now the last ends above the side space. With a height of 240 and a space of
  // 25, its last pixel row is 240 - 1 - 25 = 214.
  EXPECT_EQ(changed[0].bottom(), client.height() - 1 - layout->SideSpace());
  const QString text = layout->StoreToText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Main]\r\nVersion=2\r\n"))) << text.toStdString();
  // The text must differ from that of an unchanged window, or restoring it would prove nothing
  // about the moved items.
  EXPECT_NE(text, Make(false)->OldStyleTextLayout()->StoreToText());

  TvoxAboutForm *restored = Make(false);
  restored->SetOldStyleTextLayoutText(text);
  restored->OldStyleTextLayout()->Arrange(client);
  EXPECT_EQ(TextPlaces(restored), changed);
  // Storing the restored layout gives the same text again, so nothing is lost or added on the way
  // through it.
  EXPECT_EQ(restored->OldStyleTextLayout()->StoreToText(), text);

  // A text taken out of the arrangement has no place and is not drawn.
  restored->OldStyleTextLayout()->LayoutControl()->FindItem(QStringLiteral("Comments"))->MoveTo(nullptr);
  restored->OldStyleTextLayout()->Arrange(client);
  EXPECT_TRUE(restored->lblOldStyleComments->geometry().isEmpty());
}

TEST_F(AboutForm, TheArrangementIsCustomizedInTheRestrictedWindow)
{
  QWidget parent;
  SetAboutFormNewStyleIsPossibleOverride(false);
  TvoxAboutForm *form = TvoxAboutForm::CreateEmbedded(nullptr, nullptr, &parent);
  forms.emplace_back(form);
  // Kept to show at the end that a change made in the customize window reached the stored text.
  const QString designedText = form->OldStyleTextLayoutText();
  form->SetCustomization(true);
  auto *window = dynamic_cast<TvoxLayoutControlCustomizeForm *>(form->CustomizeForm());
  ASSERT_NE(window, nullptr);
  TvoxLayoutControl *model = form->OldStyleTextLayout()->LayoutControl();
  EXPECT_EQ(window->LayoutControl(), model);
  // The layout model is enabled only while the customization runs. It is found disabled again
  // after the window has closed.
  EXPECT_TRUE(model->isEnabled());
  for (const QAction *action : window->findChildren<QAction *>())
    for (const char *word : {"Add", "Delete", "Store", "Restore"})
      EXPECT_FALSE(action->text().contains(QLatin1String(word), Qt::CaseInsensitive)) << action->text().toStdString();

  // The Delete key leaves the chosen item where it is.
  TvoxLayoutItem *message = model->FindItem(QStringLiteral("Message"));
  const int itemCount = int(model->Items().size());
  // The item must be chosen first, since without a selection the Delete key would have nothing to
  // remove and the test would pass for the wrong reason.
  window->SelectItem(message);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // The key goes to the tree, where the items are chosen, and not to the window around it.
  QCoreApplication::sendEvent(window->ItemsTree(), &press);
  EXPECT_EQ(int(model->Items().size()), itemCount);
  EXPECT_EQ(message->Group(), model->FindItem(QStringLiteral("LegalRow")));

  // A change made in the window is kept in the layout text when the window closes.
  window->SelectItem(message);
  // Moves the message in front of the legal notice within its row, which the label places at the
  // end confirm.
  window->actMoveUp->trigger();
  // Closing the customize window ends the form's customization, and by then the form's layout text
  // holds the change.
  window->close();
  EXPECT_FALSE(form->Customization());
  EXPECT_FALSE(model->isEnabled());
  EXPECT_NE(form->OldStyleTextLayoutText(), designedText);
  EXPECT_EQ(form->OldStyleTextLayoutText(), form->OldStyleTextLayout()->StoreToText());
  // The labels have moved without the test arranging the layout, so the form has arranged its
  // texts anew by itself.
  EXPECT_LT(form->lblOldStyleMessage->geometry().left(), form->lblOldStyleLegalCopyright->geometry().left());
}
